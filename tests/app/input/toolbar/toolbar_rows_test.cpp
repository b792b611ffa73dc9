// Which rows the toolbar shows: presets, follow-ups, the steering chip
// alone and typeaheads as tables over their inputs; the pager threshold;
// the companion bar and the disabled toolbar; the swipe that dismisses the
// keyboard.
#include "app/input/toolbar/toolbar_rows.h"

#include <gtest/gtest.h>

namespace zorb::input {
namespace {

// An empty chat with the keyboard down: presets show, nothing else.
ToolbarRowInputs emptyChat() { return {.isConversationEmpty = true}; }
// A conversation with suggestions, composer empty, keyboard down.
ToolbarRowInputs afterReply() { return {.hasFollowUps = true}; }

// Each row makes its change on the empty chat, so a failing name points at one rule. Text or an
// attachment hides the presets when the keyboard is up too; text with the keyboard down, or the
// keyboard over an empty composer, leaves them. The pager limit is inclusive: 0.05 still shows
// them, 0.0500001 does not.
TEST(ToolbarRowsTest, PresetsShowOnAnEmptyChatUntilSomethingElseIsGoingOn) {
  static const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(ToolbarRowInputs&);
    bool shown;
  } cases[] = {
      {"empty chat", [](ToolbarRowInputs&) {}, true},
      {"conversation", [](ToolbarRowInputs& in) { in.isConversationEmpty = false; }, false},
      {"editing", [](ToolbarRowInputs& in) { in.isEditing = true; }, false},
      {"editing image", [](ToolbarRowInputs& in) { in.isEditingImage = true; }, false},
      {"image generation asked", [](ToolbarRowInputs& in) { in.requestsImageGeneration = true; }, false},
      {"temporary chat", [](ToolbarRowInputs& in) { in.isTemporaryChat = true; }, false},
      {"voice mode", [](ToolbarRowInputs& in) { in.isVoicePresented = true; }, false},
      {"pager at 0.05", [](ToolbarRowInputs& in) { in.rightbarShownPercent = 0.05; }, true},
      {"pager past 0.05", [](ToolbarRowInputs& in) { in.rightbarShownPercent = 0.0500001; }, false},
      {"text cleared by the program", [](ToolbarRowInputs& in) { in.canShowPresets = false; }, false},
      {"text, keyboard down", [](ToolbarRowInputs& in) { in.textIsEmpty = false; }, true},
      {"text, keyboard up",
       [](ToolbarRowInputs& in) {
         in.textIsEmpty = false;
         in.isKeyboardPresented = true;
       },
       false},
      {"attachment, keyboard up",
       [](ToolbarRowInputs& in) {
         in.hasAttachments = true;
         in.isKeyboardPresented = true;
       },
       false},
      {"keyboard up, composer empty", [](ToolbarRowInputs& in) { in.isKeyboardPresented = true; }, true},
  };
  for (const auto& c : cases) {
    // A fresh copy per row keeps one row's change out of the next.
    auto in = emptyChat();
    c.change(in);
    EXPECT_EQ(ToolbarRows::showPresets(in), c.shown) << c.name;
  }
}

// The gate swaps one row for the other: with suggestions and the gate off the follow-ups show, and
// with it on the steering row takes their place. Unlike the presets, the follow-ups go as soon as
// there is text or an attachment, even with the keyboard down, and also when the keyboard is up
// over an empty composer.
TEST(ToolbarRowsTest, FollowUpsAndTheSteeringRowShareTheirTestsButTheGate) {
  static const struct {
    const char* name;
    void (*change)(ToolbarRowInputs&);
    bool followUps;
    bool steeringRow;
  } cases[] = {
      {"suggestions", [](ToolbarRowInputs&) {}, true, false},
      {"gate on", [](ToolbarRowInputs& in) { in.inlineFollowUpsEnabled = true; }, false, true},
      {"gate on, nothing offered",
       [](ToolbarRowInputs& in) {
         // The steering row needs no suggestions; the gate is enough, even with nothing offered.
         in.inlineFollowUpsEnabled = true;
         in.hasFollowUps = false;
       },
       false, true},
      {"steering offer only",
       [](ToolbarRowInputs& in) {
         // With the gate off, a steering offer counts as content for the follow-up row, so the row
         // shows without a single suggestion.
         in.hasFollowUps = false;
         in.hasSteeringOption = true;
       },
       true, false},
      {"nothing offered", [](ToolbarRowInputs& in) { in.hasFollowUps = false; }, false, false},
      {"voice mode", [](ToolbarRowInputs& in) { in.isVoicePresented = true; }, false, false},
      {"pager moved", [](ToolbarRowInputs& in) { in.rightbarShownPercent = 0.06; }, false, false},
      {"education tip", [](ToolbarRowInputs& in) { in.educationPending = true; }, false, false},
      {"text typed, keyboard down", [](ToolbarRowInputs& in) { in.textIsEmpty = false; }, false, false},
      {"attachment", [](ToolbarRowInputs& in) { in.hasAttachments = true; }, false, false},
      {"keyboard up", [](ToolbarRowInputs& in) { in.isKeyboardPresented = true; }, false, false},
      {"held back", [](ToolbarRowInputs& in) { in.canShowFollowups = false; }, false, false},
      {"companion selected", [](ToolbarRowInputs& in) { in.companionSelected = true; }, false, false},
      {"read-aloud bar open", [](ToolbarRowInputs& in) { in.readAloudOpen = true; }, false, false},
  };
  for (const auto& c : cases) {
    for (const bool gate : {false, true}) {
      auto in = afterReply();
      c.change(in);
      if (gate && !in.inlineFollowUpsEnabled) continue;
      EXPECT_EQ(ToolbarRows::showFollowUps(in), c.followUps) << c.name;
      EXPECT_EQ(ToolbarRows::showSteeringRow(in), c.steeringRow) << c.name;
    }
  }
}

// The first row meets all four conditions and is the one that shows. Each later row flips a single
// flag of it, which proves that no condition can be dropped.
TEST(ToolbarRowsTest, TypeaheadsNeedTextTheKeyboardAndSuggestions) {
  static const struct {
    bool textIsEmpty, hasAttachments, hasTypeaheads, keyboard, shown;
  } cases[] = {
      {false, false, true, true, true},  {true, false, true, true, false}, {false, true, true, true, false},
      {false, false, false, true, false}, {false, false, true, false, false},
  };
  for (const auto& c : cases) {
    // Designated initialisers must keep the order in which ToolbarRowInputs declares its fields,
    // so reordering that struct breaks this line. Fields not named here keep their defaults.
    ToolbarRowInputs in{.isKeyboardPresented = c.keyboard,
                        .textIsEmpty = c.textIsEmpty,
                        .hasAttachments = c.hasAttachments,
                        .hasTypeaheads = c.hasTypeaheads};
    // A failure prints the four flags run together as words, falsefalsetruetrue for the first row.
    EXPECT_EQ(ToolbarRows::showTypeaheads(in), c.shown)
        << c.textIsEmpty << c.hasAttachments << c.hasTypeaheads << c.keyboard;
  }
}

TEST(ToolbarRowsTest, CompanionBarDisabledToolbarAndTheDismissingSwipe) {
  // The first argument must be true, and either of the other two hides the bar by itself.
  EXPECT_TRUE(ToolbarRows::companionBarVisible(true, false, false));
  EXPECT_FALSE(ToolbarRows::companionBarVisible(true, true, false));
  EXPECT_FALSE(ToolbarRows::companionBarVisible(true, false, true));
  EXPECT_FALSE(ToolbarRows::companionBarVisible(false, false, false));
  // Both arguments must be true to disable the toolbar; one of them is not enough.
  EXPECT_TRUE(ToolbarRows::isDisabled(true, true));
  EXPECT_FALSE(ToolbarRows::isDisabled(true, false));
  EXPECT_FALSE(ToolbarRows::isDisabled(false, true));

  // The swipe must move less than 8 sideways in either direction and more than 10 down, with both
  // limits excluded: 7.9 by 10.1 dismisses, while 8 by 10.1 and 0 by 10 do not. A negative y never
  // counts, however long, as 0 by -30 shows. Without permission, or with a selection, even 30
  // straight down is ignored.
  static const struct {
    bool allows, selection;
    double x, y;
    bool dismisses;
  } swipes[] = {
      {true, false, 7.9, 10.1, true},  {true, false, -7.9, 10.1, true}, {true, false, 8, 10.1, false},
      {true, false, 0, 10, false},     {true, false, 0, -30, false},    {false, false, 0, 30, false},
      {true, true, 0, 30, false},
  };
  for (const auto& s : swipes) {
    EXPECT_EQ(ToolbarRows::swipeDismissesKeyboard(s.allows, s.selection, s.x, s.y), s.dismisses)
        << s.x << "," << s.y << " allows " << s.allows << " selection " << s.selection;
  }
}

}  // namespace
}  // namespace zorb::input
