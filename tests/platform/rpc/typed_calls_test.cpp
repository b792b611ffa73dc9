/*
 * Tests the typed call layer against ScriptedClient, an in-memory client that records requests and
 * plays back prepared answers, plus the code names and header normalisation. The callback tests
 * need no loop, as answers arrive inside the call itself. The coroutine tests step a MainLoop by
 * hand: runUntilIdle lets tasks run until they wait, the test then sends, cancels or destroys
 * something, and a further run shows the effect. The teardown test alone answers from a second
 * thread, after the loop is gone.
 */
#include "platform/rpc/typed_calls.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::rpc {
namespace {

using google::protobuf::StringValue;

// A protocol client whose answers the test scripts: every unary call gets
// `unaryAnswer`; a stream delivers `streamResults` when its request is sent.
class ScriptedClient : public ProtocolClient {
 public:
  RawUnaryResult unaryAnswer;
  std::vector<RawStreamResult> streamResults;
  std::string lastPath;
  std::string lastRequest;
  Headers lastHeaders;
  // Counts every cancel of a stream without merging repeats, so a test expecting 1 also rules out
  // a second cancel.
  int cancels = 0;

  // With `holdUnary`, calls stay unanswered until cancelled. With
  // `answerLater`, the test answers through `pendingAnswer`, as a transport
  // does, on a thread of its own; cancelling only counts in `unaryCancels`.
  bool holdUnary = false;
  // Checked before `holdUnary`, so it wins if both are set.
  bool answerLater = false;
  UnaryCompletion pendingAnswer;
  std::atomic<int> unaryCancels{0};

  Cancelable unary(std::string_view path, Idempotency, std::string requestBytes, Headers headers,
                   UnaryCompletion completion) override {
    lastPath = path;
    lastRequest = std::move(requestBytes);
    lastHeaders = std::move(headers);
    if (answerLater) {
      pendingAnswer = std::move(completion);
      return Cancelable([this] { ++unaryCancels; });
    }
    if (holdUnary) {
      // The returned handle keeps its own copy of the completion, and cancelling answers at once,
      // inside the cancel call, with code canceled.
      return Cancelable([completion] {
        completion(RawUnaryResult::failure(RpcError(Code::canceled, "cancelled")));
      });
    }
    // Answers before unary returns, so the code under test has to cope with a result that comes
    // before it holds the Cancelable.
    completion(unaryAnswer);
    return Cancelable();
  }

  class Stream : public RawServerStream {
   public:
    // Keeps a reference to the client, which must therefore outlive the streams it hands out.
    Stream(ScriptedClient& c, StreamHandler h) : client_(c), handler_(std::move(h)) {}
    std::optional<RpcError> send(std::string bytes) override {
      client_.lastRequest = std::move(bytes);
      // All results are delivered inside send, on the caller's thread, so a test can check them as
      // soon as send returns.
      for (auto& r : client_.streamResults) {
        // Looked at before each result, because the handler itself may cancel the stream while
        // this loop is running.
        if (cancelled_) break;
        handler_(r);
      }
      return std::nullopt;
    }
    void cancel() override {
      cancelled_ = true;
      ++client_.cancels;
    }

   private:
    ScriptedClient& client_;
    StreamHandler handler_;
    bool cancelled_ = false;
  };

  std::shared_ptr<RawServerStream> serverStream(std::string_view path, Headers headers,
                                                StreamHandler onResult) override {
    lastPath = path;
    lastHeaders = std::move(headers);
    return std::make_shared<Stream>(*this, std::move(onResult));
  }
};

std::string encoded(const std::string& text) {
  StringValue v;
  v.set_value(text);
  return v.SerializeAsString();
}

// A byte string that is not a valid StringValue: field 1 claims 10 bytes, has 1.
const std::string kTruncated("\x0a\x0a" "a", 3);

TEST(TypedCalls, UnaryEncodesRequestAndDecodesAnswer) {
  ScriptedClient client;
  client.unaryAnswer = RawUnaryResult::success(encoded("pong"), {{"x-a", {"1"}}});
  StringValue req;
  req.set_value("ping");
  std::optional<UnaryResult<StringValue>> got;
  unary<StringValue>(client, "/svc/M", Idempotency::IDEMPOTENCY_UNKNOWN, req,
                     {{"k", {"v1", "v2"}}}, [&](UnaryResult<StringValue> r) { got = std::move(r); });
  ASSERT_TRUE(got && got->ok());
  EXPECT_EQ(got->message().value(), "pong");
  EXPECT_EQ(got->headers.at("x-a"), std::vector<std::string>{"1"});
  // Compares the bytes with the message's own serialisation, which shows that the typed layer adds
  // no framing.
  EXPECT_EQ(client.lastRequest, req.SerializeAsString());
  EXPECT_EQ(client.lastHeaders.at("k"), (std::vector<std::string>{"v1", "v2"}));
}

TEST(TypedCalls, UndecodableUnaryAnswerIsInternalError) {
  ScriptedClient client;
  client.unaryAnswer = RawUnaryResult::success(kTruncated);
  std::optional<UnaryResult<StringValue>> got;
  unary<StringValue>(client, "/svc/M", Idempotency::IDEMPOTENCY_UNKNOWN, StringValue(), {},
                     [&](UnaryResult<StringValue> r) { got = std::move(r); });
  ASSERT_TRUE(got && !got->ok());
  EXPECT_EQ(got->code, Code::internal);
  // The error has to name the message type that could not be decoded, so that a failure can be
  // traced to its call.
  EXPECT_NE(got->error().message->find("google.protobuf.StringValue"), std::string::npos);
}

TEST(TypedCalls, FailedUnaryPassesErrorThrough) {
  ScriptedClient client;
  RpcError e(Code::unauthenticated, "expired");
  e.metadata["cf-ray"] = {"abc"};
  client.unaryAnswer = RawUnaryResult::failure(e);
  std::optional<UnaryResult<StringValue>> got;
  unary<StringValue>(client, "/svc/M", Idempotency::IDEMPOTENCY_UNKNOWN, StringValue(), {},
                     [&](UnaryResult<StringValue> r) { got = std::move(r); });
  ASSERT_TRUE(got && !got->ok());
  // Compares the whole error, so the metadata has to survive as well as the code and the text.
  EXPECT_EQ(got->error(), e);
  EXPECT_EQ(got->code, Code::unauthenticated);
}

TEST(TypedCalls, StreamDecodesInOrderAndUndecodableMessageEndsIt) {
  ScriptedClient client;
  client.streamResults = {RawStreamResult::ofHeaders({{"h", {"1"}}}),
                          RawStreamResult::ofMessage(encoded("a")),
                          RawStreamResult::ofMessage(kTruncated),
                          RawStreamResult::ofMessage(encoded("never")),
                          RawStreamResult::ofCompletion({})};
  std::vector<StreamResult<StringValue>> got;
  auto s = serverStream<StringValue, StringValue>(
      client, "/svc/S", {}, [&](StreamResult<StringValue> r) { got.push_back(std::move(r)); });
  EXPECT_FALSE(s.send(StringValue()));
  // Five results are scripted but three arrive: the headers, "a", and an internal error in place
  // of the broken message. "never" and the scripted completion must not follow, since a stream
  // completes only once.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].headers());
  EXPECT_EQ(got[1].message()->value(), "a");
  ASSERT_TRUE(got[2].completion());
  EXPECT_EQ(got[2].completion()->code, Code::internal);
  // The decoding failure cancels the raw stream while send is still delivering, which makes its
  // loop stop.
  EXPECT_EQ(client.cancels, 1);
}

class TypedTaskTest : public ::testing::Test {
 protected:
  runtime::VirtualClock clock;
  // Built on `clock`, which has to be declared first so that it exists before the loop and
  // outlives it.
  runtime::MainLoop loop{clock};
  ScriptedClient client;
};

TEST_F(TypedTaskTest, SequenceYieldsResultsThenEnds) {
  client.streamResults = {RawStreamResult::ofMessage(encoded("a")),
                          RawStreamResult::ofMessage(encoded("b")),
                          RawStreamResult::ofCompletion({})};
  auto seq = serverStreamSequence<StringValue, StringValue>(client, "/svc/S", {});
  std::vector<std::string> seen;
  auto reader = [&]() -> runtime::Task<void> {
    // The completion is an element of the sequence, and only the call to next after it gives an
    // empty result. That is why "done" and "end" are seen separately.
    while (auto r = co_await seq->next()) {
      if (auto* m = r->message()) seen.push_back(m->value());
      if (r->completion()) seen.push_back("done");
    }
    seen.push_back("end");
  };
  auto handle = runtime::spawn(loop, reader());
  // Starts the reader and leaves it waiting in next, so the results sent below reach a waiting
  // task.
  loop.runUntilIdle();
  EXPECT_TRUE(seen.empty());  // nothing sent yet
  // Puts all three results into the sequence in one go, but the reader handles them only when the
  // loop runs again.
  EXPECT_FALSE(seq->send(StringValue()));
  loop.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "done", "end"}));
  // A stream that completed by itself must not be cancelled afterwards.
  EXPECT_EQ(client.cancels, 0);
}

TEST_F(TypedTaskTest, CancellingTheReaderEndsTheSequenceAndCancelsTheStream) {
  // Nothing is scripted or sent, so the reader can leave next only through the cancellation.
  auto seq = serverStreamSequence<StringValue, StringValue>(client, "/svc/S", {});
  bool ended = false;
  auto reader = [&]() -> runtime::Task<void> {
    while (co_await seq->next()) {
    }
    ended = true;
  };
  auto handle = runtime::spawn(loop, reader());
  loop.runUntilIdle();
  handle.cancel();
  loop.runUntilIdle();
  // Cancelling makes next return an empty result instead of destroying the task, so the code after
  // the reader's loop still runs.
  EXPECT_TRUE(ended);
  EXPECT_EQ(client.cancels, 1);
}

TEST_F(TypedTaskTest, UnaryAsyncGivesResultAndCancellingTheTaskCancelsTheCall) {
  client.unaryAnswer = RawUnaryResult::success(encoded("x"));
  auto answered = runtime::spawn(loop, unaryAsync<StringValue>(client, "/svc/M",
                                                               Idempotency::IDEMPOTENCY_UNKNOWN,
                                                               StringValue(), {}));
  loop.runUntilIdle();
  ASSERT_TRUE(answered.isDone());
  EXPECT_EQ(answered.result().message().value(), "x");

  // Changes the client for the second call only; the first has already been answered.
  client.holdUnary = true;
  auto held = runtime::spawn(loop, unaryAsync<StringValue>(client, "/svc/M",
                                                           Idempotency::IDEMPOTENCY_UNKNOWN,
                                                           StringValue(), {}));
  loop.runUntilIdle();
  EXPECT_FALSE(held.isDone());
  held.cancel();
  loop.runUntilIdle();
  ASSERT_TRUE(held.isDone());
  // Cancelling the task cancels the call, whose canceled answer then becomes the task's result.
  // The task therefore finishes normally and its result can be read.
  EXPECT_EQ(held.result().code, Code::canceled);
}

TEST(TypedCallTeardownTest, AnAnswerArrivingAfterTheCallersLoopIsGoneIsDroppedAndTheCallCancelled) {
  ScriptedClient client;
  client.answerLater = true;
  runtime::VirtualClock clock;
  auto loop = std::make_unique<runtime::MainLoop>(clock);  // on the heap: a late use of it is caught
  std::optional<UnaryResult<StringValue>> got;
  bool freed = false;
  // Lives in the coroutine's frame, so its destructor shows when that frame is freed, even though
  // the coroutine never reaches its end.
  struct FlagOnFree {
    bool& freed;
    ~FlagOnFree() { freed = true; }
  };
  auto caller = [&]() -> runtime::Task<void> {
    FlagOnFree guard{freed};
    got = co_await unaryAsync<StringValue>(client, "/svc/M", Idempotency::IDEMPOTENCY_UNKNOWN, StringValue(), {});
  };
  auto handle = runtime::spawn(*loop, caller());
  loop->runUntilIdle();
  // Makes sure the call has reached the client and the task is waiting for the answer; otherwise
  // destroying the loop would test nothing.
  ASSERT_TRUE(client.pendingAnswer);
  // Destroys the loop under the waiting task. This has to free the task's frame and cancel the
  // call exactly once, with no further run of the loop.
  loop.reset();
  EXPECT_TRUE(freed);
  EXPECT_EQ(client.unaryCancels.load(), 1);
  // The transport answers the cancelled call from its own thread.
  std::thread([&] {
    // By now both the loop and the waiting frame are gone, so the completion must drop the answer
    // without touching either. The join ensures that this is over before the checks.
    client.pendingAnswer(RawUnaryResult::failure(RpcError(Code::canceled, "call cancelled")));
  }).join();
  EXPECT_FALSE(got);
  // The task was destroyed, not finished, and its handle has to stay usable and say so.
  EXPECT_FALSE(handle.isDone());
}

TEST(RpcTypes, CodeNamesAndHeaderNormalisation) {
  static const struct {
    int number;
    Code code;
    std::string_view name;
  } cases[] = {{0, Code::ok, "ok"},
               {3, Code::invalidArgument, "invalid_argument"},
               {14, Code::unavailable, "unavailable"},
               {16, Code::unauthenticated, "unauthenticated"},
               {17, Code::unknown, "unknown"},
               {-1, Code::unknown, "unknown"}};
  for (const auto& c : cases) {
    // Numbers just outside the known codes, 17 and -1, have to map to unknown, whose name is then
    // "unknown".
    EXPECT_EQ(codeFromNumber(c.number), c.code) << c.number;
    EXPECT_EQ(codeName(codeFromNumber(c.number)), c.name) << c.number;
  }
  static const struct {
    Headers in;
    Headers out;
  } headerCases[] = {
      {{{"User-Agent", {"a"}}, {"user-agent", {"b"}}, {"X-Id", {}}}, {{"user-agent", {"a", "b"}}, {"x-id", {}}}},
      // Names already in lower case keep their values and order.
      {{{"x-a", {"2", "1"}}, {"x-b", {"3"}}}, {{"x-a", {"2", "1"}}, {"x-b", {"3"}}}},
      // One name in upper case among lower-case ones is still joined with its twin.
      {{{"X-A", {"1"}}, {"x-a", {"2"}}, {"x-b", {"3"}}}, {{"x-a", {"1", "2"}}, {"x-b", {"3"}}}},
  };
  // Names that differ only in case become one entry with the values joined: "User-Agent" with "a"
  // and "user-agent" with "b" give "a", "b". A name without values is kept.
  for (const auto& c : headerCases) EXPECT_EQ(normalizedHeaders(c.in), c.out);
  Headers h = normalizedHeaders({{"X-Id", {}}});
  // The name is present but has no values, so there is no first one to point to and the result is
  // null.
  EXPECT_EQ(firstHeaderValue(h, "x-id"), nullptr);
}

}  // namespace
}  // namespace zorb::rpc
