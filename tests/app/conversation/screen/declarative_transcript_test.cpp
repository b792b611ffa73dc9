// The older declarative transcript on the virtual clock, over a chat view
// model and conversation store of its own: the window and the page
// rendered ahead, paging near the top, what a streamed change does, when
// the rows show, the root's receivers and the older controller's inset.
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/screen/paginated_transcript.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/screen/conversation_view.h"
#include "app/conversation/screen/old_conversation_view_controller.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::conversation::screen {
namespace {

using models::Sender;

// Feeds numbered conversations through a store's selection and checks which rows the paginated
// model shows, which it hands over for preloading, when it reveals them and where it scrolls. The
// messages are m0, m1 and so on, each naming the one before as its parent, with the same ids at
// any length, so a longer conversation reads as a shorter one carried on. Selecting announces a
// conversation, but the model takes it only after some time, so tests advance the virtual clock
// before they look. A scroll coming to rest near the top is what asks for an older page. The first
// two tests call the window functions directly, and the last ones cover the receivers and the
// older controller.
models::Conversation conversationOf(std::size_t n, const std::string& localID = "c1",
                                    std::optional<std::string> serverID = std::string("server-1")) {
  std::vector<models::Message> messages;
  std::string parent;
  for (std::size_t i = 0; i < n; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    // Even numbers are the user's and odd ones the replies, so m2 is the prompt that m3 answers;
    // the image target test relies on this pair.
    m.sender = i % 2 == 0 ? Sender::user : Sender::zorb;
    m.message = "short " + std::to_string(i);
    // Still empty for m0, which therefore has no parent.
    m.parentLocalID = parent;
    m.state = models::Message::State::finished();
    parent = m.localID;
    messages.push_back(std::move(m));
  }
  return models::Conversation({.localID = localID, .conversationID = serverID}, std::move(messages),
                              foundation::Date::fromUnixSeconds(0));
}

std::vector<std::string> idsOf(const std::vector<models::Message>& messages) {
  std::vector<std::string> ids;
  for (const auto& m : messages) ids.push_back(m.localID);
  return ids;
}

TEST(PaginatedWindow, APageCountsTwentyMessagesBackOrStopsPastTenThousandCharacters) {
  const auto fifty = conversationOf(50).messages;
  auto longLast = conversationOf(5).messages;
  // The last message alone comes to exactly 10,000 characters, which is not yet past the limit.
  // The 7 characters of "short 3" take the total over it, so the window is expected to hold those
  // two messages.
  longLast.back().message = std::string(10000, 'x');
  const struct {
    const char* name;
    std::vector<models::Message> messages;
    std::optional<std::string> anchor;
    // Counted from the window's first row to the end of the conversation, not to the anchor.
    // Without an anchor, 20 back from index 49 is 29, and 50 - 29 = 21. From m29 it is index 9,
    // and 50 - 9 = 41. From m8 there are fewer than 20 before it, so the window starts at 0 and
    // holds all 50.
    std::size_t length;
  } cases[] = {
      {"empty", {}, std::nullopt, 0},
      {"one message", conversationOf(1).messages, std::nullopt, 1},
      {"fifty, from the end", fifty, std::nullopt, 21},
      {"fifty, from m29", fifty, std::string("m29"), 41},
      {"fifty, from m8 reaches the start", fifty, std::string("m8"), 50},
      {"an unknown anchor counts from the end", fifty, std::string("nope"), 21},
      {"a last message of 10,000 characters", longLast, std::nullopt, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(windowLength(c.messages, c.anchor), c.length) << c.name;
}

TEST(PaginatedWindow, OnlyANewCountLastMessageOrStateCountsAsAChange) {
  const auto base = conversationOf(4);
  auto tokens = base;
  // Only the text grows; the count, the last id and the state stay as they were, which is what a
  // streamed token looks like.
  tokens.messages.back().message += " and more";
  auto failed = base;
  failed.messages.back().state = models::Message::State::failed(Error("x", "boom"));
  auto another = base;
  another.messages.back().localID = "other";
  auto longer = conversationOf(5);
  EXPECT_TRUE(sameTail(base, tokens)) << "streamed tokens alone";
  EXPECT_FALSE(sameTail(base, failed)) << "the last message's state";
  EXPECT_FALSE(sameTail(base, another)) << "another last message";
  EXPECT_FALSE(sameTail(base, longer)) << "another count";
  // With no last message to compare, two empty conversations never count as the same, so an empty
  // value is not dropped as a repeat.
  EXPECT_FALSE(sameTail(conversationOf(0), conversationOf(0))) << "empty conversations always pass";
}

// A chat view model and store of their own on a virtual-clock loop; the
// session of the fixture is only held.
class DeclarativeTranscriptTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    // Made before the chat view model, which takes it. The backend is looked up through the
    // session whenever the store asks, not fixed here.
    chatStore_ = chat::ConversationsManager::create(
        vloop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); },
        chat::ChatStoreServices{});
    // Runs on the virtual loop but shares the base fixture's host, composer and session, so the
    // tests can send on composer_ and read chatHost_ for this chat as well.
    chat_ = chat::ChatViewModel::create(
        {.loop = vloop_,
         .host = chatHost_,
         .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
         .conversationsManager = chatStore_,
         .userManager = userManager_,
         .imageGenerationManager = std::make_shared<chat::SavedPostsHolder>(),
         .appViewModel = appViewModel_,
         .session = model_,
         .rendering = markdown::testing::testRendererServices(),
         .compositionManager = composer_,
         .toolbarViewModel = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr)});
    // No rows are drawn in the tests of the paginated model; they send on these signals in the
    // rows' place.
    signals_ = std::make_shared<message::ContentLoaderSignals>();
  }
  void TearDown() override {
    // Taken down in the reverse of the order they were made: the transcript model uses the chat
    // view model, which uses the store.
    paginated_.reset();
    chat_.reset();
    chatStore_.reset();
    ChatViewModelFixture::TearDown();
  }
  // Call it before select(), so that the model is already listening when the conversation is
  // announced. The timeout is the longest that rows stay hidden while waiting for their rendering.
  void makePaginated(std::chrono::milliseconds revealTimeout = std::chrono::seconds(3)) {
    paginated_ = PaginatedTranscriptModel::create({.loop = vloop_,
                                                   .chat = chat_,
                                                   .contentLoader = signals_,
                                                   .preload = [this](const std::vector<models::Message>& m) {
                                                     // One entry for each call, so a test can check how
                                                     // often a page was preloaded as well as which
                                                     // messages it held.
                                                     preloaded_.push_back(idsOf(m));
                                                   },
                                                   .revealTimeout = revealTimeout});
    paginated_->start();
  }
  void wait(double seconds) {
    // Advances only the virtual clock, so seconds of delay cost no real time. The cast drops
    // whatever is finer than one tick of the clock.
    vloop_.advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(seconds)));
  }
  // The store selects and announces `c`, as opening it does.
  void select(const models::Conversation& c) {
    auto& list = chatStore_->list();
    // The list has to hold the conversation before its id is selected. Calling this again with the
    // same local id delivers a changed version of the open conversation, which is how the tests
    // play streaming.
    list.replaceConversations({c});
    list.select(c.localID);
    list.announceSelectedConversation(c);
  }
  std::vector<std::string> visible() const { return idsOf(paginated_->visibleMessages()); }
  std::size_t loadMoreEvents() { return chatHost_.eventsNamed("load_more_conversation").size(); }
  // A scroll that comes to rest `y` points down.
  void restAt(double y) {
    auto& scroll = *chat_->zorbScrollViewModel();
    // The offset is set before the deceleration ends, so it is already in place when the scroll
    // counts as at rest. The waits between the steps let each value be acted on by itself.
    scroll.contentOffset.send({0, y});
    scroll.isDecelerating.send(true);
    wait(0.2);
    scroll.isDecelerating.send(false);
    wait(0.2);
  }

  // The loop is built on this clock, so the clock is declared first. Both stand before the objects
  // that run on them and are therefore destroyed after those.
  runtime::VirtualClock vclock_;
  runtime::MainLoop vloop_{vclock_};
  std::shared_ptr<chat::ConversationsManager> chatStore_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<message::ContentLoaderSignals> signals_;
  std::shared_ptr<PaginatedTranscriptModel> paginated_;
  std::vector<std::vector<std::string>> preloaded_;
};

TEST_F(DeclarativeTranscriptTest, FiftyMessagesShowTheNewestPageAndWidenOnePageAtATimeNearTheTop) {
  makePaginated();
  select(conversationOf(50));
  wait(1.1);
  ASSERT_EQ(visible().size(), 21u);
  // 50 - 21 = 29, so the newest page starts at m29. The page ahead starts 20 earlier, at m9, and
  // covers m9 to m28.
  EXPECT_EQ(visible().front(), "m29");
  EXPECT_EQ(paginated_->cacheStartAt.value(), "m9");
  ASSERT_EQ(preloaded_.size(), 1u);
  EXPECT_EQ(preloaded_[0].front(), "m9");
  EXPECT_EQ(preloaded_[0].back(), "m28") << "the page before the window, up to its first row";

  restAt(500);
  wait(2.5);
  EXPECT_EQ(visible().size(), 21u) << "a scroll at rest far from the top loads nothing";
  // The second page starts at m9, where the preloaded one did. Only nine messages lie before it,
  // so the next page ahead stops at m0 instead of holding 20.
  restAt(50);
  wait(2.5);
  EXPECT_EQ(visible().size(), 41u);
  EXPECT_EQ(paginated_->cacheStartAt.value(), "m0");
  ASSERT_EQ(preloaded_.size(), 2u);
  EXPECT_EQ(preloaded_[1].size(), 9u) << "messages 0 to 8";
  ASSERT_EQ(loadMoreEvents(), 1u);
  EXPECT_EQ(chatHost_.eventsNamed("load_more_conversation")[0].properties["count"].get<std::int64_t>(), 50)
      << "the total number of messages, not the page";

  restAt(50);
  wait(2.5);
  EXPECT_EQ(visible().size(), 50u);
  restAt(50);
  wait(2.5);
  EXPECT_EQ(visible().size(), 50u) << "all messages shown: nothing more loads";
  // Three scrolls came to rest near the top but only two widened the window; the last found
  // nothing older and sent no event.
  EXPECT_EQ(loadMoreEvents(), 2u);
}

TEST_F(DeclarativeTranscriptTest, StreamingKeepsTheWindowAndANewLastMessageReturnsToTheNewestPage) {
  makePaginated();
  auto c = conversationOf(50);
  select(c);
  wait(1.1);
  // Widens the window to 41 first, so that falling back to the newest page would be visible as 21.
  restAt(50);
  wait(2.5);
  ASSERT_EQ(visible().size(), 41u);
  auto streamed = c;
  streamed.messages.back().message += " more tokens";
  select(streamed);
  wait(1.1);
  EXPECT_EQ(visible().size(), 41u) << "tokens never reach the window";
  // The model drops the whole value when only the last message's text differs, so its own copy of
  // the conversation keeps the older text.
  EXPECT_NE(paginated_->conversation()->messages.back().message, streamed.messages.back().message)
      << "the value is not even taken";

  // Has the same ids up to m49 and then m50 and m51, as if the conversation had gone on. The
  // newest page then runs from m31 to m51, which is 21 rows.
  auto next = conversationOf(52);
  select(next);
  wait(1.1);
  EXPECT_EQ(visible().size(), 21u) << "a new message goes back to the newest page";
  EXPECT_EQ(visible().back(), "m51");
}

TEST_F(DeclarativeTranscriptTest, RowsShowOnceEveryAppearedRowRenderedOrAfterABoundedWait) {
  makePaginated(std::chrono::seconds(3));
  chatStore_->list().replaceConversations({});
  paginated_->resetState.send({});
  EXPECT_TRUE(paginated_->isLoading());
  EXPECT_FALSE(chatHost_.logged("ConversationView+Content - isContentLoaded beginning false"))
      << "a reset of a window never loaded changes nothing";
  select(conversationOf(4));
  wait(1.1);
  // Only rows that appeared are waited for: m0 and m2 send nothing and hold nothing up. m3 has
  // appeared without loading, so it alone keeps the rows hidden.
  signals_->viewAppeared.send("m1");
  signals_->viewAppeared.send("m3");
  signals_->viewLoaded.send("m1");
  wait(0.5);
  EXPECT_TRUE(paginated_->isLoading()) << "m3 is still rendering";
  signals_->viewLoaded.send("m3");
  // The content counts as loaded as soon as the last awaited row reports, but the rows stay hidden
  // until the settling time has passed too.
  EXPECT_TRUE(paginated_->isContentLoaded());
  wait(0.09);
  EXPECT_TRUE(paginated_->isLoading()) << "settling: 2 x max(0.015 x 4, 0.05) = 0.12 s";
  // Brings the total to 0.09 + 0.05 = 0.14 s, past the 0.12 s of settling, where 0.015 x 4 = 0.06
  // is the larger of the two values.
  wait(0.05);
  EXPECT_FALSE(paginated_->isLoading());

  // Rows that never announce their rendering show after the bounded wait.
  paginated_->resetState.send({});
  EXPECT_TRUE(chatHost_.logged("ConversationView+Content - isContentLoaded beginning false"));
  // Another local id with the same server id, and six messages, so the last one is m5.
  select(conversationOf(6, "c2"));
  wait(0.2);
  signals_->viewAppeared.send("m5");
  // 0.2 + 2.0 = 2.2 s since the selection is still inside the 3 s limit; the next second makes 3.2
  // s. m5 never reports as loaded, so only the limit can reveal the rows.
  wait(2.0);
  EXPECT_TRUE(paginated_->isLoading());
  wait(1.0);
  EXPECT_FALSE(paginated_->isLoading()) << "revealed without its announcement";
}

TEST_F(DeclarativeTranscriptTest, ReselectingTheShownConversationFromHistoryKeepsItAndAppliesTheImageTarget) {
  makePaginated();
  select(conversationOf(6));
  wait(1.1);
  paginated_->resetState.send({});
  // No row reports after the reset and 1.1 s is short of the 3 s limit, so the model is left
  // loading with rows already in its window, the state this test needs.
  select(conversationOf(7));
  wait(1.1);
  ASSERT_TRUE(paginated_->isLoading());
  ASSERT_FALSE(paginated_->visibleMessages().empty());
  // Gives the scroll model a position for m2, since no row is laid out here to record one.
  chat_->zorbScrollViewModel()->itemIDToFrame["m2"] = {0, 300, 390, 80};
  paginated_->messageWithImage(paginated_->conversation()->messages[3]);
  EXPECT_EQ(paginated_->scrollToImageMessage.value(), "m2") << "the prompt before the image, kept while loading";
  // "server-1" is the server id conversationOf gives by default, so this names the conversation
  // already shown. The waiting target is used up even though loading has not ended.
  paginated_->switchedToConversationFromHistory("server-1");
  EXPECT_TRUE(paginated_->isLoading()) << "the same server conversation is not reset";
  EXPECT_FALSE(paginated_->scrollToImageMessage.value()) << "the target is applied and cleared";
  paginated_->switchedToConversationFromHistory("server-2");
  // Checked without advancing the clock, so the window has to be emptied at once.
  EXPECT_TRUE(paginated_->visibleMessages().empty()) << "another conversation resets";
}

TEST_F(DeclarativeTranscriptTest, TheRootKeepsTheScrollModelInStep) {
  auto main = std::make_shared<MainScreenState>();
  auto toolbar = std::make_shared<ToolbarSizes>();
  auto services = std::make_shared<message::MessageServices>();
  services->chat = chat_;
  auto receivers = std::make_shared<ConversationViewReceivers>(ConversationViewParts{
      .loop = vloop_, .chat = chat_, .mainViewModel = main, .toolbar = toolbar, .messageServices = services});
  receivers->start();
  auto& scroll = *chat_->zorbScrollViewModel();

  main->isVoicePresented.send(true);
  EXPECT_EQ(scroll.isAtBottomThreshold, 80);
  main->isVoicePresented.send(false);
  EXPECT_EQ(scroll.isAtBottomThreshold, 40);

  int sizes = 0;
  // The subject hands its current value to a new subscriber, so the first is dropped and only
  // sizes sent from here on are counted.
  auto counted = scroll.toolbarContentSize.dropFirst().sink([&](const ui::Size&) { ++sizes; });
  toolbar->toolbarVoiceChatInputSize.send(ui::Size{390, 60});
  toolbar->toolbarVoiceChatInputSize.send(ui::Size{390, 60});
  toolbar->toolbarVoiceChatInputSize.send(std::nullopt);
  EXPECT_EQ(sizes, 1) << "a repeat is sent once, none not at all";
  // The empty size sent last did not clear the height, so the last measured one stands.
  EXPECT_EQ(scroll.toolbarContentSize.value().height, 60);

  composer_->editingMessageLocalID().send(std::string("m1"));
  EXPECT_FALSE(scroll.scrollUpWhenKeyboardShown);
  composer_->editingMessageLocalID().send(std::nullopt);
  EXPECT_TRUE(scroll.scrollUpWhenKeyboardShown);

  chat_->chatConversationManager().selectedReasoningTraceParagraphID.send(chat::ReasoningTraceParagraphID{"m1", 2});
  // This test put no such conversation in the list; a change of the selected id is enough to clear
  // the chosen paragraph.
  chatStore_->list().select("another");
  EXPECT_FALSE(chat_->chatConversationManager().selectedReasoningTraceParagraphID.value());

  chat_->chatConversationManager().presentCustomModelEditor.send(std::string("custom-7"));
  EXPECT_EQ(receivers->customModels()->editCustomModelID, CustomModelIDWrapper{"custom-7"});
  EXPECT_FALSE(receivers->customModels()->newCustomModel);
  // An empty id also opens the editor, but for a new model, so none is not the same as closing it.
  chat_->chatConversationManager().presentCustomModelEditor.send(std::nullopt);
  EXPECT_TRUE(receivers->customModels()->newCustomModel);
  // Ends what start() began while chat_ and the store, which the receivers listen to, are still
  // there.
  receivers->stop();
}

TEST_F(DeclarativeTranscriptTest, TheOlderControllerFollowsTheBarHeightAndHostsTheTranscript) {
  auto services = std::make_shared<message::MessageServices>();
  services->chat = chat_;
  auto controller = OldConversationViewController::create(
      {.parts = {.loop = vloop_,
                 .chat = chat_,
                 .mainViewModel = std::make_shared<MainScreenState>(),
                 .toolbar = std::make_shared<ToolbarSizes>(),
                 .messageServices = services}});
  ui::TestApp app;
  app.setRoot(controller);
  app.layout();
  ASSERT_TRUE(controller->hostingController());
  EXPECT_EQ(controller->hostingController()->view()->frame().size, controller->view()->bounds().size);
  auto& bar = chat_->navigationBarViewModel().navigationBarTotalContentSize;
  bar.send(ui::Size{390, 100});
  EXPECT_EQ(controller->additionalSafeAreaInsets().top, 100);
  // None means not measured yet and keeps the last inset, whereas the measured height of 0 sent
  // next is taken as it is.
  bar.send(std::nullopt);
  EXPECT_EQ(controller->additionalSafeAreaInsets().top, 100) << "an unmeasured bar leaves the inset";
  bar.send(ui::Size{390, 0});
  EXPECT_EQ(controller->additionalSafeAreaInsets().top, 0);
}

TEST_F(DeclarativeTranscriptTest, AHostWithoutItsPartsStopsWithAClearMessage) {
  // The toolbar and the message services are absent too, yet the message names the main view
  // model, so that one is checked before them.
  EXPECT_DEATH(OldConversationViewController::create({.parts = {.loop = vloop_, .chat = chat_}}),
               "OldConversationViewController: made without its main view model");
}

}  // namespace
}  // namespace zorb::conversation::screen
