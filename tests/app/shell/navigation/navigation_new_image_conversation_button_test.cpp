/*
 * Exercises the new-image button in two halves: the action behind it, run by
 * startNewImageConversation on a main-screen fixture, and the button view, laid out in a test
 * window. The action works through a bundle of targets: the view model, the temporary-chat
 * subject, the composer and a haptic callback. The fixture listens to the composer and the store
 * before the action runs, so the tests can check the order of published changes as well as the
 * final state.
 */
#include "app/shell/navigation/navigation_new_image_conversation_button.h"

#include <gtest/gtest.h>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/input/composition_manager.h"
#include "app/models/wire_fields.h"
#include "app/shell/main/main_screen_fixture.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::navigation {
namespace {

using Capability = models::Composition::Properties::Capability;

class NewImageConversationTest : public shell::testing::MainScreenFixture {
 protected:
  void SetUp() override {
    model = makeModel();
    // The bundle holds raw pointers to fixture members, so they must outlive any call made with
    // it. The haptic callback just counts.
    targets = {model.get(), &temporary, composer.get(), [this] { ++haptics; }};
    // Takes a snapshot of both properties at each change signal, which keeps the order of two
    // edits visible. An unset image override is recorded as false.
    changes = composer->changeSignal().subscribe([this] {
      const auto& p = composer->composition().properties;
      published.push_back({models::testing::imageGen(p.toolOverrides).value_or(false), p.capability});
    });
    fieldFocus = composer->resizableTextFieldModel().becomeFirstResponder.sink([this](bool f) { field.push_back(f); });
    storeFocus = store->channels().inputFieldBecomeFirstResponder().sink([this](bool f) { input.push_back(f); });
  }
  // The listener captures the fixture, so it is removed before the fixture's members are
  // destroyed.
  void TearDown() override { composer->changeSignal().unsubscribe(changes); }

  std::shared_ptr<MainViewModel> model;
  std::shared_ptr<input::CompositionManager> composer = input::CompositionManager::create({.clock = clock});
  runtime::CurrentValueSubject<bool> temporary{false};
  NewImageConversationTargets targets;
  int haptics = 0;
  int changes = 0;
  std::vector<std::pair<bool, std::optional<Capability>>> published;
  std::vector<bool> field, input;
  runtime::Cancellable fieldFocus, storeFocus;
};

TEST_F(NewImageConversationTest, LeavesAFreshConversationAskingForAnImageWithTheKeyboardUp) {
  store->list().replaceConversations({chat::testing::savedConversation("s1", models::Date::now(loop.clock()))});
  store->list().select(store->list().conversations().value()->front().localID);
  model->generatedContentManager()->showImageGallery.send(true);
  temporary.send(true);
  composer->changeComposition([](models::Composition& c) { c.properties.capability = Capability::think; });
  // Drops the entry made by setting think, so the size check below counts just what the action
  // published.
  published.clear();

  startNewImageConversation(targets);
  EXPECT_EQ(haptics, 1);
  EXPECT_FALSE(store->list().selectedConversation().conversationID);
  EXPECT_FALSE(model->generatedContentManager()->showImageGallery.value());
  EXPECT_FALSE(temporary.value());
  // The image switch goes on first, then the capability is cleared; each
  // change is published on its own.
  ASSERT_GE(published.size(), 2u);
  // Counted from the end, so extra publications earlier in the action do not matter.
  const std::size_t last = published.size() - 1;
  EXPECT_EQ(published[last - 1], std::pair(true, std::optional(Capability::think)));
  EXPECT_EQ(published[last], std::pair(true, std::optional<Capability>()));
  EXPECT_EQ(field, std::vector<bool>{true});
  EXPECT_EQ(input, std::vector<bool>{true});

  users->set(chat::keys::hapticFeedbackGeneral, false);
  startNewImageConversation(targets);
  EXPECT_EQ(haptics, 1) << "no haptic with general haptics off";
}

TEST_F(NewImageConversationTest, CarriesVoiceModeIntoTheNewConversationInsteadOfTheKeyboard) {
  model->presentation().isVoicePresented().send(true);
  startNewImageConversation(targets);
  // The voice session is checked after the loop has drained its queued work, not straight after
  // the call.
  loop.runUntilIdle();
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->entryPoint(), voice::VoiceModeEntryPoint::newConversation);
  EXPECT_TRUE(input.empty()) << "the input field is not asked for the keyboard";
  EXPECT_EQ(field, std::vector<bool>{true}) << "the composer's field is still focused";
}

TEST(NavigationNewImageConversationButtonTest, StandsNudgedTowardItsEdgeAndTapsOnce) {
  // In a row from the window's leading edge: the 46-point frame moves 16
  // points toward the button's edge; the 24-point icon sits 8 points in
  // from that edge side of the frame.
  const struct {
    NavigationAlignment alignment;
    // Expected left edge of the icon in the window: trailing gives 16 + 8 = 24, leading gives -16
    // + 46 - 8 - 24 = -2, so there the icon starts just outside the window.
    double iconMinX;
  } cases[] = {{NavigationAlignment::trailing, 16 + 8}, {NavigationAlignment::leading, -16 + 46 - 8 - 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconMinX);
    int taps = 0;
    ui::TestApp app;
    app.setRoot(ui::nodes::HStack({NavigationNewImageConversationButton(c.alignment, 17, [&] { ++taps; }),
                                   ui::nodes::Spacer()}));
    app.advance(0.1);
    auto* button = app.find(ui::byAccessibilityLabel("Generate new image"));
    ASSERT_NE(button, nullptr);
    const ui::Rect frame = app.frameInWindow(*button);
    EXPECT_NEAR(frame.height(), 50, 0.5);
    EXPECT_NEAR(frame.width(), 46, 0.5);
    auto* icon = app.find(ui::byType("ImageView"));
    ASSERT_NE(icon, nullptr);
    const ui::Rect iconFrame = app.frameInWindow(*icon);
    EXPECT_NEAR(iconFrame.minX(), c.iconMinX, 0.5);
    // The lift is 0.07 of the 17 passed to the button, about 1.19 points. It is negative because y
    // grows downward, and the 0.1 tolerance would reject an icon left centred.
    EXPECT_NEAR(iconFrame.midY() - frame.midY(), -0.07 * 17, 0.1) << "raised";
    app.tap(*button);
    EXPECT_EQ(taps, 1);
  }
}

}  // namespace
}  // namespace zorb::shell::navigation
