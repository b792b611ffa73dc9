/*
 * Runs real calls through a gRPC client against an in-process test server to check when
 * interceptors are called, in what order, and what their changes do to a call. Recorder passes
 * events on and logs them, while ReplyChanger and Gatekeeper alter, refuse or swallow them. Each
 * hook takes its event by value and hands it to `next`, so a call moves on only when `next` is
 * called. The fixture holds the server and the log; tests build clients from interceptor
 * factories, wait for the answer, and then compare the log's first events.
 */
#include "platform/rpc/interceptor.h"

#include <gtest/gtest.h>

#include <google/protobuf/wrappers.pb.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "generic_test_server.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "rpc_test_util.h"

namespace zorb::rpc {
namespace {

using testing::GenericTestServer;
using testing::StreamCollector;
using testing::UnaryWaiter;

// Events seen by interceptors, written from the client's threads.
struct EventLog {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
  }
  // The first `n` events (fewer when fewer arrived).
  std::vector<std::string> first(std::size_t n) {
    std::lock_guard lock(mutex);
    // Capping the count at the vector's size keeps the end iterator in range: asking for 8 with 5
    // events logged copies 5, and the caller's comparison then fails on the shorter list.
    return std::vector<std::string>(events.begin(), events.begin() + std::min(n, events.size()));
  }
};

// Records every event it sees as "<name>:<event>" in a shared log.
class Recorder : public Interceptor {
 public:
  Recorder(std::string name, std::shared_ptr<EventLog> log, bool unary = true,
           bool streams = true)
      : name_(std::move(name)), log_(std::move(log)), unary_(unary), streams_(streams) {}

  // These two answers decide which kind of call the recorder takes part in. The tests switch one
  // off and expect no event at all under that name.
  bool interceptsStreams() const override { return streams_; }
  bool interceptsUnary() const override { return unary_; }

  void unaryRequest(OutgoingRequest r, Next<RequestOutcome> next) override {
    add("request " + r.url);
    // The test server sends request headers back with an `echo-` prefix, so this one shows up in
    // the reply as `echo-x-a` for a recorder named "a".
    r.headers["x-" + name_] = {"on"};
    next(std::move(r));
  }
  void unaryRawRequest(OutgoingRequest r, Next<OutgoingRequest> next) override {
    // Logs the size only, since the raw body is already framed: gRPC puts 5 bytes in front of each
    // message, so "hi" counts as 7.
    add("rawRequest " + std::to_string(r.body.size()));
    next(std::move(r));
  }
  void unaryRawResponse(RawUnaryResult r, Next<RawUnaryResult> next) override {
    add("rawResponse " + std::to_string(r.message().size()));
    next(std::move(r));
  }
  void unaryResponse(RawUnaryResult r, Next<RawUnaryResult> next) override {
    add("response");
    // Appending the name makes the order visible in the payload as well as in the log, because
    // each interceptor adds to what the one before it left.
    r.message() += name_;
    next(std::move(r));
  }
  void streamStart(OutgoingRequest r, Next<RequestOutcome> next) override {
    add("start");
    r.headers["x-" + name_] = {"on"};
    next(std::move(r));
  }
  void streamOutgoingMessage(std::string m, Next<std::string> next) override {
    add("message " + m);
    next(std::move(m));
  }
  void streamOutgoingRawFrame(std::string f, Next<std::string> next) override {
    add("frame " + std::to_string(f.size()));
    next(std::move(f));
  }
  void streamIncomingRawResult(RawStreamResult r, Next<RawStreamResult> next) override {
    // A stream result holds headers, a message or a completion, so the message is tested before
    // use. Headers and completions pass this raw stage unlogged.
    if (r.message()) add("rawIn " + std::to_string(r.message()->size()));
    next(std::move(r));
  }
  void streamIncomingResult(RawStreamResult r, Next<RawStreamResult> next) override {
    if (r.headers()) add("in headers");
    if (r.message()) add("in " + *r.message());
    if (r.completion()) add("in complete");
    next(std::move(r));
  }
  void responseMetrics(CallMetrics m, Next<CallMetrics> next) override {
    add("metrics " + std::string(codeName(m.code)));
    next(std::move(m));
  }

 private:
  void add(const std::string& e) { log_->add(name_ + ":" + e); }
  std::string name_;
  std::shared_ptr<EventLog> log_;
  bool unary_;
  bool streams_;
};

// Gives each test its own server and log. The log is shared through a shared_ptr, so a recorder
// still held by a client thread keeps it alive.
class InterceptorTest : public ::testing::Test {
 protected:
  GrpcClientConfig config(std::vector<InterceptorFactory> factories) {
    GrpcClientConfig c;
    c.host = server.address();
    c.port = server.port();
    c.interceptors = std::move(factories);
    return c;
  }
  GenericTestServer server;
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(InterceptorTest, UnaryEventsRunOutgoingInOrderAndIncomingInReverse) {
  // The third recorder declines unary calls: "s" must appear neither in the log nor at the end of
  // the reply.
  GrpcProtocolClient client(config({[&] { return std::make_shared<Recorder>("a", log); },
                                    [&] { return std::make_shared<Recorder>("b", log); },
                                    [&] { return std::make_shared<Recorder>("s", log, false); }}));
  UnaryWaiter w;
  client.unary("/test.T/Echo", Idempotency::IDEMPOTENCY_UNKNOWN, "hi", {}, w.completion());
  auto r = w.wait();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.message(), "hiba");  // b changes it first, then a
  EXPECT_EQ(r.headers.at("echo-x-a"), std::vector<std::string>{"on"});
  EXPECT_EQ(r.headers.at("echo-x-b"), std::vector<std::string>{"on"});
  const std::string url = server.address() + ":" + std::to_string(server.port()) + "/test.T/Echo";
  // Outgoing stages run a then b, incoming ones b then a, and each stage passes through both
  // recorders before the next begins. Only eight events are compared, so metrics logged after them
  // do not matter.
  EXPECT_EQ(log->first(8),
            (std::vector<std::string>{"a:request " + url, "b:request " + url, "a:rawRequest 7",
                                      "b:rawRequest 7", "b:rawResponse 7", "a:rawResponse 7",
                                      "b:response", "a:response"}));
}

// Sets a StringValue reply's value to "changed" by appending the field anew.
class ReplyChanger : public Interceptor {
 public:
  bool interceptsStreams() const override { return false; }
  void unaryResponse(RawUnaryResult r, Next<RawUnaryResult> next) override {
    // 0x0a is the tag of field 1 with a length, 0x07 the length of "changed". For a repeated
    // singular field the protobuf parser keeps the last value, so this one replaces "sent". The
    // literal is split because the "c" would otherwise be read as part of the hex escape.
    if (r.ok()) r.message() += std::string("\x0a\x07" "changed");
    next(std::move(r));
  }
};

TEST_F(InterceptorTest, TypedCallDecodesTheReplyAsTheInterceptorsLeftIt) {
  GrpcProtocolClient client(config({[] { return std::make_shared<ReplyChanger>(); }}));
  google::protobuf::StringValue request;
  request.set_value("sent");
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<UnaryResult<google::protobuf::StringValue>> got;
  unary<google::protobuf::StringValue>(client, "/test.T/Echo", Idempotency::IDEMPOTENCY_UNKNOWN, request, {},
                                       [&](UnaryResult<google::protobuf::StringValue> r) {
                                         std::lock_guard lock(mutex);
                                         got = std::move(r);
                                         cv.notify_all();
                                       });
  // The callback may run on a client thread, so `got` is read under the mutex; wait_for gives it
  // up while waiting and holds it again on return.
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, testing::kWaitLimit, [&] { return got.has_value(); }));
  ASSERT_TRUE(got->ok()) << got->error().description();
  EXPECT_EQ(got->message().value(), "changed");
}

TEST_F(InterceptorTest, StreamEventsSeeFramesMessagesAndOneCompletion) {
  GrpcProtocolClient client(config({[&] { return std::make_shared<Recorder>("z", log); },
                                    [&] { return std::make_shared<Recorder>("u", log, true, false); }}));
  StreamCollector s;
  auto stream = client.serverStream("/test.T/Count", {}, s.handler());
  ASSERT_FALSE(stream->send("2"));
  auto results = s.waitForCompletion();
  ASSERT_EQ(results.size(), 4u);
  // The request "2" is one byte, hence a frame of 6, and "m0" and "m1" arrive as 7 raw bytes each.
  // A message's raw event comes before its decoded one, and "u", which declines streams, logs
  // nothing.
  EXPECT_EQ(log->first(9),
            (std::vector<std::string>{"z:start", "z:message 2", "z:frame 6", "z:in headers",
                                      "z:rawIn 7", "z:in m0", "z:rawIn 7", "z:in m1",
                                      "z:in complete"}));
}

// Rejects every request with an error, or drops its continuations.
class Gatekeeper : public Interceptor {
 public:
  explicit Gatekeeper(bool drop) : drop_(drop) {}
  void unaryRequest(OutgoingRequest r, Next<RequestOutcome> next) override {
    // Returning without calling `next` destroys the only continuation this hook was given.
    if (drop_) return;
    (void)r;
    // The outcome passed on may be an error in place of a request, which ends the call with that
    // error.
    next(RpcError(Code::permissionDenied, "blocked"));
  }
  void streamIncomingResult(RawStreamResult r, Next<RawStreamResult> next) override {
    // Headers and completions still go through, so only the loss of a message can make the stream
    // fail.
    if (drop_ && r.message()) return;
    next(std::move(r));
  }

 private:
  bool drop_;
};

TEST_F(InterceptorTest, RejectedRequestIsNeverSentAndDroppedContinuationFailsTheCall) {
  GrpcProtocolClient rejecting(config({[] { return std::make_shared<Gatekeeper>(false); }}));
  UnaryWaiter w;
  rejecting.unary("/test.T/Echo", Idempotency::IDEMPOTENCY_UNKNOWN, "x", {}, w.completion());
  auto r = w.wait();
  EXPECT_EQ(r.code, Code::permissionDenied);
  EXPECT_EQ(server.finishedCalls.load(), 0);

  GrpcProtocolClient dropping(config({[] { return std::make_shared<Gatekeeper>(true); }}));
  UnaryWaiter w2;
  dropping.unary("/test.T/Echo", Idempotency::IDEMPOTENCY_UNKNOWN, "x", {}, w2.completion());
  // The caller must still get an answer, here an internal error, and not wait until the time limit
  // runs out.
  EXPECT_EQ(w2.wait().code, Code::internal);

  StreamCollector s;
  auto stream = dropping.serverStream("/test.T/Count", {}, s.handler());
  ASSERT_FALSE(stream->send("3"));
  auto results = s.waitForCompletion();
  ASSERT_EQ(results.size(), 2u);  // headers, then the failure; no messages
  EXPECT_EQ(results[1].completion()->code, Code::internal);
}

}  // namespace
}  // namespace zorb::rpc
