/*
 * Checks what InputBarLayout::make derives from an InputBarState and a gate predicate, without
 * building a view. Each test fills a table of states and expected values, calls make once per row
 * and compares fields of the returned layout, with the row's data standing in for the composer.
 * The first tests cover the selector row, the trailing slot, the placeholder and the banner title.
 * The last one builds the main and the companion bar from otherwise equal states and compares the
 * two field by field.
 */
#include "app/input/input_bar_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace zorb::input {
namespace {

using Items = std::vector<TrailingItem>;
using C = CredentialsKind;
using M = SendButtonMode;
using T = TrailingItem;

// The set is moved into the returned lambda, so the predicate owns its names and stays valid after
// the argument is gone. A gate counts as on when its name is in the set, so gates({}) answers
// false for whatever is asked.
std::function<bool(const std::string&)> gates(std::set<std::string> on) {
  return [on = std::move(on)](const std::string& g) { return on.contains(g); };
}

const std::set<std::string> kDictation = {"speech_recognition_enabled"};
const std::set<std::string> kContinuous = {"speech_recognition_enabled", "ios_show_continuous_dictation_enabled",
                                           "orda_dictation_enabled"};

// The two flags are checked separately because they don't move together: an anonymous user with
// the gate on gets an expanded bar without an add button, while a signed-in user editing an image
// keeps the add button but loses the expanded bar.
TEST(InputBarLayoutTest, TheModelSelectorRowShowsOnlyForAccountsOrWithTheAnonymousGate) {
  static const struct {
    const char* name;
    C credentials;
    bool anonGate;
    bool editingImage;
    bool companion;
    bool expanded;
    bool addButton;
  } cases[] = {
      {"anonymous, gate off", C::authless, false, false, false, false, false},
      {"anonymous, gate on", C::authless, true, false, false, true, false},
      {"no credentials yet", C::none, false, false, false, false, false},
      {"signed in", C::authed, false, false, false, true, true},
      {"signed in, editing an image", C::authed, false, true, false, false, true},
      {"signed in, companion chat", C::authed, false, false, true, false, true},
  };
  for (const auto& c : cases) {
    InputBarState s{.credentials = c.credentials, .isCompanionConversation = c.companion,
                    .isEditingImage = c.editingImage};
    // Both branches spell out std::set<std::string> because a bare braced list cannot be an
    // operand of the conditional operator.
    auto l = InputBarLayout::make(s, gates(c.anonGate ? std::set<std::string>{"ios_show_anon_model_selector_enabled"}
                                                      : std::set<std::string>{}));
    EXPECT_EQ(l.expanded, c.expanded) << c.name;
    EXPECT_EQ(l.showAddButton, c.addButton) << c.name;
  }
}

TEST(InputBarLayoutTest, TrailingSlotContents) {
  static const struct {
    const char* name;
    M mode;
    bool dictation;  // setting on, account
    bool voice;
    // Rows point at a shared gate set, so two rows can differ in gates alone. With mode send and
    // both settings on, kDictation gives just the send button, while kContinuous puts dictation in
    // front of it.
    const std::set<std::string>* gateSet;
    Items trailing;
  } cases[] = {
      {"empty, dictation and voice", M::empty, true, true, &kDictation, {T::dictation, T::voicePlaceholder}},
      {"typed, short list", M::send, true, true, &kDictation, {T::sendButton}},
      {"typed, continuous", M::send, true, true, &kContinuous, {T::dictation, T::sendButton}},
      {"transcribing", M::transcribing, true, false, &kDictation, {T::dictation}},
      {"transcribing, no dictation", M::transcribing, false, false, &kDictation, {T::emptyButton}},
      {"empty, voice only", M::empty, false, true, &kDictation, {T::voicePlaceholder}},
      {"empty, nothing", M::empty, false, false, &kDictation, {T::sendButton}},
      {"stop", M::stop, true, true, &kDictation, {T::sendButton}},
      {"loading", M::loadingCredentials, false, false, &kDictation, {T::sendButton}},
  };
  for (const auto& c : cases) {
    InputBarState s{.credentials = C::authed, .mode = c.mode, .enableDictation = c.dictation,
                    .voiceModeEntryEnabled = c.voice};
    // Comparing vectors checks the order of the items as well as which ones are there, so
    // {dictation, sendButton} would not match the same two items swapped.
    EXPECT_EQ(InputBarLayout::make(s, gates(*c.gateSet)).trailing, c.trailing) << c.name;
  }
  // Voice mode needs a signed-in account and no temporary chat.
  InputBarState temporary{.credentials = C::authed, .isTemporaryChat = true, .voiceModeEntryEnabled = true};
  // voiceModeEntryEnabled is set in this state and the next, so the entry setting cannot be what
  // makes canStartVoiceMode false.
  EXPECT_FALSE(InputBarLayout::make(temporary, gates({})).canStartVoiceMode);
  InputBarState anonymous{.credentials = C::authless, .voiceModeEntryEnabled = true};
  EXPECT_FALSE(InputBarLayout::make(anonymous, gates({})).canStartVoiceMode);
  InputBarState blocked{.credentials = C::authed, .mode = M::send, .canSend = false};
  // The mode is still send; a false canSend shows in the opacity. The comparison is exact, so the
  // layout has to hold the very double that the literal 0.3 gives.
  EXPECT_EQ(InputBarLayout::make(blocked, gates({})).sendButtonOpacity, 0.3);
}

TEST(InputBarLayoutTest, PlaceholderAndBanner) {
  // The four rows cross the two inputs. Transcribing changes the wording with or without a
  // companion, and a companion's name is worked into both of its texts.
  static const struct {
    std::optional<std::string> companion;
    bool transcribing;
    const char* placeholder;
  } placeholders[] = {{std::nullopt, false, "Ask Anything"},
                      {std::nullopt, true, "Listening"},
                      {"Luna", false, "Chat with Luna"},
                      {"Luna", true, "Luna is listening"}};
  for (const auto& p : placeholders) {
    InputBarState s{.isTranscribing = p.transcribing, .companionName = p.companion};
    EXPECT_EQ(InputBarLayout::make(s, gates({})).placeholder, p.placeholder);
  }
  // The rows drop one flag at a time, which fixes the precedence: with all three set the image
  // generation title wins, then the one for editing an image, then the one for editing a prompt.
  // With none set there is no title at all, rather than an empty one.
  static const struct {
    bool imageGen, editingImage, editing;
    std::optional<std::string> title;
  } banners[] = {{true, true, true, "Create image"},
                 {false, true, true, "Edit Image"},
                 {false, false, true, "Edit Prompt"},
                 {false, false, false, std::nullopt}};
  for (const auto& b : banners) {
    InputBarState s{.isEditing = b.editing, .isEditingImage = b.editingImage, .imageGenOn = b.imageGen};
    EXPECT_EQ(InputBarLayout::make(s, gates({})).bannerTitle, b.title);
  }
}

// The companion bar as one table of differences against the main bar.
TEST(InputBarLayoutTest, TheCompanionBarDiffersOnlyInItsListedConstants) {
  // The two states differ in variant alone, so a difference between the layouts comes from the
  // variant. Both are signed in because the expanded bar and the add button are expected to be on.
  const auto main = InputBarLayout::make({.variant = InputBarVariant::main, .credentials = C::authed}, gates({}));
  const auto companion =
      InputBarLayout::make({.variant = InputBarVariant::companion, .credentials = C::authed}, gates({}));
  static const struct {
    const char* name;
    // A pointer to member lets a row name the field it checks. In main.*n.field the access n.field
    // binds first, and the result then selects the field of main.
    double InputBarLayout::*field;
    double main, companion;
  } numbers[] = {{"add button", &InputBarLayout::addButtonLength, 36, 40},
                 {"outer padding", &InputBarLayout::outerPadding, 10, 6},
                 {"text field offset", &InputBarLayout::textFieldOffsetY, -1, -3}};
  for (const auto& n : numbers) {
    EXPECT_EQ(main.*n.field, n.main) << n.name;
    EXPECT_EQ(companion.*n.field, n.companion) << n.name;
  }
  // The last two rows expect the same value from both bars, so they pin what the companion bar
  // must keep as well as what it changes.
  static const struct {
    const char* name;
    bool InputBarLayout::*field;
    bool main, companion;
  } flags[] = {{"row centred", &InputBarLayout::rowCentred, false, true},
               {"scroll indicator", &InputBarLayout::textFieldShowsScrollIndicator, true, false},
               {"follows focus requests", &InputBarLayout::textFieldFollowsFocusRequests, true, false},
               {"expanded", &InputBarLayout::expanded, true, true},
               {"add button", &InputBarLayout::showAddButton, true, true}};
  for (const auto& f : flags) {
    EXPECT_EQ(main.*f.field, f.main) << f.name;
    EXPECT_EQ(companion.*f.field, f.companion) << f.name;
  }
  // These two are neither double nor bool and so fit neither table. They are compared with each
  // other, which leaves their actual values to the tests above.
  EXPECT_EQ(main.trailing, companion.trailing);
  EXPECT_EQ(main.placeholder, companion.placeholder);
}

}  // namespace
}  // namespace zorb::input
