// The chat page's root against a real store and chat view model: the
// presentations each subject opens and what closes them, what's new, the
// push prompt's precedence, the share extension's hand-off waiting for the
// scene, the user's text size, and the root controller that owns the chat view model and hosts
// the root.
#include "app/conversation/screen/content_view.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/session/zorb_model.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/conversation/screen/content_parts_stand_ins.h"

namespace zorb::conversation::screen {
namespace {

class ContentViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void TearDown() override {
    // The root works over the base fixture's loop, session and chat view model, so it has to go
    // before the base fixture's own teardown runs.
    contentRoot_.reset();
    ChatViewModelFixture::TearDown();
  }
  // Returns a complete set by value, so each call gives a fresh one and a test can swap or empty a
  // single part without touching the others. Such changes belong after this call, because
  // fillWithStandIns assigns every presentation it knows.
  ContentViewParts parts() {
    // The app's primary chat, as the app hands it to the main screen's state.
    main_->primaryChat = vm_;
    ContentViewParts p{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .session = model_};
    p.chatScreen = [] { return ui::nodes::Text("chat"); };
    p.sceneIsActive = sceneIsActive_;
    testing::fillWithStandIns(p);
    return p;
  }
  // Keeps the root in contentRoot_ because ContentView takes the shared pointer, while the
  // returned reference is for reading its fields. A second call replaces the root and leaves the
  // earlier reference dangling.
  ContentRoot& make(ContentViewParts p) {
    contentRoot_ = ContentRoot::create(std::move(p));
    contentRoot_->start();
    return *contentRoot_;
  }
  ContentRoot& make() { return make(parts()); }

  std::shared_ptr<MainScreenState> main_ = std::make_shared<MainScreenState>();
  // The tests' later send() calls must reach the root through what parts() handed over. It starts
  // active, so only the share hand-off test has to switch it.
  runtime::CurrentValueSubject<bool> sceneIsActive_{true};
  std::shared_ptr<ContentRoot> contentRoot_;
};

TEST_F(ContentViewTest, EachRequestOpensItsPresentationAndADismissalClosesIt) {
  auto& root = make();
  auto& channels = store_->channels();
  channels.setShareLinkConversation(std::string("share-1"));
  ASSERT_TRUE(root.shareLinkIDWrapper);
  EXPECT_EQ(root.shareLinkIDWrapper->id(), "share-1");
  channels.setShareLinkConversation(std::nullopt);
  EXPECT_FALSE(root.shareLinkIDWrapper) << "an empty value closes the shared screen";

  // Nothing is dismissed between the two requests, so "b" has to take the place of "a" while that
  // item is still set.
  channels.askToOpenSources({.id = "a", .isCollapsible = true});
  channels.askToOpenSources({.id = "b"});
  ASSERT_TRUE(root.sourcesIDWrapper);
  EXPECT_EQ(root.sourcesIDWrapper->id, "b") << "a new item replaces the one shown";
  channels.askToOpenImageLightbox({.id = "box", .selectedIndex = 2});
  ASSERT_TRUE(root.imageLightBoxIDWrapper);
  EXPECT_EQ(root.imageLightBoxIDWrapper->selectedIndex, 2);

  const struct {
    const char* name;
    std::function<void()> request;
    // A pointer to member lets one loop read the same flag before and after the request that
    // should raise it.
    bool ContentRoot::*flag;
  } flags[] = {
      {"customise", [this] { main_->showCustomizeZorb.send({}); }, &ContentRoot::isShowingCustomizeZorb},
      {"tasks", [this] { main_->showTasks.send({}); }, &ContentRoot::isTasksManagerPresented},
      {"sidebar sheet", [this] { main_->triggerSidebarShownInSheet.send(true); }, &ContentRoot::showSidebarInSheet},
      {"inactivity", [this] { main_->showVoiceModeInactivity.send({}); }, &ContentRoot::showVoiceModeEndedAlert},
      {"session length", [this] { main_->showVoiceModeMaxLimit.send({}); }, &ContentRoot::showVoiceModeMaxLimitAlert},
  };
  // Nothing is dismissed between the rows, so the flags pile up. The check before each request
  // therefore also shows that no earlier row raised this row's flag.
  for (const auto& f : flags) {
    EXPECT_FALSE(root.*f.flag) << f.name;
    f.request();
    EXPECT_TRUE(root.*f.flag) << f.name;
  }
  root.dismissAll();
  EXPECT_FALSE(root.sourcesIDWrapper);
  EXPECT_FALSE(root.isShowingCustomizeZorb);

  bool closed = false;
  // closed turns true only when the callback is called with false; a call with true would leave it
  // false and fail the check below.
  main_->closeAudioMode = [&](bool flag) { closed = !flag; };
  root.voiceModeEndedConfirmed();
  EXPECT_TRUE(closed) << "the inactivity alert's Ok ends voice mode";
  EXPECT_FALSE(root.showVoiceModeEndedAlert);
}

TEST_F(ContentViewTest, TheWebPageTakesTheKeyboardFromTheComposerAndTheGalleryFollowsLaterValues) {
  // Sent before make(), so true is already the current value when the root subscribes. The same
  // true sent again afterwards does switch, which shows that the root skips the first value it
  // receives and not repeated ones.
  main_->showImageGallery.send(true);
  auto& root = make();
  EXPECT_FALSE(root.isImageGallery) << "the value at subscription does not switch";
  main_->showImageGallery.send(true);
  EXPECT_TRUE(root.isImageGallery);
  main_->showImageGallery.send(false);
  EXPECT_FALSE(root.isImageGallery);

  std::vector<bool> focus;
  // The subscription lives only as long as sub, so it is held to the end of the test. The recorded
  // list must be exactly {false}: one request to give up the keyboard and none to take it.
  auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focus.push_back(f); });
  vm_->openWebView().send("https://example.com/page");
  ASSERT_TRUE(root.webViewURL);
  EXPECT_EQ(root.webViewURL->id(), "https://example.com/page");
  EXPECT_EQ(focus, std::vector<bool>{false});
}

// Each request shows the screen handed in for it, with the request's item,
// and a dismissal takes it away again.
TEST_F(ContentViewTest, EachRequestShowsTheScreenHandedInForIt) {
  auto& root = make();
  ui::TestApp app;
  app.setRoot(ContentView(contentRoot_));
  app.advance(0.5);
  auto& channels = store_->channels();
  const struct {
    // The part of the identifier after "presented.", including the item's id where there is one.
    // The sources request with id "s1" is looked up as "presented.sources:s1", so a screen built
    // from the wrong item would not be found.
    const char* shown;
    std::function<void()> request;
  } cases[] = {
      {"web:https://example.com/a", [this] { vm_->openWebView().send("https://example.com/a"); }},
      {"sources:s1", [&] { channels.askToOpenSources({.id = "s1"}); }},
      {"lightbox:box", [&] { channels.askToOpenImageLightbox({.id = "box"}); }},
      {"customize", [this] { main_->showCustomizeZorb.send({}); }},
      {"whatsNew:w1", [this] { WhatsNewPresentation sheet;
         sheet.id = "w1";
         sheet.title = "New voices";
         main_->showWhatsNew.send(sheet); }},
      {"tasks", [this] { main_->showTasks.send({}); }},
      {"sidebar", [this] { main_->triggerSidebarShownInSheet.send(true); }},
      {"pushPermission", [this] { model_->showNotificationsRequest.send(true); }},
      {"imageGallery", [this] { main_->showImageGallery.send(true); }},
      {"intro:Lumora Anything",
       [this] {
         // The intro takes two values: this flag, and then a session state that says the user is
         // signed in.
         main_->isShowingImageTabAvailableToAltavo->send(true);
         model_->zorbState.send(session::ZorbState::authed());
       }},
  };
  for (const auto& c : cases) {
    const std::string id = std::string("presented.") + c.shown;
    EXPECT_FALSE(app.find(ui::byId(id))) << c.shown;
    c.request();
    // Gives the presentation time to come up before the lookup; the same wait after the dismissals
    // lets it leave.
    app.advance(1.5);
    EXPECT_TRUE(app.find(ui::byId(id))) << c.shown << " did not show";
    root.dismissAll();
    // Runs in every case, so it has to accept that no what's-new sheet is open. parts() also sets
    // no list of dismissals, so it has to work without one.
    root.whatsNewDismissed();
    // The prompt, the gallery and the intro follow values that stay true until someone sends
    // false. Lowering them at the source keeps one case's request from standing into the next.
    model_->showNotificationsRequest.send(false);
    main_->showImageGallery.send(false);
    main_->isShowingImageTabAvailableToAltavo->send(false);
    app.advance(1.5);
    EXPECT_FALSE(app.find(ui::byId(id))) << c.shown << " stayed";
  }
}

TEST_F(ContentViewTest, ARootMadeWithoutOneOfItsScreensStopsAndNamesIt) {
  // In this style gtest starts the test binary again for each death check instead of only forking,
  // which stays reliable when other threads are running. The child runs this test from its start
  // up to the statement that should die.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* named;
    std::function<void(ContentViewParts&)> unset;
  } cases[] = {
      {"web page", [](ContentViewParts& p) { p.presentations.webPage = {}; }},
      {"sources sheet", [](ContentViewParts& p) { p.presentations.sources = {}; }},
      {"lightbox", [](ContentViewParts& p) { p.presentations.lightbox = {}; }},
      {"Customize Zorb sheet", [](ContentViewParts& p) { p.presentations.customize = {}; }},
      {"what's-new sheet", [](ContentViewParts& p) { p.presentations.whatsNew = {}; }},
      {"tasks screen", [](ContentViewParts& p) { p.presentations.tasks = {}; }},
      {"sidebar sheet", [](ContentViewParts& p) { p.presentations.sidebar = {}; }},
      {"push-permission prompt", [](ContentViewParts& p) { p.presentations.pushPermission = {}; }},
      {"image gallery", [](ContentViewParts& p) { p.presentations.imageGallery = {}; }},
      {"image tab's intro sheet", [](ContentViewParts& p) { p.presentations.imageTabIntroSheet = {}; }},
      {"shared conversation's dependencies", [](ContentViewParts& p) { p.sharedConversation = {}; }},
      {"shared conversation's transcript", [](ContentViewParts& p) { p.makeTranscript = {}; }},
  };
  for (const auto& c : cases) {
    // A fresh set for each case, so exactly one part is absent and the message can only be about
    // that one.
    auto p = parts();
    c.unset(p);
    // Only create() is called, so the check has to happen there and not in start(). The move takes
    // place in the child process. The expected text is searched for in the child's error output,
    // for example "ContentView: made without its lightbox".
    EXPECT_DEATH(ContentRoot::create(std::move(p)), std::string("ContentView: made without its ") + c.named) << c.named;
  }
}

// The app's list of dismissed announcements, as the root reads and writes
// it.
struct StoredDismissals : WhatsNewDismissals {
  std::vector<std::string> ids;
  // Counts calls to the setter, so that writing an unchanged list again would show even though ids
  // looked right.
  int writes = 0;
  std::vector<std::string> dismissedWhatsNewIDs() const override { return ids; }
  // Receives the whole list and not just the new id, so the caller must carry the ids already
  // stored along or they are lost.
  void setDismissedWhatsNewIDs(const std::vector<std::string>& list) override {
    ids = list;
    ++writes;
  }
};

TEST_F(ContentViewTest, WhatsNewIsPreparedOncePerSheetAndADismissedIdIsStoredOnce) {
  auto dismissals = std::make_shared<StoredDismissals>();
  dismissals->ids = {"earlier"};
  auto p = parts();
  p.whatsNewDismissals = dismissals;
  auto& root = make(std::move(p));
  WhatsNewPresentation sheet{{.id = "w1", .title = "New voices"}};
  main_->showWhatsNew.send(sheet);
  ASSERT_TRUE(root.whatsNewContent);
  // Same id with another title: while a sheet with this id is showing, the second value is
  // dropped, title and all.
  auto again = sheet;
  again.title = "changed";
  main_->showWhatsNew.send(again);
  EXPECT_EQ(root.whatsNewContent->title, "New voices") << "the sheet on screen is kept";
  root.whatsNewDismissed();
  EXPECT_FALSE(root.whatsNewContent);
  // The root shows the sheet although its id has been dismissed before, so the stored list does
  // not decide here what may appear.
  main_->showWhatsNew.send(sheet);
  EXPECT_TRUE(root.whatsNewContent) << "published again after dismissal, it shows again";
  root.whatsNewDismissed();
  EXPECT_EQ(dismissals->ids, (std::vector<std::string>{"earlier", "w1"})) << "appended once, after the stored ids";
  // w1 was dismissed twice but written once, which gives {"earlier", "w1"} and a single call to
  // the setter.
  EXPECT_EQ(dismissals->writes, 1);
}

TEST_F(ContentViewTest, ThePushPromptGivesWayToTheTasksAndTheIntro) {
  auto& root = make();
  model_->showNotificationsRequest.send(true);
  EXPECT_TRUE(root.pushPermissionShown());
  main_->showTasks.send({});
  EXPECT_FALSE(root.pushPermissionShown()) << "hidden while the tasks sheet shows";
  // Written straight to the root's flag to close the sheet. The push request is not sent again, so
  // the prompt's return comes from the earlier true still standing.
  root.isTasksManagerPresented = false;
  EXPECT_TRUE(root.pushPermissionShown()) << "back once it closes, the request still standing";
  main_->isShowingImageTabAvailableToAltavo->send(true);
  model_->zorbState.send(session::ZorbState::authed());
  EXPECT_TRUE(root.showImageTabAvailableToAltavo);
  // The request was never withdrawn, so the intro alone is what hides the prompt here.
  EXPECT_FALSE(root.pushPermissionShown());
}

TEST_F(ContentViewTest, TheIntroSheetIsTheImageTabsViewAndItsButtonClosesIt) {
  // Collects every content handed over, since the sheet may be built more than once; back() is the
  // one built last.
  std::vector<ImageTabIntroContent> made;
  auto p = parts();
  p.presentations.imageTabIntroSheet = [&made](ImageTabIntroContent content) {
    made.push_back(content);
    // The button's handler runs long after this call has returned, so it keeps its own copy of the
    // action.
    auto action = content.action;
    return ui::nodes::Button(ui::nodes::Text(content.continueText), [action] { action(); })
        .accessibilityIdentifier("intro.continue");
  };
  auto& root = make(std::move(p));
  ui::TestApp app;
  app.setRoot(ContentView(contentRoot_));
  main_->isShowingImageTabAvailableToAltavo->send(true);
  model_->zorbState.send(session::ZorbState::authed());
  app.advance(1);
  ASSERT_TRUE(root.showImageTabAvailableToAltavo);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.back().title, "Lumora Anything");
  ASSERT_TRUE(made.back().dismiss);
  const ui::View* button = app.find(ui::byId("intro.continue"));
  ASSERT_NE(button, nullptr) << "the image tab's sheet, not a placeholder";
  app.tap(*button);
  app.advance(1);
  // The button has to lower the flag on the main screen state, where the request came from; the
  // root's own flag then follows.
  EXPECT_FALSE(main_->isShowingImageTabAvailableToAltavo->value()) << "\"Try it out\" closes the intro";
  EXPECT_FALSE(root.showImageTabAvailableToAltavo);
  EXPECT_FALSE(app.find(ui::byId("intro.continue"))) << "the sheet went";
}

TEST_F(ContentViewTest, TheChatScreenKeepsItsControllerWhileThePromptAndTheSheetsComeAndGo) {
  int made = 0;
  auto p = parts();
  // The outer function may run whenever the root's content is rebuilt. Only the inner one makes a
  // controller, so the count is kept there and tells a rebuild from a new controller.
  p.chatScreen = [&made] {
    return ui::nodes::HostedController([&made] {
      ++made;
      return std::make_shared<ui::ViewController>();
    });
  };
  auto& root = make(std::move(p));
  ui::TestApp app;
  app.setRoot(ContentView(contentRoot_));
  app.advance(0.5);
  ASSERT_EQ(made, 1);
  model_->showNotificationsRequest.send(true);
  app.advance(1.5);
  // Confirms that the content really changed, since a count of 1 would prove nothing otherwise.
  EXPECT_TRUE(app.find(ui::byId("presented.pushPermission"))) << "the prompt shows";
  model_->showNotificationsRequest.send(false);
  main_->showTasks.send({});
  app.advance(1.5);
  root.dismissAll();
  app.advance(1);
  EXPECT_EQ(made, 1) << "the chat screen is never made again";
}

TEST_F(ContentViewTest, TheChatScreensTextFollowsTheUsersTextSize) {
  using models::ZorbDynamicTypeSize;
  std::optional<ZorbDynamicTypeSize> stored;
  runtime::PassthroughSubject<std::optional<ZorbDynamicTypeSize>> chosen;
  auto p = parts();
  // stored is read through a function that captures the variable by reference, so assigning to it
  // later changes what the root reads next.
  p.textSize = {.stored = [&stored] { return stored; }, .changes = chosen};
  make(std::move(p));
  ui::TestApp app;
  app.setRoot(ContentView(contentRoot_));
  // Uses the width of the laid-out text as a measure of its size. A missing view gives 0, which
  // the check on the first measurement catches.
  auto chatWidth = [&] {
    app.advance(0.1);
    const ui::View* chat = app.find(ui::byText("chat"));
    return chat ? chat->frame().width() : 0.0;
  };
  const double system = chatWidth();
  ASSERT_GT(system, 0);
  chosen.send(ZorbDynamicTypeSize::xxxLarge);
  const double largest = chatWidth();
  EXPECT_GT(largest, system);
  chosen.send(ZorbDynamicTypeSize::xSmall);
  EXPECT_LT(chatWidth(), system);
  // The stored choice wins over the last one sent.
  stored = ZorbDynamicTypeSize::xxxLarge;
  // The value sent is the smallest size, yet the width must equal the largest measured before,
  // because the stored choice is no longer empty.
  chosen.send(ZorbDynamicTypeSize::xSmall);
  EXPECT_DOUBLE_EQ(chatWidth(), largest);
}

TEST_F(ContentViewTest, SharedContentWaitsForTheSceneThenFillsANewComposition) {
  // Sent before make(), so the root starts with an inactive scene and has to hold the shared
  // items.
  sceneIsActive_.send(false);
  make();
  vm_->loadShareContentRepresentations().send(std::vector<models::ShareContentRepresentation>{
      models::ShareContentRepresentation::text("a"), models::ShareContentRepresentation::text("b")});
  EXPECT_EQ(composer_->composition().text, "") << "nothing while the scene is inactive";
  EXPECT_FALSE(chatHost_.logged("ContentView: loadShareContentRepresentations: "));
  sceneIsActive_.send(true);
  // Two texts were handed over and the composition holds one, so the last, "b", is what remains.
  // The log line still counts both.
  EXPECT_EQ(composer_->composition().text, "b");
  EXPECT_TRUE(chatHost_.logged("ContentView: loadShareContentRepresentations: 2 items: 2 text"));
  // Empties the composer first; otherwise a second application of "b" would look the same as the
  // first.
  composer_->setComposition({});
  sceneIsActive_.send(false);
  sceneIsActive_.send(true);
  EXPECT_EQ(composer_->composition().text, "") << "a later activation does not apply it again";
}

TEST_F(ContentViewTest, TheRootControllerMakesItsChatViewModelOnceAndHostsTheRootOverIt) {
  int chats = 0;
  std::shared_ptr<chat::ChatViewModel> educatedWith;
  auto content = std::make_shared<ContentViewController>(ContentViewController::Dependencies{
      .loop = loop_,
      .mainViewModel = main_,
      .makeChatViewModel =
          [&] {
            ++chats;
            return vm_;
          },
      .makeEducationManager =
          [&](const std::shared_ptr<chat::ChatViewModel>& chat) {
            educatedWith = chat;
            // Any non-null object will do, as the test only checks that the controller hands
            // something back.
            return std::make_shared<int>(7);
          },
      .makeContentParts =
          [this](ContentViewController&) {
            // Leaves out the main and chat view models, unlike parts(), since the controller has
            // both through its own dependencies.
            ContentViewParts p{.loop = loop_, .session = model_};
            p.chatScreen = [] { return ui::nodes::Text("chat").accessibilityIdentifier("chat"); };
            testing::fillWithStandIns(p);
            return p;
          }});
  // The education manager first: it makes the chat view model and is given it.
  ASSERT_TRUE(content->educationManager());
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(educatedWith, vm_);
  EXPECT_EQ(content->chatViewModel(), vm_);
  ui::TestApp app;
  app.setRoot(content);
  app.layout();
  EXPECT_EQ(chats, 1);
  ASSERT_TRUE(content->root());
  ASSERT_TRUE(content->hostingController());
  // The hosted root must fill the controller's view after layout.
  EXPECT_EQ(content->hostingController()->view()->frame().size, content->view()->bounds().size);
  EXPECT_TRUE(app.find(ui::byId("chat")));
}

}  // namespace
}  // namespace zorb::conversation::screen
