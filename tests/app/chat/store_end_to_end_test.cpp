// The conversation store against the development backend on loopback: a
// turn streamed into the store, a turn stopped mid-stream, and the decision
// to resume a loaded conversation's reply by its age.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "api/backend/recording_context.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"
#include "tools/devbackend/anon_key.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;

// Real time, with the wall clock moved by `offset`: the store then judges the
// server's dates as that much older.
class OffsetClock final : public runtime::Clock {
 public:
  // Left unshifted, so sleeps and timeouts on a loop with this clock still take their real time.
  TimePoint now() const override { return runtime::RealClock::shared().now(); }
  WallTime wallNow() const override { return runtime::RealClock::shared().wallNow() + offset; }
  Duration offset{};
};

template <class T>
runtime::Task<void> runAndStop(runtime::Task<T> task, std::optional<T>* out, runtime::MainLoop* loop) {
  // The result is stored before the loop is stopped, so it is there when the loop's `run` returns.
  // `out` and `loop` have to outlive the task.
  out->emplace(co_await std::move(task));
  // Lets the jobs the task queued run before the loop stops.
  (void)co_await runtime::sleep(20ms);
  // Stopping is what makes `run` return; a task started without this wrapper leaves the loop
  // running after it has ended.
  loop->stop();
}

// Waits on the loop until `done` holds, for at most a minute, which only a
// fault takes.
runtime::Task<void> waitUntil(std::function<bool()> done) {
  // Measured on the steady clock, which changes to the wall clock do not move. Running out of time
  // is not reported, so callers check the outcome themselves.
  const auto bound = std::chrono::steady_clock::now() + 1min;
  while (!done() && std::chrono::steady_clock::now() < bound) (void)co_await runtime::sleep(10ms);
}

// The ids of one turn started in the store.
struct Turn {
  // The conversation's id within the store; the two message ids below are local as well.
  std::string localID;
  // The server's id for the conversation, empty if it could not be created.
  std::string conversationID;
  std::string userLocalID;
  std::string replyLocalID;
};

class StoreEndToEndTest : public ::testing::Test {
 protected:
  // Call this before `makeStore`, which copies the backend pointer set here. The interval paces
  // the reply's tokens: 2 ms for a reply that is read to its end, 40 ms to leave time to stop one
  // halfway.
  void start(std::chrono::milliseconds tokenInterval) {
    server_ = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{.tokenInterval = tokenInterval});
    ASSERT_TRUE(server_->start());
    api_ = std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_->port())},
        context_);
    // Signs in as an anonymous user in three steps, each needing the one before: the public key
    // gives a user id, the id gives a challenge, and the private key signs it.
    devbackend::testing::AnonKey key;
    auto id = run(api_->signIn().createAnonUser(key.publicKey()));
    ASSERT_TRUE(id.ok());
    auto challenge = run(api_->signIn().createAnonUserChallenge(id.value()));
    ASSERT_TRUE(challenge.ok());
    // The signature is made over the raw challenge bytes; base64 is only for carrying both in
    // headers. Requests that take their headers from the backend, such as the one in `startTurn`,
    // need them to be set by now.
    api_->setHeaders({{"x-anonuserid", id.value()},
                      {"x-challenge", devbackend::base64Encode(challenge.value())},
                      {"x-signature", devbackend::base64Encode(key.sign(challenge.value()))}});
  }

  std::shared_ptr<ConversationsManager> makeStore() {
    ChatStoreServices services;
    services.log = [this](std::string_view line, telemetry::LogLevel) { lines_.emplace_back(line); };
    // The provider holds its own shared pointer to the backend, as it is at this moment, and so
    // keeps it alive as long as the store keeps the provider.
    return ConversationsManager::create(loop_, [api = api_] { return api; }, services);
  }

  template <class T>
  T run(runtime::Task<T> task) {
    std::optional<T> out;
    // Drives one task to its end on the fixture's loop. It may be called several times in a test,
    // one after the other, but a coroutine already on this loop has to await the other task
    // instead.
    auto handle = runtime::spawn(loop_, runAndStop<T>(std::move(task), &out, &loop_));
    loop_.run();
    return std::move(*out);
  }

  // Creates the conversation on the server, adds the user message and a
  // loading reply to the store, and starts the reply's response task.
  runtime::Task<Turn> startTurn(std::shared_ptr<ConversationsManager> store, std::string prompt) {
    Turn turn;
    auto created = co_await api_->conversations().createConversation("", false);
    if (!created.ok()) co_return turn;
    turn.conversationID = created.value();
    store->startNewConversation();
    // `startNewConversation` selects the conversation it makes, which is how its local id is
    // found. The server's id is then attached to it.
    turn.localID = store->list().selectedConversationLocalID().value();
    store->setEmptyConversationID(turn.localID, turn.conversationID, false);
    Message user;
    user.localID = foundation::Uuid::random().uuidString();
    user.sender = models::Sender::user;
    user.message = prompt;
    user.createTime = store->context().now();
    Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, store->context().now());
    turn.userLocalID = user.localID;
    turn.replyLocalID = reply.localID;
    // The turn goes into the store before the response task starts, since the stream loop finds
    // both messages by their local ids.
    store->edits().addTurn(turn.localID, user, reply);
    zorb_api::AddResponseRequest request;
    request.set_conversation_id(turn.conversationID);
    request.set_message(prompt);
    auto sequence = api_->replies().appChatClient().addResponse(api_->headersWithRequestID());
    (void)sequence->send(request);
    auto chunks = chunkStreamOf(api_->replies().replyChunks(api_->replies().consumeAddResponseStream(sequence, "add_response", "test")));
    ConversationsManager::StreamTurn streamTurn;
    streamTurn.conversationLocalID = turn.localID;
    streamTurn.conversationID = turn.conversationID;
    streamTurn.userMessageLocalID = turn.userLocalID;
    streamTurn.zorbMessageLocalID = turn.replyLocalID;
    // The task can outlive this coroutine, so it captures the store, the ids and the chunk stream
    // by value.
    store->tasks().startGeneratingTask(turn.localID, [store, streamTurn, chunks] {
      return store->consumeResponseStream(streamTurn, chunks);
    });
    // Returned as soon as the task is started, with the reply still to come; callers wait for the
    // text or for the task's end.
    co_return turn;
  }

  // Starts a turn and stops it once some of the reply has arrived, as the
  // app stops one: the task first, then the answer on the server (stopped
  // first on the server, the stream could end well before the task is
  // cancelled). Returns once the server holds the reply as partial.
  runtime::Task<Turn> stoppedTurn(std::shared_ptr<ConversationsManager> store, std::string prompt) {
    Turn turn = co_await startTurn(store, prompt);
    // The reference to `turn` holds because `waitUntil` is awaited in this same frame. An empty
    // placeholder does not count: some text must have arrived, or there would be nothing partial
    // to keep.
    std::function<bool()> replying = [&] {
      auto c = store->list().conversation(turn.localID);
      const Message* reply = c ? c->messageTree.find(turn.replyLocalID) : nullptr;
      return reply && !reply->message.empty();
    };
    co_await waitUntil(replying);
    co_await store->tasks().cancelGeneratingTask(turn.localID);
    co_await store->stopInflightResponses(turn.conversationID);
    // The server may store the stopped reply a little later than it answers the stop, so it is
    // asked every 10 ms until it holds both messages with the last one partial. Tests that load
    // the conversation afterwards depend on this.
    for (const auto bound = std::chrono::steady_clock::now() + 1min; std::chrono::steady_clock::now() < bound;) {
      auto held = co_await api_->conversations().getConversation(turn.conversationID);
      if (held.ok() && held.value().messages.size() == 2 && held.value().messages.back().isPartial) break;
      (void)co_await runtime::sleep(10ms);
    }
    co_return turn;
  }

  // Both the conversation and the reply must be in the store, so use it only with a turn that
  // `startTurn` completed.
  Message reply(ConversationsManager& store, const Turn& turn) {
    return *store.list().conversation(turn.localID)->messageTree.find(turn.replyLocalID);
  }

  // Declared first and so destroyed last, after the backend and the server.
  runtime::MainLoop loop_;
  std::unique_ptr<devbackend::DevBackend> server_;
  std::shared_ptr<backend::testing::RecordingContext> context_ = std::make_shared<backend::testing::RecordingContext>();
  std::shared_ptr<backend::ZorbBackend> api_;
  std::vector<std::string> lines_;
};

TEST_F(StoreEndToEndTest, ATurnStreamsItsReplyIntoTheStore) {
  start(2ms);
  auto store = makeStore();
  std::vector<std::string> seen;
  auto sub = store->list().messageChanged().sink([&](const Message& m) { seen.push_back(m.message); });
  // The closure is a temporary, yet its captures hold: it lives until the whole statement ends,
  // and `run` returns only when the coroutine is done. Keeping the task to run it later would
  // leave the captures dangling.
  auto turn = run([&]() -> runtime::Task<Turn> {
    Turn t = co_await startTurn(store, "Tell me about foxes");
    // Waits for the response task to end and does not cancel it, as the finished state below
    // shows.
    co_await store->tasks().waitForCancelTask(t.localID);
    // The throttled channels deliver the last change a moment later.
    std::function<bool()> delivered = [&] { return !seen.empty() && seen.back() == reply(*store, t).message; };
    co_await waitUntil(delivered);
    co_return t;
  }());
  const Message answer = reply(*store, turn);
  EXPECT_TRUE(answer.state.is(Message::State::Case::finished));
  EXPECT_EQ(answer.message, "Hello! You said: Tell me about foxes");
  EXPECT_TRUE(answer.responseID.has_value());
  EXPECT_TRUE(answer.firstTokenAppearDate.has_value());
  const Message user = *store->list().conversation(turn.localID)->messageTree.find(turn.userLocalID);
  EXPECT_TRUE(user.responseID.has_value());
  // Both sides get the id from the stream: the user message as its own, the reply as its parent.
  EXPECT_EQ(answer.parentResponseID, user.responseID);
  EXPECT_TRUE(store->tasks().generatingConversationLocalIDs().value().empty());
  EXPECT_TRUE(store->tasks().waitingForResponseLocalIDs().value().empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), answer.message);
}

TEST_F(StoreEndToEndTest, StoppingMidStreamKeepsThePartialReplyCancelled) {
  start(40ms);
  auto store = makeStore();
  // A long prompt makes a long reply, because the scripted answer repeats it. At 40 ms a token,
  // the stop arrives well before the end.
  const std::string prompt = "Please write a long answer about the habits of the red fox in winter";
  auto turn = run(stoppedTurn(store, prompt));
  const Message answer = reply(*store, turn);
  EXPECT_TRUE(answer.isPartial);
  EXPECT_TRUE(answer.state.is(Message::State::Case::cancelled));
  EXPECT_FALSE(answer.message.empty());
  const std::string full = devbackend::replyText(prompt);
  EXPECT_LT(answer.message.size(), full.size());
  // Together with the length check, this shows that the kept text is a true beginning of the full
  // answer, with nothing lost or repeated in the middle.
  EXPECT_EQ(full.compare(0, answer.message.size(), answer.message), 0);
  EXPECT_TRUE(store->tasks().conversationLocalIDToGeneratingTask().value().empty());
  EXPECT_TRUE(store->tasks().generatingConversationLocalIDs().value().empty());
}

TEST_F(StoreEndToEndTest, ALoadedReplyIsResumedOnlyWithinTwelveHours) {
  start(40ms);
  std::string stoppedID;
  std::string finishedID;
  {
    // This store is used only to make the two conversations on the server. Each case below loads
    // into a new store, which knows them only from what the server returns.
    auto store = makeStore();
    stoppedID = run(stoppedTurn(store, "Please write a long answer about the habits of the red fox")).conversationID;
    finishedID = run([&]() -> runtime::Task<std::string> {
      Turn t = co_await startTurn(store, "Hi");
      co_await store->tasks().waitForCancelTask(t.localID);
      co_return t.conversationID;
    }());
  }
  // The replies are all made moments ago, and the store's clock is moved ahead to age them. 11 h
  // and 13 h fall on either side of the limit, and the last case shows that a finished reply is
  // not resumed however young it is.
  static const struct {
    const char* name;
    bool stopped;
    std::chrono::hours age;
    bool resumed;
  } cases[] = {
      {"partial reply 11 h old", true, 11h, true},
      {"partial reply 13 h old", true, 13h, false},
      {"finished reply just made", false, 0h, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock, the loop and the store are declared in the order they depend on each other, so
    // they are destroyed in reverse.
    OffsetClock clock;
    clock.offset = c.age;
    runtime::MainLoop loop(clock);
    ChatStoreServices services;
    services.log = [](std::string_view, telemetry::LogLevel) {};
    auto store = ConversationsManager::create(loop, [api = api_] { return api; }, services);
    std::optional<Result<void>> loaded;
    // Spawned by hand, since `run` works on the fixture's loop and its unshifted clock.
    auto handle = runtime::spawn(
        loop, runAndStop<Result<void>>(store->loadConversation(c.stopped ? stoppedID : finishedID), &loaded, &loop));
    loop.run();
    // Checks first that the task ended at all, then that the load succeeded.
    ASSERT_TRUE(loaded && *loaded);
    const auto reconnect = store->tasks().reconnectConversation().value();
    EXPECT_EQ(reconnect.has_value(), c.resumed);
    if (reconnect) {
      EXPECT_EQ(reconnect->conversationID, stoppedID);
    }
    // The loaded conversation is listed either way, its reply last.
    auto list = *store->list().conversations().value();
    // Looked up by the server's id, as the local id in this store is not that of the store that
    // made the turn.
    auto found = std::find_if(list.begin(), list.end(), [&](const Conversation& x) {
      return x.conversationID == (c.stopped ? stoppedID : finishedID);
    });
    ASSERT_NE(found, list.end());
    ASSERT_EQ(found->messages.size(), 2u);
    EXPECT_EQ(found->messages.back().isPartial, c.stopped);
  }
}

TEST_F(StoreEndToEndTest, AFailedLoadLeavesTheListAndReachesTheCaller) {
  start(2ms);
  auto store = makeStore();
  // A copy of the list itself, not of the pointer to it, so a change made by the load would show
  // in the comparison.
  const auto before = *store->list().conversations().value();
  auto loaded = run(store->loadConversation("no-such-conversation"));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(*store->list().conversations().value(), before);
  EXPECT_FALSE(store->tasks().reconnectConversation().value());
}

}  // namespace
}  // namespace zorb::chat
