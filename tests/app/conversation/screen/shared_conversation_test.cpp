// The shared conversation screen against the development backend: a shared
// link loads into a store of its own (the user's list is untouched), the
// copy lands first and selected in the user's list and closes the screen,
// a refused copy keeps the screen with the error, a refused connection
// offers "Try again", an unknown link shows the error, and the share
// address. The screen's bar shows only after the load.
#include "app/conversation/screen/shared_conversation.h"

#include <gtest/gtest.h>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/chat/store_channels.h"
#include "app/conversation/conversation_view_controller.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/system_recorder.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation::screen {
namespace {

// Drives the shared conversation model and its view from a link to the user's own copy, and
// through the failures on the way. A test usually makes a real link with sharedLink(), builds a
// model with make(), then runs load() and sometimes continueConversation(). The model's private
// chat sits on a new store from makeStore(), while store_ stands for the user's own list, so the
// two can be compared. complete() finishes one task; runUntil() and serve() let later work on the
// loop happen. Alerts and shares are read from window_'s recorder, log lines and events from
// chatHost_.
class SharedConversationTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    alerts_ = std::make_shared<appui::AlertPresenter>(loop_, [this] { return window_; });
  }
  // A conversation of the user with one turn, shared; returns the link id.
  std::string sharedLink() {
    send("Tell me about tides");
    const models::Conversation c = selected();
    EXPECT_TRUE(c.conversationID.has_value());
    // The question and its reply must both be there, because the link below is made from the
    // response id of the last message.
    EXPECT_GE(c.messages.size(), 2u);
    auto link = complete(backend()->sharing().shareConversation(*c.conversationID, c.messages.back().responseID.value_or("")));
    // A failed share gives back an empty string after recording the failure. An answer ending in
    // "/share/abc" yields "abc"; one without a slash stays whole, since npos + 1 wraps to 0.
    EXPECT_TRUE(link.ok());
    // The backend answers with the whole address; the id is its last part.
    return link.ok() ? link.value().substr(link.value().rfind('/') + 1) : std::string();
  }
  // The callbacks run after make() has returned, so offline is captured by value. They also
  // capture the fixture, which must outlive the model. With offline set, only this model's backend
  // is swapped; the private store from makeStore() still asks for the normal one.
  std::shared_ptr<SharedConversationModel> make(const std::string& link, bool offline = false) {
    SharedConversationModel::Dependencies d{
        .loop = loop_,
        .parent = vm_,
        .makePrivateChat = [this] { return makeViewModel(makeStore()); },
        .backend = [this, offline]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
          if (offline) return offlineBackend();
          return model_->backend();
        },
        .webBase = "https://zorb.example",
        .alerts = alerts_,
        .scrollMainTranscriptToBottom = [this] { ++scrolls_; }};
    return SharedConversationModel::create(std::move(d), link);
  }
  // Each call gives a new manager with its own list but the same backend and log. Its lines
  // therefore reach chatHost_ too, and log checks cover the private store as well as the main one.
  std::shared_ptr<chat::ConversationsManager> makeStore() {
    chat::ChatStoreServices services;
    services.log = [this](std::string_view line, telemetry::LogLevel level) { chatHost_.log(line, level); };
    return chat::ConversationsManager::create(
        loop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); }, services);
  }
  // Counts the user's list only, never a private store's.
  std::size_t listed() const { return store_->list().conversations().value()->size(); }

  std::shared_ptr<appui::AlertPresenter> alerts_;
  int scrolls_ = 0;
};

TEST_F(SharedConversationTest, LoadsIntoItsOwnStoreThenContinuesAsTheUsersCopy) {
  const std::string link = sharedLink();
  ASSERT_FALSE(link.empty());
  // The link is set on the main store first, so that finding nullopt after the copy proves it was
  // cleared.
  store_->channels().setShareLinkConversation(link);
  // Taken after sharedLink(), which itself has the user hold a conversation; from here only the
  // copy may change the count.
  const std::size_t before = listed();
  auto shared = make(link);
  complete(shared->load());
  ASSERT_TRUE(shared->finishedLoadingConversation.value());
  auto& privateStore = shared->chat()->conversationsManager()->list();
  EXPECT_TRUE(shared->chat()->chatConversationManager().isSharedConversationView);
  const models::Conversation loaded = privateStore.selectedConversation();
  EXPECT_GE(loaded.messages.size(), 2u);
  EXPECT_EQ(loaded.messages.front().message, "Tell me about tides");
  EXPECT_EQ(listed(), before) << "the user's list is untouched";

  complete(shared->continueConversation());
  EXPECT_FALSE(shared->isContinueConversationLoading.value());
  // Fatal on a mismatch, because the next line reads the front of the list.
  ASSERT_EQ(listed(), before + 1);
  const models::Conversation copy = store_->list().conversations().value()->front();
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), copy.localID);
  EXPECT_TRUE(copy.conversationID.has_value());
  EXPECT_EQ(store_->channels().loadShareLinkConversation().value(), std::nullopt) << "the screen closes";
  // The scroll is still outstanding when continueConversation() completes, so the count moves only
  // once the loop runs on.
  EXPECT_EQ(scrolls_, 0);
  runUntil([&] { return scrolls_ > 0; });
  // Keeps the loop going after the first scroll, so that a second one would be counted.
  serve(std::chrono::milliseconds(150));
  EXPECT_EQ(scrolls_, 1) << "the main transcript goes to its end 0.15 s later";
  EXPECT_TRUE(chatHost_.logged("Successfully cloned conversation: ", telemetry::LogLevel::success));
  EXPECT_FALSE(chatHost_.anyLineContains("Tell me about tides")) << "no conversation text in the log";
}

TEST_F(SharedConversationTest, FailuresKeepTheScreenWithTheFittingAlert) {
  // Refused connection: the network alert with "Try again", which records
  // the retry and loads again.
  auto offline = make("abc", true);
  complete(offline->load());
  EXPECT_FALSE(offline->finishedLoadingConversation.value());
  // load() can complete before its alert is on screen, so the test waits for the recorder instead
  // of checking at once.
  runUntil([&] { return !window_->system().alerts.empty(); });
  ASSERT_EQ(window_->system().alerts.size(), 1u);
  EXPECT_EQ(window_->system().alerts[0].title, "Shared conversation");
  ASSERT_EQ(window_->system().alerts[0].actions.size(), 2u);
  EXPECT_EQ(window_->system().alerts[0].actions[0].title, "Try again");
  // The retry uses the same offline model and fails again, which is why a second alert is awaited.
  // The recorder keeps earlier alerts, so the counts in this test run 1, 2, 3.
  window_->system().chooseAlertAction(0, "Try again");
  runUntil([&] { return window_->system().alerts.size() == 2; });
  EXPECT_EQ(chatHost_.eventsNamed("shared_conversation_retry").size(), 1u);
  EXPECT_TRUE(chatHost_.logged("No shared conversation: ", telemetry::LogLevel::error));

  // An unknown link: the plain error alert, no retry; a copy of it fails
  // and leaves the screen as it was.
  auto unknown = make("no-such-link");
  complete(unknown->load());
  EXPECT_FALSE(unknown->finishedLoadingConversation.value());
  runUntil([&] { return window_->system().alerts.size() == 3; });
  ASSERT_EQ(window_->system().alerts.size(), 3u);
  EXPECT_EQ(window_->system().alerts[2].title, "Error");
  const std::size_t before = listed();
  // Nothing was loaded for this link, so the copy has to fail, yet the task still completes and
  // the loading flag drops back to false.
  complete(unknown->continueConversation());
  EXPECT_FALSE(unknown->isContinueConversationLoading.value());
  EXPECT_EQ(listed(), before);
  EXPECT_TRUE(chatHost_.logged("Could not continue conversation: ", telemetry::LogLevel::error));
}

TEST_F(SharedConversationTest, ASecondPressWhileACopyRunsMakesNoSecondCopy) {
  const std::string link = sharedLink();
  auto shared = make(link);
  complete(shared->load());
  const std::size_t before = listed();
  bool first = false, second = false;
  // The model and the flag are passed as parameters, which are copied into the coroutine's frame.
  // Captures would live in the temporary lambda, which is gone at the end of this statement while
  // the coroutine may still be suspended.
  auto a = runtime::spawn(loop_, [](std::shared_ptr<SharedConversationModel> m, bool* done) -> runtime::Task<void> {
    co_await m->continueConversation();
    *done = true;
  }(shared, &first));
  auto b = runtime::spawn(loop_, [](std::shared_ptr<SharedConversationModel> m, bool* done) -> runtime::Task<void> {
    co_await m->continueConversation();
    *done = true;
  }(shared, &second));
  // Waiting for both shows that the ignored press returns as well, and keeps the two local flags
  // alive until neither coroutine can write to them.
  runUntil([&] { return first && second; });
  EXPECT_EQ(listed(), before + 1) << "one copy in the user's history";
  // A press after the copy has finished makes none either.
  complete(shared->continueConversation());
  EXPECT_EQ(listed(), before + 1);
}

TEST_F(SharedConversationTest, ClosingTheScreenEndsItsLoadQuietly) {
  auto shared = make(sharedLink());
  shared->startLoad();
  // Closes right after the start, before the test lets the loop run on, so the load is still
  // unfinished.
  shared->closed();
  // Half a second gives a load that survived the close time to finish or raise its alert; without
  // it the checks below would pass too early.
  serve(std::chrono::milliseconds(500));
  EXPECT_FALSE(shared->finishedLoadingConversation.value());
  EXPECT_TRUE(window_->system().alerts.empty()) << "no error alert for a cancelled load";
  EXPECT_FALSE(chatHost_.logged("No shared conversation: ", telemetry::LogLevel::error));
}

TEST_F(SharedConversationTest, ShareAddressAndTheBarAfterTheLoad) {
  // No load is run here: the address comes from webBase and the link id alone.
  auto shared = make("abc123");
  EXPECT_EQ(shared->shareAddress(), "https://zorb.example/share/abc123");
  shared->share();
  ASSERT_EQ(window_->system().shares.size(), 1u);
  EXPECT_EQ(window_->system().shares[0].items, std::vector<std::string>{"https://zorb.example/share/abc123"});
  // The id is one path segment of the address, whatever it holds.
  const struct {
    const char* id;
    const char* address;
  } ids[] = {{"a b", "https://zorb.example/share/a%20b"},
             {"../x?y#z", "https://zorb.example/share/..%2Fx%3Fy%23z"}};
  // In "../x?y#z" the slash, question mark and hash become %2F, %3F and %23. Left raw, the slash
  // would start another segment and the other two would end the path.
  for (const auto& c : ids) EXPECT_EQ(make(c.id)->shareAddress(), c.address) << c.id;
  SharedConversationModel::Dependencies d{.loop = loop_, .parent = vm_, .webBase = "not a base", .alerts = alerts_};
  auto invalid = SharedConversationModel::create(std::move(d), "abc");
  invalid->share();
  // Still the one share from the valid address; the invalid one is logged and never reaches the
  // share sheet.
  EXPECT_EQ(window_->system().shares.size(), 1u);
  EXPECT_TRUE(chatHost_.logged("Invalid URL: abc", telemetry::LogLevel::error));

  const std::string link = sharedLink();
  auto screen = make(link);
  ui::TestApp app;
  app.setRoot(SharedConversationView(screen, nullptr, [] {}));
  // Builds the view without letting time pass, so the spinner is seen before the load can end.
  app.advance(0);
  EXPECT_TRUE(app.find(ui::byId("sharedConversation.loading")));
  EXPECT_FALSE(app.find(ui::byId("sharedConversation.bar")));
  // The test calls neither load() nor startLoad() here, so this wait relies on the shown screen
  // starting its own load. The view is then advanced separately to pick up the result.
  runUntil([&] { return screen->finishedLoadingConversation.value(); });
  app.advance(1);
  EXPECT_FALSE(app.find(ui::byId("sharedConversation.loading")));
  ui::View* bar = app.find(ui::byId("sharedConversation.bar"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(app.isVisible(*bar));
  ASSERT_TRUE(screen->toolbarSize.value());
  // 42 + 24 makes 66, so a height from 65 to 67 passes.
  EXPECT_NEAR(screen->toolbarSize.value()->height, 42 + 24, 1);
  EXPECT_TRUE(app.find(ui::byText("Shared Conversation")));
}

// <build>/review/shared-conversation-{loading,loaded}-*.png: the spinner
// over the empty transcript, then the turns with the bar at the bottom
// (share button and "Continue conversation", 42 high, 12 apart).
TEST_F(SharedConversationTest, DrawsLoadingAndLoadedInFourLooks) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const std::string link = sharedLink();
  static const struct {
    const char* name;
    ui::Size screen;
    bool dark;
  } looks[] = {{"phone-light", {390, 844}, false},
               {"phone-dark", {390, 844}, true},
               {"tablet-light", {1024, 1366}, false},
               {"tablet-dark", {1024, 1366}, true}};
  auto main = std::make_shared<MainScreenState>();
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    const bool tablet = look.screen.width >= 600;
    ui::TestAppOptions options{.screen = look.screen};
    options.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    options.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
    // Layout and the PNG writer share these fonts, so text is drawn with the measurements it was
    // laid out with.
    options.measurer = fonts->get();
    // A new model for each look, because one that had already loaded would not show the spinner
    // again.
    auto screen = make(link);
    ui::TestApp app(options);
    app.window().setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    std::shared_ptr<ConversationViewController> transcript;
    // The view calls this factory; storing the controller in the outer variable lets the checks
    // below reach the transcript the screen really uses.
    auto makeTranscript = [this, main, &transcript](const std::shared_ptr<chat::ChatViewModel>& chat)
        -> std::shared_ptr<ui::ViewController> {
      transcript = ConversationViewController::create({.loop = loop_,
                                                       .mainViewModel = main,
                                                       .chatViewModel = chat,
                                                       .replyCells = {.markdown = markdown::testing::testMarkdownServices()}});
      return transcript;
    };
    app.setRoot(SharedConversationView(screen, makeTranscript, [] {}));
    app.advance(0.1);
    auto draw = [&](const std::string& state) {
      app.advance(1);
      auto path = std::filesystem::path(ZORB_REVIEW_DIR) / ("shared-conversation-" + state + "-" + look.name + ".png");
      std::filesystem::create_directories(path.parent_path());
      auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts->get(), .traits = options.traits});
      // An ASSERT inside the lambda leaves only the lambda, so after a failed write the test goes
      // on with its layout checks.
      ASSERT_TRUE(written.ok()) << written.error().describe();
    };
    ASSERT_TRUE(app.find(ui::byId("sharedConversation.loading")));
    draw("loading");
    runUntil([&] { return screen->finishedLoadingConversation.value(); });
    serve(std::chrono::milliseconds(700));
    app.advance(1);
    ASSERT_TRUE(transcript);
    auto rowsShown = [&] { return transcript->displayItems().size() == transcript->cells().attached().size(); };
    // The emptiness check matters: before the load, zero items and zero attached cells would
    // already count as equal.
    runUntil([&] { return !transcript->displayItems().empty() && rowsShown(); });
    EXPECT_EQ(transcript->displayItems().size(),
              screen->chat()->conversationsManager()->list().selectedConversation().messages.size())
        << "the transcript made before the load shows the shared turns";
    ui::View* bar = app.find(ui::byId("sharedConversation.bar"));
    ASSERT_TRUE(bar);
    const ui::Rect barFrame = app.frameInWindow(*bar);
    // On the phone the bar must end at 844 - 34 = 810, on the tablet at 1366 - 20 = 1346.
    EXPECT_NEAR(barFrame.maxY(), look.screen.height - options.safeArea.bottom, 1) << "the bar above the home indicator";
    ui::View* share = app.find(ui::byId("sharedConversation.share"));
    ui::View* proceed = app.find(ui::byId("sharedConversation.continue"));
    ASSERT_TRUE(share && proceed);
    const ui::Rect a = app.frameInWindow(*share), b = app.frameInWindow(*proceed);
    EXPECT_NEAR(a.height(), 42, 0.5);
    EXPECT_NEAR(a.width(), 42, 0.5);
    EXPECT_NEAR(b.height(), 42, 0.5);
    EXPECT_NEAR(b.minX() - a.maxX(), 12, 0.5);
    EXPECT_NEAR(a.midY(), b.midY(), 0.5);
    draw("loaded");
  }
}

}  // namespace
}  // namespace zorb::conversation::screen
