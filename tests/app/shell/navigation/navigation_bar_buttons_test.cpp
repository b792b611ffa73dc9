// The top bar's buttons: the compose slot, what each button asks of the
// screen, the voice entry point of the top bar's pages and the companions
// title.
#include <gtest/gtest.h>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_screen_fixture.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "app/voice/session/voice_manager.h"

namespace zorb::shell::navigation {
namespace {

using appui::SidebarLayout;

class NavigationButtonsTest : public testing::MainScreenFixture {
 protected:
  void SetUp() override {
    setFlags(voiceFlags(foundation::Json{{"ios_text_companions", true}}));
    model = makeModel();
    NavigationBarDependencies d;
    d.mainViewModel = model;
    d.navigationBarViewModel = barModel;
    d.credentials = &credentials;
    d.isTemporaryChat = &temporary;
    d.checkGate = [this](const std::string& g) { return flags.checkGate(g); };
    d.lightImpact = [this] { ++haptics; };
    bar = NavigationBarViewController::create(std::move(d));
    focus = store->channels().inputFieldBecomeFirstResponder().sink([this](bool f) { focused.push_back(f); });
    prepared = store->channels().prepareForNewConversation().sink([this](std::monostate) { ++preparations; });
  }
  void announceSelection() { store->list().announceSelectedConversation(store->list().selectedConversation()); }

  std::shared_ptr<MainViewModel> model;
  std::shared_ptr<chat::NavigationBarViewModel> barModel = std::make_shared<chat::NavigationBarViewModel>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials{session::Credentials::authed({})};
  runtime::CurrentValueSubject<bool> temporary{false};
  std::shared_ptr<NavigationBarViewController> bar;
  int haptics = 0, preparations = 0;
  std::vector<bool> focused;
  runtime::Cancellable focus, prepared;
};

TEST_F(NavigationButtonsTest, TheComposeSlotFollowsTheSelectedConversationAndVoice) {
  auto shown = [this] {
    const auto& s = bar->snapshot();
    return composeSlotButton(s.companionConversation, s.textCompanionsGate, s.messagesEmpty, s.voicePresented);
  };
  EXPECT_EQ(shown(), BarButton::temporaryChat) << "an empty conversation";
  model->presentation().isVoicePresented().send(true);
  EXPECT_EQ(shown(), BarButton::newConversation);
  model->presentation().isVoicePresented().send(false);
  store->list().selectCompanion("mirel");
  EXPECT_EQ(shown(), BarButton::temporaryChat) << "the companion counts once a selection is announced";
  announceSelection();
  EXPECT_EQ(shown(), BarButton::closeConversation);
}

TEST_F(NavigationButtonsTest, EachButtonSendsItsRequestsInOrder) {
  // Temporary chat: two taps turn it on and off, each with a haptic.
  bar->tap(BarButton::temporaryChat);
  EXPECT_TRUE(temporary.value());
  bar->tap(BarButton::temporaryChat);
  EXPECT_FALSE(temporary.value());
  EXPECT_EQ(haptics, 2);

  // New conversation with voice mode shown: voice goes on, no keyboard.
  temporary.send(true);
  model->presentation().isVoicePresented().send(true);
  bar->tap(BarButton::newConversation);
  EXPECT_EQ(preparations, 1);
  EXPECT_FALSE(temporary.value());
  EXPECT_TRUE(focused.empty());
  loop.runUntilIdle();
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->entryPoint(), voice::VoiceModeEntryPoint::newConversation);

  // Close companion: voice ends, a fresh conversation, paging back on.
  store->list().selectCompanion("mirel");
  model->sidebarsManager()->disableHorizontalPaging.send(true);
  bar->tap(BarButton::closeConversation);
  EXPECT_FALSE(model->presentation().isVoicePresented().value());
  EXPECT_EQ(preparations, 2);
  EXPECT_FALSE(model->sidebarsManager()->disableHorizontalPaging.value());

  // Canvas: the event, then the feed reset.
  bar->tap(BarButton::canvas);
  EXPECT_EQ(eventsNamed("image_feed_reset").size(), 1u);
  EXPECT_EQ(imageCalls.back(), "reset");

  // Companion: opens the grid.
  bar->tap(BarButton::companion);
  EXPECT_TRUE(model->presentation().isCharactersGridPresented().value());

  users->set(chat::keys::hapticFeedbackGeneral, false);
  const int before = haptics;
  bar->tap(BarButton::temporaryChat);
  EXPECT_EQ(haptics, before) << "no haptic with general haptics off";
}

TEST_F(NavigationButtonsTest, TopBarPagesMarkTheVoiceEntryPoint) {
  model->voiceMode().startNewAudioConversation(voice::VoiceModeEntryPoint::preset);
  loop.runUntilIdle();
  bar->writeSelection(3);
  EXPECT_EQ(voice->entryPoint(), voice::VoiceModeEntryPoint::topbar);
}

TEST_F(NavigationButtonsTest, TheCompanionsTitleFollowsTheSelectionAndTheGrid) {
  withCompanions = true;
  model->companionsSwitch().setEnableAvatars(true);
  store->list().selectCompanion("tolbek");
  EXPECT_EQ(bar->snapshot().companionTitle, "Tolbek");
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  model->presentation().isCharactersGridPresented().send(true);
  EXPECT_EQ(bar->snapshot().companionTitle, "Companions");
}

}  // namespace
}  // namespace zorb::shell::navigation
