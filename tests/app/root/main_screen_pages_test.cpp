// The main screen's pages through the assembled app against the development
// backend, as a person uses them: the top bar's tabs show the image feed and
// the companions page in place of the chat (each hittable, the transcript
// gone from sight, a touch in the middle reaching the page's own root
// view), in a phone and a tablet look; the composer's model
// button opens the app's model menu and a row chooses the model; a call
// started from the companions grid shows the call's own screen (the
// character's layer and the call's controls), not the grid; the call's
// Capture covers it with the clip share sheet over the call's review, whose
// Save shows the export sheet of the saved clip; the app may go while such
// a call is still starting; on a phone with the glass tabs a swipe across
// the chat page moves the pager and the tabs stay glass on the image page.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/root/companion_calls.h"
#include "app/root/companion_share_sheet.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/root/voice_mode.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_input.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using testing::Look;

// Whether the user manager's model list holds `id` (the built-in list
// stands until the backend's comes).
bool listsModel(const chat::UserManager& users, std::string_view id) {
  for (const auto& model : users.availableModels.value().models) {
    if (model.id == id) return true;
  }
  return false;
}

class MainScreenPagesTest : public testing::RunningAppFixture {
 protected:
  // Whether `view` shows on screen and takes a touch at its centre.
  bool onScreen(ui::View* view) { return view && hands_->isVisible(*view) && hands_->isHittable(*view); }
  bool transcriptShows() {
    auto* chat = app_->chatScreen();
    return chat && hands_->isVisible(*chat->conversationViewController()->view());
  }
  // Whether the companions page shows the companion's conversation: the
  // transcript it hosts, found afresh at each look (the page's rebuilds
  // replace the views around it). The identified view wraps the layer's own
  // fade, so the hosted view inside it is the one that tells.
  bool companionConversationShows() {
    ui::View* layer = hands_->find(ui::byId("companionConversation"));
    ui::View* hosted = layer ? hands_->find(ui::byType("ControllerContainerView"), layer) : nullptr;
    return hosted && hands_->isVisible(*hosted);
  }
  // Which page's root view a touch in the middle of the window reaches:
  // "chat", "feed", "companions", or "" for none of them.
  std::string pageTouched() {
    auto* chat = app_->chatScreen();
    const ui::Rect bounds = app_->window().bounds();
    ui::View* hit = app_->window().hitTest({bounds.midX(), bounds.midY()});
    if (!chat || !hit) return "";
    if (hit->isDescendant(chat->conversationViewController()->view())) return "chat";
    if (hit->isDescendant(chat->lumoraFeedViewController()->view())) return "feed";
    if (hit->isDescendant(chat->companionsViewController()->view())) return "companions";
    return "";
  }
  // The window as a picture in the renders folder, for people to look at.
  void draw(const std::string& name) { drawWindows("main_screen_pages", name); }
};

// A conversation left for the image page is the one the Ask tab shows
// again.
TEST_F(MainScreenPagesTest, TheAskTabBringsBackTheConversationLeftForTheImagePage) {
  ASSERT_TRUE(signInWithGoogle());
  auto* chat = app_->chatScreen();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(send("first question"));
  const auto reply = ui::byText("Hello! You said: first question");
  ASSERT_TRUE(waitUntil([&] { return hands_->findVisible(reply) != nullptr; }));
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  ASSERT_TRUE(waitUntil([&] { return onScreen(chat->lumoraFeedViewController()->view()) && !transcriptShows(); }));
  settle(1);
  ASSERT_TRUE(tapWhenShown(ui::byText("Ask")));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(reply) != nullptr; })) << hands_->dump();
}

// The chat's composer, focused as the Lumora tab takes the pages on, gives
// the keyboard up once they rest: what a person types on the image page
// does not go into the chat's draft beside it, out of sight.
TEST_F(MainScreenPagesTest, TheChatsComposerLeftBesideTheImagePageKeepsNoKeys) {
  ASSERT_TRUE(signInWithGoogle());
  auto* chat = app_->chatScreen();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("draft"));
  ui::View* composer = hands_->window().firstResponder();
  ASSERT_NE(composer, nullptr);
  auto* text = dynamic_cast<ui::TextInput*>(composer);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->text(), "draft");
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  ASSERT_TRUE(waitUntil([&] { return onScreen(chat->lumoraFeedViewController()->view()) && !transcriptShows(); }));
  EXPECT_TRUE(waitUntil([&] { return hands_->window().firstResponder() != composer; }))
      << "the composer out of sight kept the keyboard";
  hands_->type(" typed on the image page");
  settle(0.2);
  EXPECT_EQ(text->text(), "draft");
}

TEST_F(MainScreenPagesTest, TheTabsShowTheirOwnPagesInEveryLook) {
  ASSERT_TRUE(signInWithGoogle());
  auto* chat = app_->chatScreen();
  ASSERT_NE(chat, nullptr);
  for (const Look& look : {testing::phoneLook(), testing::phoneLook(true), testing::tabletLook(), testing::tabletLook(true)}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    ASSERT_TRUE(tapWhenShown(ui::byText("Ask"))) << whatTakes(ui::byText("Ask"));
    ASSERT_TRUE(waitUntil([&] { return transcriptShows() && !hands_->isVisible(*chat->lumoraFeedViewController()->view()); }));
    EXPECT_TRUE(waitUntil([&] { return pageTouched() == "chat"; })) << "the transcript is the page: " << pageTouched();
    draw(std::string("chat-") + look.name);

    ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
    ASSERT_TRUE(waitUntil([&] { return onScreen(chat->lumoraFeedViewController()->view()) && !transcriptShows(); }))
        << "the feed page takes the transcript's place and takes touches";
    EXPECT_TRUE(waitUntil([&] { return pageTouched() == "feed"; })) << "the feed is the page: " << pageTouched();
    EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("imageInput.field")) != nullptr; }))
        << "the toolbar shows the image page's prompt field; " << whatTakes(ui::byId("imageInput.field"));
    draw(std::string("image-") + look.name);

    ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
    ASSERT_TRUE(waitUntil([&] {
      return onScreen(chat->companionsViewController()->view()) && !transcriptShows() &&
             !hands_->isVisible(*chat->lumoraFeedViewController()->view());
    })) << "the companions page takes the feed's place and takes touches";
    EXPECT_TRUE(chat->companionsViewController()->isAttached());
    EXPECT_TRUE(waitUntil([&] { return pageTouched() == "companions"; })) << "the companions are the page: " << pageTouched();
    shell::MainCompanions* companions = app_->mainScreen().mainViewModel()->context().companions();
    EXPECT_TRUE(companions && companions->hasConfiguration()) << "the companions' characters are configured";
    EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s))
        << "the grid's tiles; " << whatTakes(ui::byId("companion-mirel"));
    draw(std::string("companions-") + look.name);
  }
}

// The toolbar's swipe, which puts the keyboard away, lies on the toolbar's
// controls and nowhere else: on the companions page, where the toolbar
// shows no bar, the grid under the toolbar's frame keeps its touches and
// no view of the toolbar claims them; on the chat page the typeaheads take
// their touches and a swipe down the composer still puts the keyboard away.
TEST_F(MainScreenPagesTest, TheToolbarsSwipeLiesOnlyOnTheControlsThatTakeItsTouches) {
  ASSERT_TRUE(signInWithGoogle());
  for (const Look& look : {testing::phoneLook(), testing::tabletLook()}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
    ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s));
    settle(1);
    EXPECT_EQ(toolbarDragsLost(), "") << "on the companions page";
    ASSERT_TRUE(tapWhenShown(ui::byText("Ask")));
    ASSERT_TRUE(waitUntil([&] { return transcriptShows(); }));
    settle(1);
    EXPECT_EQ(toolbarDragsLost(), "") << "on the chat page";
  }

  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ui::View* field = app_->window().firstResponder();
  ASSERT_NE(field, nullptr) << "the composer took no focus";
  // Typed text brings the typeaheads over the field, each taking the touch
  // at its centre (the hidden companion bar's typeaheads are its own and
  // leave the chat bar's touch region alone).
  ASSERT_TRUE(hands_->type("weather in lis"));
  auto typeahead = [](const ui::View& v) { return v.accessibilityIdentifier().starts_with("typeahead:"); };
  ASSERT_TRUE(waitUntil([&] { return hands_->findVisible(typeahead) != nullptr; })) << "no typeaheads";
  settle(1);
  for (ui::View* t : hands_->findAll(typeahead)) {
    if (!hands_->isVisible(*t)) continue;
    const ui::Rect f = hands_->frameInWindow(*t);
    ui::View* hit = app_->window().hitTest({f.midX(), f.midY()});
    EXPECT_TRUE(hit && hit->isDescendant(t)) << whatTakes(*t);
  }
  hands_->drag(*field, {0, 80});
  settle(0.5);
  EXPECT_NE(app_->window().firstResponder(), field) << "the swipe down left the keyboard up";
}

// The hidden sidebar lies wholly beside the window: its column is as wide
// as the pager's sidebar page once the pager has measured its pages (here
// when a sign-in from an anonymous session adds the page), so no part of
// it shows at the window's leading edge.
TEST_F(MainScreenPagesTest, TheHiddenSidebarLiesWhollyBesideTheWindow) {
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("onboarding.skip")) != nullptr;
  }, 60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("textField")) != nullptr;
  }, 60s));
  // An anonymous session has no sidebar page; signing in from the top bar
  // adds it.
  ASSERT_TRUE(tapWhenShown(ui::byText("Sign in"))) << whatTakes(ui::byText("Sign in"));
  ASSERT_TRUE(signInWithGoogle());
  // As launched (a phone), then after a change of size.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "as launched" : "on a tablet");
    if (step == 1) setLook(testing::tabletLook());
    ui::View* container = hands_->find(ui::byType("SidebarPassthroughView"));
    ASSERT_TRUE(container && !container->subviews().empty()) << "the sidebar's container";
    const ui::View& column = *container->subviews().front();
    EXPECT_TRUE(waitUntil([&] { return hands_->frameInWindow(column).maxX() <= 0.5; }))
        << "the hidden column ends at x " << hands_->frameInWindow(column).maxX();
  }
}

TEST_F(MainScreenPagesTest, TheModelButtonOpensTheModelMenuAndARowChoosesTheModel) {
  ASSERT_TRUE(signInWithGoogle());
  auto* users = app_->userManager();
  ASSERT_NE(users, nullptr);
  ASSERT_TRUE(waitUntil([&] { return listsModel(*users, "zorb-4-expert"); })) << "the backend's model list";
  ASSERT_TRUE(tapWhenShown(ui::byId("modelButton"))) << whatTakes(ui::byId("modelButton"));
  ASSERT_TRUE(tapWhenShown(ui::byId("modelRow:zorb-4-expert")))
      << "the menu lists the backend's models; " << whatTakes(ui::byId("modelRow:zorb-4-expert"));
  ASSERT_TRUE(waitUntil([&] { return users->selectedModel.id == "zorb-4-expert"; }));
  EXPECT_EQ(users->get(chat::keys::selectedModelID), std::optional<std::string>("zorb-4-expert"));
  EXPECT_TRUE(waitUntil([&] {
    ui::View* button = shown(ui::byId("modelButton"));
    return button && hands_->find(ui::byText("Expert"), button);
  })) << "the button shows the chosen mode";
}

TEST_F(MainScreenPagesTest, ACallStartedFromTheGridHasItsOwnScreen) {
  ASSERT_TRUE(signInWithGoogle());
  auto* chat = app_->chatScreen();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-mirel"), 30s)) << "the grid's tile calls the companion";
  shell::MainViewModel& main = *app_->mainScreen().mainViewModel();
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
        return main.presentation().isCharacterPresented().value() && voice && voice->status().isConnected().value();
      },
      60s))
      << "the call connects to the development backend's voice peer";
  EXPECT_FALSE(main.presentation().isCharactersGridPresented().value());
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("callControls.mic")) != nullptr; })) << "the call's controls";
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("characters")) != nullptr; })) << "the character's layer" << whatTakes(ui::byId("characters"));
  // The grid layer fades inside its own frame: its tiles tell whether it shows.
  EXPECT_TRUE(waitUntil([&] {
    ui::View* tile = hands_->find(ui::byId("companion-mirel"));
    return !tile || !hands_->isVisible(*tile);
  })) << "the grid gave way to the call";
  draw("companion-call-phone-light");
}

// A tile's chat button opens the companion's text chat: its conversation
// and the companion bar naming the companion, no call. The grid opened
// again from the top bar, the tile's call button then starts the call,
// which the chat before it does not come back over.
TEST_F(MainScreenPagesTest, ATilesChatButtonOpensTheTextChatAndItsCallButtonThenTheCall) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  shell::MainViewModel& main = *app_->mainScreen().mainViewModel();
  chat::UserManager& users = *app_->userManager();
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  auto tileButton = [&](const char* id) {
    ui::View* tile = shown(ui::byId("companion-mirel"));
    ui::View* button = tile ? hands_->find(ui::byId(id), tile) : nullptr;
    if (!button || !hands_->isHittable(*button)) return false;
    hands_->tap(*button);
    return true;
  };
  ASSERT_TRUE(waitUntil([&] { return tileButton("chat"); }, 30s)) << whatTakes(ui::byId("companion-mirel"));
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    ui::View* placeholder = hands_->find(ui::byText("Chat with Mirel"));
    return users.get(chat::keys::lastCompanionState) == models::AppScreenState::companionChat && placeholder &&
           hands_->isVisible(*placeholder);
  })) << "the companion bar names the companion; " << whatTakes(ui::byId("companionCallInput"));
  // The page follows the grid's close on a later turn of the loop.
  EXPECT_TRUE(waitUntil([&] { return companionConversationShows(); }))
      << "the chat shows the companion's conversation; " << whatTakes(ui::byId("companionConversation"));
  EXPECT_FALSE(main.presentation().isCharacterPresented().value()) << "a chat is no call";
  EXPECT_FALSE(voice->isActiveSession());
  EXPECT_EQ(shown(ui::byId("callControls.mic")), nullptr);
  draw("companion-chat-phone-light");

  // The top bar's companions button at its trailing end opens the grid.
  ASSERT_TRUE(waitUntil([&] {
    if (main.presentation().isCharactersGridPresented().value()) return true;
    const double width = app_->window().bounds().width();
    for (ui::View* v : hands_->findAll([](const ui::View& v) { return v.className() == "Button"; })) {
      const ui::Rect f = hands_->frameInWindow(*v);
      if (f.maxY() < 140 && f.minX() > width - 80 && hands_->isHittable(*v)) {
        hands_->tap(*v);
        break;
      }
    }
    return false;
  })) << "the top bar's companions button opens the grid";
  ASSERT_TRUE(waitUntil([&] { return tileButton("call"); })) << whatTakes(ui::byId("companion-mirel"));
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return main.presentation().isCharacterPresented().value() && voice->status().isConnected().value();
      },
      60s))
      << "the call connects";
  settle(1);
  EXPECT_EQ(users.get(chat::keys::lastCompanionState), models::AppScreenState::companionCall);
  EXPECT_TRUE(main.presentation().isCharacterPresented().value()) << "the last chat came back over the call";
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("callControls.mic")) != nullptr; })) << "the call's controls";
  EXPECT_FALSE(companionConversationShows()) << "the call hides the chat's conversation";
}

// The app goes while a call started from the grid is still starting (the
// birth-year sheet unanswered): the start's task, which holds the main view
// model, is freed with the loop after the app, and ending the call then
// reaches nothing of the app that is gone.
TEST_F(MainScreenPagesTest, TheAppGoesWhileACallFromTheGridIsStarting) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-mirel"), 30s));
  shell::MainViewModel& main = *app_->mainScreen().mainViewModel();
  ASSERT_TRUE(waitUntil([&] {
    return main.companionSessions().avatarBeingLoaded().value() && shown(ui::byId("age.continue"));
  })) << "the start waits on the birth-year sheet";
  hands_.reset();
  app_.reset();
}

// The call's Capture ends the call and covers its screen with the clip
// share sheet over the call's review; Save renders the clip and shows the
// export sheet, which saves it; closing both brings the call back.
TEST_F(MainScreenPagesTest, TheCallsCaptureOpensTheClipShareSheetAndSaveItsExportSheet) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-mirel"), 30s));
  AppCompanionCalls* calls = app_->companionCalls();
  ASSERT_NE(calls, nullptr);
  // The opening line has played: the review holds the companion's speech.
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        voice::VoiceManager* voice = calls->voice();
        return voice && voice->status().isConnected().value() && voice->status().playbackDone().value() &&
               calls->call() && !calls->call()->avatarViewModel().isLoadingAllRequiredResources;
      },
      60s));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("characters")) != nullptr; }));
  EXPECT_EQ(shown(ui::byId("saveClipButton")), nullptr) << "no sheet before the capture";

  // A person taps Capture where it shows: the touch goes to the frontmost
  // window that takes it, and there to the control, below the top bar.
  ASSERT_TRUE(tapOnScreen(ui::byId("control.capture"))) << whatTakes(ui::byId("control.capture"));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("saveClipButton")) && shown(ui::byId("trimBar")); }, 30s))
      << "the share sheet covers the call";
  EXPECT_TRUE(calls->voice()->switches().showCharacterShareSheet().value());
  AppCompanionShareSheet* sheet = calls->shareSheet();
  ASSERT_TRUE(sheet && sheet->model());
  EXPECT_EQ(sheet->model()->shareState(), companions::AnimationReviewController::ShareState::review);
  draw("companion-clip-share-phone-light");
  // Its switches take touches once its audio is set up.
  ASSERT_TRUE(waitUntil([&] { return sheet->model()->isAudioReady(); }));
  const bool mic = sheet->model()->exportUserMic();
  ASSERT_TRUE(tapWhenShown(ui::byId("microphoneSwitch")));
  EXPECT_TRUE(waitUntil([&] { return sheet->model()->exportUserMic() != mic; })) << "the microphone switch";
  ASSERT_TRUE(tapWhenShown(ui::byId("captionsSwitch")));
  EXPECT_TRUE(waitUntil([&] { return sheet->captions()->areCaptionsEnabled(); })) << "the captions switch";

  ASSERT_TRUE(tapWhenShown(ui::byId("saveClipButton")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("destinations")) != nullptr; }, 120s)) << "the export sheet";
  ASSERT_TRUE(sheet->model()->preparedVideo());
  EXPECT_GT(std::filesystem::file_size(sheet->model()->preparedVideo()->url), 1000u) << "the rendered clip";
  // Rendered in the app's own folder, where no other app writes its clip.
  const std::filesystem::path clip = sheet->model()->preparedVideo()->url;
  EXPECT_EQ(clip.parent_path(), home_->root() / "companion" / "tmp") << clip;
  EXPECT_TRUE(waitUntil([&] { return sheet->model()->localVideoIdentifier.has_value(); }))
      << "the export sheet saves the clip to the photo library";
  EXPECT_NE(hands_->find(ui::byId("clip-video")), nullptr) << "the export sheet plays the saved clip";
  draw("companion-clip-export-phone-light");

  // The export sheet's close button, tapped where it shows (its grown
  // touch area around it takes the touch).
  tapOnScreen(ui::byId("close"));
  ASSERT_TRUE(waitUntil([&] { return !shown(ui::byId("destinations")); }));
  ASSERT_TRUE(tapWhenShown(ui::byId("closeShareSheet")));
  EXPECT_TRUE(waitUntil([&] {
    return !calls->voice()->switches().showCharacterShareSheet().value() && !shown(ui::byId("saveClipButton"));
  })) << "closing the sheet answers the session";
  EXPECT_TRUE(waitUntil([&] { return calls->voice()->status().isConnected().value(); }, 60s)) << "a new call starts";
}

TEST_F(MainScreenPagesTest, VoiceModesStatusStaysAboveItsControlsInEveryLook) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return voice->status().isConnected().value(); }, 30s));
  // A change of look lays out every bar of the toolbar again, the companion
  // bar the pager does not show among them.
  for (const Look& look : {testing::phoneLook(true), testing::tabletLook(), testing::phoneLook()}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    ui::View* status = nullptr;
    ui::View* mic = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      status = shown(ui::byId("voice.status"));
      mic = shown(ui::byId("voiceControls.mic"));
      return status && mic && hands_->frameInWindow(*status).maxY() <= hands_->frameInWindow(*mic).minY();
    })) << "the status pill ends at " << (status ? hands_->frameInWindow(*status).maxY() : -1)
        << ", the controls start at " << (mic ? hands_->frameInWindow(*mic).minY() : -1);
  }
}

// A turn typed into voice mode goes into the chat's conversation as a
// voice turn; with it the status line leaves the screen, so the camera's
// bubble of the next sentence stands alone above the controls.
TEST_F(MainScreenPagesTest, AVoiceTurnGoesIntoTheChatAndTakesTheStatusLineAway) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return voice->status().isConnected().value(); }, 30s));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("voice.status")) != nullptr; })) << "shown on entry";

  ASSERT_TRUE(tapWhenShown(ui::byId("voiceBar.field"))) << whatTakes(ui::byId("voiceBar.field"));
  ASSERT_TRUE(hands_->type("What is a fox?"));
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceText.send"))) << whatTakes(ui::byId("voiceText.send"));
  chat::ConversationsManager& store = *app_->conversations();
  EXPECT_TRUE(waitUntil([&] {
    const auto messages = store.list().selectedConversation().messages;
    return !messages.empty() && messages.front().message == "What is a fox?" && messages.front().isVoice;
  }, 30s)) << "the spoken conversation shows in the chat";
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("voice.status")) == nullptr; }, 10s))
      << "the status line stays once the conversation has a turn";
  // The camera's bubble of the next sentence overlaps nothing of the layer.
  ASSERT_TRUE(waitUntil([&] { return voice->status().playbackDone().value(); }, 60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceControls.camera"))) << whatTakes(ui::byId("voiceControls.camera"));
  ASSERT_TRUE(waitUntil([&] { return voice->switches().enableCamera().value(); }, 10s)) << "the camera did not start";
  settle(1);
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceBar.field"))) << whatTakes(ui::byId("voiceBar.field"));
  ASSERT_TRUE(hands_->type("What do you see?"));
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceText.send"))) << whatTakes(ui::byId("voiceText.send"));
  ui::View* bubble = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (bubble = shown(ui::byId("voice.bubble"))) != nullptr; }, 10s));
  settle(2);
  EXPECT_EQ(shown(ui::byId("voice.status")), nullptr) << "the status pill lies over the bubble";
}

// With the server's gate for the current chat screen on, the empty
// conversation's header lies over the whole chat page, composer included:
// where it shows nothing it leaves the composer its touches, so a person
// types a prompt and sends it.
class CurrentChatScreenTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["uikit_chat_enabled"] = true; }
};

// The empty conversation's logo shows while the composer is empty and
// leaves once the person types.
TEST_F(CurrentChatScreenTest, TheEmptyConversationsLogoLeavesWhenThePersonTypes) {
  auto logoShows = [&] {
    ui::View* logo = hands_->find(ui::byId("wordmark.logo"));
    return logo && hands_->isVisible(*logo);
  };
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(waitUntil(logoShows)) << "the empty conversation shows no logo";
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("weather in lis"));
  EXPECT_TRUE(waitUntil([&] { return !logoShows(); })) << "the logo stays over the typed text";
}

TEST_F(CurrentChatScreenTest, ThePromptTypedUnderTheEmptyConversationsHeaderIsSent) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_NE(hands_->find(ui::byId("wordmark")), nullptr) << "the current chat screen's header";
  ASSERT_TRUE(tapWhenShown(ui::byId("textField"))) << whatTakes(ui::byId("textField"));
  ASSERT_TRUE(hands_->type("Hello there")) << "the composer takes the text; " << whatTakes(ui::byId("textField"));
  ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send"))) << whatTakes(ui::byId("sendButton:send"));
  chat::ConversationsManager& store = *app_->conversations();
  EXPECT_TRUE(waitUntil([&] {
    answerPrompts();
    const auto messages = store.list().selectedConversation().messages;
    return messages.size() >= 2 && messages.front().message == "Hello there";
  }, 30s)) << "the turn went out and its reply came";
}

// With the control menu's gate off as well, the composer's model button
// opens the older popover from the empty conversation's header; a row
// chooses the model, and a tap on the dimming layer beside the popover
// closes it.
class OlderModelPopoverTest : public CurrentChatScreenTest {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    CurrentChatScreenTest::addFlagValues(values);
    values["feature_gates"]["ios_enable_chat_control_menu"] = false;
  }
};

TEST_F(OlderModelPopoverTest, TheModelButtonOpensThePopoverWhoseRowChoosesAndWhoseDimmingCloses) {
  ASSERT_TRUE(signInWithGoogle());
  auto* users = app_->userManager();
  ASSERT_TRUE(waitUntil([&] { return listsModel(*users, "zorb-4-expert"); })) << "the backend's model list";
  ASSERT_TRUE(tapWhenShown(ui::byId("modelButton"))) << whatTakes(ui::byId("modelButton"));
  ui::View* row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = shown(ui::byId("modelRow:zorb-4-expert"))) != nullptr; }))
      << "the popover's rows";
  // It grows out of the button: their bottom-leading corners meet, also
  // once the window takes another size with the popover open.
  for (const Look& look : {testing::phoneLook(), testing::tabletLook()}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    ui::View* popover = nullptr;
    ui::Rect at, from;
    EXPECT_TRUE(waitUntil([&] {
      popover = hands_->find(ui::byId("modelSelectorPopover"));
      ui::View* button = hands_->find(ui::byId("modelButton"));
      if (!popover || !button) return false;
      at = hands_->frameInWindow(*popover);
      from = hands_->frameInWindow(*button);
      return std::abs(at.minX() - from.minX()) < 1 && std::abs(at.maxY() - from.maxY()) < 1;
    })) << "the popover spans " << at.minX() << "..." << at.maxX() << " down to " << at.maxY()
        << "; the button starts at " << from.minX() << " and ends at " << from.maxY();
  }
  setLook(testing::phoneLook());
  ASSERT_TRUE(waitUntil([&] { return (row = shown(ui::byId("modelRow:zorb-4-expert"))) != nullptr; }));
  // The popover reads a finger put down and lifted a moment later.
  const ui::Rect f = hands_->frameInWindow(*row);
  app_->window().touchDown(1, {f.midX(), f.midY()});
  settle(0.05);
  app_->window().touchUp(1, {f.midX(), f.midY()});
  EXPECT_TRUE(waitUntil([&] { return users->selectedModel.id == "zorb-4-expert"; }));
  ui::View* dimming = nullptr;
  auto dimmingShown = [&] {
    dimming = hands_->find(ui::byId("wordmark.modelSelectorDimming"));
    return dimming && hands_->isVisible(*dimming);
  };
  EXPECT_TRUE(waitUntil([&] { return !dimmingShown(); })) << "the choice closes the popover";

  ASSERT_TRUE(tapWhenShown(ui::byId("modelButton"))) << whatTakes(ui::byId("modelButton"));
  // The popover covers the layer's bottom, so the layer is looked for as
  // drawn, not as touched there.
  ASSERT_TRUE(waitUntil(dimmingShown)) << "the popover opens again";
  const ui::Rect layer = hands_->frameInWindow(*dimming);
  hands_->tap(ui::Point{layer.midX(), layer.minY() + layer.height() / 5});
  EXPECT_TRUE(waitUntil([&] { return !dimmingShown(); })) << "a tap beside the popover closes it";
}

// "New Conversation" in the sidebar during voice mode starts a new voice
// conversation: voice mode stays, begun from the new conversation, in
// another conversation than the one spoken in.
TEST_F(MainScreenPagesTest, ANewConversationFromTheSidebarDuringVoiceModeStartsANewVoiceConversation) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return voice->status().isConnected().value(); }, 30s));
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceBar.field"))) << whatTakes(ui::byId("voiceBar.field"));
  ASSERT_TRUE(hands_->type("What is a fox?"));
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceText.send"))) << whatTakes(ui::byId("voiceText.send"));
  chat::ConversationsManager& store = *app_->conversations();
  ASSERT_TRUE(waitUntil([&] { return !store.list().selectedConversation().messages.empty(); }, 30s));
  const std::string spoken = store.list().selectedConversation().localID;

  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar"))) << whatTakes(ui::byAccessibilityLabel("Open sidebar"));
  ASSERT_TRUE(tapWhenShown(ui::byText("New Conversation"))) << hands_->dump();
  EXPECT_TRUE(waitUntil(
      [&] {
        return voice->entryPoint() == voice::VoiceModeEntryPoint::newConversation &&
               store.list().selectedConversation().localID != spoken;
      },
      30s))
      << "no new voice conversation began: entry point "
      << (voice->entryPoint() ? std::string(voice::rawValue(*voice->entryPoint())) : "none") << ", "
      << store.list().selectedConversation().messages.size() << " messages";
  EXPECT_TRUE(app_->mainScreen().mainViewModel()->presentation().isVoicePresented().value()) << "voice mode stays";
}

// The glass tabs on a phone: the development flags with the glass tabs'
// gate on, the top bar drawn for system 26.
class GlassTabsTest : public MainScreenPagesTest {
 protected:
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["ios_26_glass_navigation_bar_enabled"] = true; }
  bool glassTabsShown() {
    ui::View* tabs = hands_->find(ui::byId("glassNavigationSegments"));
    return tabs && hands_->isVisible(*tabs);
  }
};

// A finger dragged from the top of the chat page towards the next page, as
// a person swipes between pages, moves the pager while it is down and lands
// on the image page once it lifts; the glass tabs stay on that page's dark
// bar.
TEST_F(GlassTabsTest, ASwipeAcrossThePhonesChatPageMovesThePagerUnderTheGlassTabs) {
  ASSERT_TRUE(signInWithGoogle());
  setLook(testing::phoneLook());
  auto main = app_->mainScreen().mainViewController();
  ASSERT_TRUE(main);
  auto bar = std::dynamic_pointer_cast<shell::navigation::NavigationBarViewController>(main->navigationBar());
  ASSERT_TRUE(bar);
  bar->setSystemVersion(ui::SystemVersion{26, 0});
  ASSERT_TRUE(waitUntil([&] { return glassTabsShown(); })) << hands_->dump();
  settle(0.6);

  appui::MainHorizontalPagerViewController& pager = *main->horizontalPager();
  const double atRest = pager.scrollView().contentOffset().x;
  const ui::Rect bounds = app_->window().bounds();
  const ui::Point from{bounds.width() * 0.8, bounds.height() * 0.04};
  const double travel = bounds.width() / 2;
  constexpr int kSteps = 18;  // 0.3 s at 60 moves a second
  auto moveTo = [&](int step) {
    settle(1.0 / 60);
    app_->window().touchMove(1, {from.x - travel * step / kSteps, from.y});
  };
  app_->window().touchDown(1, from);
  for (int step = 1; step <= kSteps / 2; ++step) moveTo(step);
  EXPECT_GT(pager.scrollView().contentOffset().x, atRest + travel / 4)
      << "the pager follows the finger";
  for (int step = kSteps / 2 + 1; step <= kSteps; ++step) moveTo(step);
  app_->window().touchUp(1, {from.x - travel, from.y});

  EXPECT_TRUE(waitUntil([&] { return pager.selectedDetentID.value() == appui::HorizontalPagerDetentID::lumora; }))
      << "the swipe lands on the image page";
  // The image page's own bar, dark, with its canvas button.
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byAccessibilityLabel("New lumora feed")) != nullptr; }));
  settle(0.5);
  EXPECT_TRUE(glassTabsShown()) << "the image page's bar shows the glass tabs";
}

}  // namespace
}  // namespace zorb::root
