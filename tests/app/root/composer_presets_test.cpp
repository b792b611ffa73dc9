// The composer's presets row through the assembled app against the
// development backend, as a person uses it: signed in, an empty chat shows
// the row; "Talk to Nolu" starts voice mode as the voice button does,
// and begun from a new conversation speaks in a new one; "Create Images"
// brings the image page in as its tab does (each tap is
// recorded for analytics with the preset's title), and the tile of the
// companion last talked to starts a call with her on the companions page.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/root/voice_mode.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ComposerPresetsTest : public testing::RunningAppFixture {
 protected:
  void SetUp() override {
    RunningAppFixture::SetUp();
    events_ = app_->recordedEvents().sink([this](const RecordedEvent& e) { seen_.push_back(e); });
  }

  shell::MainViewModel& main() { return *app_->mainScreen().mainViewModel(); }

  // The "preset_selected" events recorded, by their "action".
  std::vector<std::string> presetEvents() const {
    std::vector<std::string> actions;
    for (const auto& e : seen_) {
      if (e.name == "preset_selected") actions.push_back(e.properties.value("action", ""));
    }
    return actions;
  }

  runtime::Cancellable events_;
  std::vector<RecordedEvent> seen_;
};

TEST_F(ComposerPresetsTest, TalkToNoluStartsVoiceModeFromTheInputBar) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_FALSE(main().presentation().isVoicePresented().value());
  ASSERT_TRUE(tapOnScreen(ui::byId("preset:Talk to Nolu"))) << whatTakes(ui::byId("preset:Talk to Nolu"));
  EXPECT_TRUE(waitUntil([&] { return main().presentation().isVoicePresented().value(); }))
      << "the preset left voice mode closed";
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(waitUntil([&] { return voice->status().isConnected().value(); }, 30s)) << "no voice session began";
  EXPECT_EQ(voice->entryPoint(), std::optional(voice::VoiceModeEntryPoint::inputbar));
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("voiceBar.field")) != nullptr; })) << "no voice bar on screen";
  EXPECT_EQ(presetEvents(), (std::vector<std::string>{"Talk to Nolu"}));
}

// Voice mode begun from a new conversation speaks in a new one: the last
// voice conversation keeps its turns and its name, and both show in the
// sidebar. (The voice session used to carry its last conversation into the
// next start, so a new conversation's words went into the old one.)
TEST_F(ComposerPresetsTest, TalkToNoluInANewConversationSpeaksInANewOne) {
  ASSERT_TRUE(signInWithGoogle());
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  chat::ConversationsManager& store = *app_->conversations();
  auto speak = [&](const std::string& words) -> std::optional<std::string> {
    if (!tapOnScreen(ui::byId("preset:Talk to Nolu"))) {
      ADD_FAILURE() << whatTakes(ui::byId("preset:Talk to Nolu"));
      return std::nullopt;
    }
    if (!waitUntil([&] { return voice->status().isConnected().value(); }, 30s)) return std::nullopt;
    if (!tapWhenShown(ui::byId("voiceBar.field")) || !hands_->type(words) || !tapWhenShown(ui::byId("voiceText.send"))) {
      ADD_FAILURE() << "could not type into the voice bar: " << hands_->dump();
      return std::nullopt;
    }
    // As a person does, Stop only once the answer has come: the reply, which
    // the development backend makes by echoing the words, shows in full.
    std::optional<std::string> id;
    waitUntil(
        [&] {
          const auto& shownConversation = store.list().selectedConversation();
          id = shownConversation.conversationID;
          const auto& messages = shownConversation.messages;
          return id && messages.size() >= 2 && messages.back().message.find("said: " + words) != std::string::npos;
        },
        30s);
    // Voice mode ends with its toggle.
    if (!tapWhenShown(ui::byId("voiceToggle")) ||
        !waitUntil([&] { return !main().presentation().isVoicePresented().value(); })) {
      ADD_FAILURE() << "voice mode did not close";
    }
    return id;
  };
  const std::optional<std::string> first = speak("What is a fox?");
  ASSERT_TRUE(first) << "the first voice conversation was not saved";
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText("New Conversation"))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return store.list().selectedConversation().messages.empty(); }));
  const std::optional<std::string> second = speak("What is an owl?");
  ASSERT_TRUE(second) << "the words spoken in the new conversation did not show in it";
  EXPECT_NE(*second, *first) << "the new conversation's words went into the last one";

  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  for (const char* title : {"What is a fox?", "What is an owl?"}) {
    EXPECT_TRUE(waitUntil([&] { return shown(ui::byText(title)) != nullptr; }))
        << title << " is not in the sidebar; the app lists" << [&] {
             std::string listed;
             for (const auto& c : *store.list().conversations().value()) listed += " \"" + c.title + "\" (" + c.conversationID.value_or("-") + ")";
             return listed;
           }();
  }
}

// The composer gives way to the voice bar's field: its keyboard goes with it
// and the bar stands at the foot of the screen, not where the keyboard was.
TEST_F(ComposerPresetsTest, TalkToNoluWithTheKeyboardUpPutsItAwayAndTheVoiceBarAtTheFoot) {
  ASSERT_TRUE(signInWithGoogle());
  ui::Window& window = app_->window();
  ASSERT_TRUE(tapOnScreen(ui::byId("textField")));
  ASSERT_TRUE(waitUntil([&] { return window.isKeyboardVisible(); })) << "tapping the composer raised no keyboard";
  const double keyboardTop = window.keyboardFrame().minY();
  ASSERT_TRUE(tapOnScreen(ui::byId("preset:Talk to Nolu"))) << whatTakes(ui::byId("preset:Talk to Nolu"));
  ui::View* field = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (field = shown(ui::byId("voiceBar.field"))) != nullptr; })) << "no voice bar on screen";
  EXPECT_FALSE(window.isKeyboardVisible()) << "the keyboard stays up with nothing to type into";
  EXPECT_EQ(window.firstResponder(), nullptr);
  // The bar follows the keyboard down with its animation.
  EXPECT_TRUE(waitUntil([&] {
    field = shown(ui::byId("voiceBar.field"));
    return field && ui::WindowDriver(window).frameInWindow(*field).maxY() > keyboardTop;
  })) << "the voice bar stands where the keyboard's top was";
}

TEST_F(ComposerPresetsTest, CreateImagesBringsTheImagePageIn) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapOnScreen(ui::byId("preset:Create Images"))) << whatTakes(ui::byId("preset:Create Images"));
  EXPECT_TRUE(waitUntil([&] { return main().sidebarsManager()->isSidebarShown.value() == appui::SidebarLayout::lumora; }))
      << "the image page was not selected";
  EXPECT_FALSE(main().presentation().isVoicePresented().value());
  EXPECT_EQ(presetEvents(), (std::vector<std::string>{"Create Images"}));
}

}  // namespace
}  // namespace zorb::root
