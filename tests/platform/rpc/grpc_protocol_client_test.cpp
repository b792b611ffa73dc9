#include "platform/rpc/grpc_protocol_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <google/protobuf/wrappers.pb.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/rpc/typed_calls.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

#include "generic_test_server.h"
#include "rpc_test_util.h"

namespace zorb::rpc {
namespace {

using testing::GenericTestServer;
using testing::StreamCollector;
using testing::UnaryWaiter;

constexpr auto kUnknown = Idempotency::IDEMPOTENCY_UNKNOWN;

class GrpcProtocolClientTest : public ::testing::Test {
 protected:
  GrpcClientConfig config() {
    GrpcClientConfig c;
    c.host = server.address();
    c.port = server.port();
    c.userAgent = "ZorbApp/55 test";
    return c;
  }
  RawUnaryResult call(ProtocolClient& client, const std::string& path, std::string body,
                      Headers headers = {}) {
    UnaryWaiter w;
    client.unary(path, kUnknown, std::move(body), std::move(headers), w.completion());
    return w.wait();
  }

  GenericTestServer server;
};

TEST_F(GrpcProtocolClientTest, UnaryEchoesBodyAndHeadersWithLowerCaseNames) {
  GrpcProtocolClient client(config());
  auto r = call(client, "/test.T/Echo", std::string("a\0b", 3),
                {{"X-Custom", {"1", "2"}}, {"x-orda-request-id", {"ID"}}, {"User-Agent", {"Per-Call/1"}}});
  ASSERT_TRUE(r.ok()) << r.error().description();
  EXPECT_EQ(r.code, Code::ok);
  EXPECT_EQ(r.message(), std::string("a\0b", 3));
  EXPECT_EQ(r.headers.at("echo-x-custom"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(r.headers.at("echo-x-orda-request-id"), std::vector<std::string>{"ID"});
  ASSERT_TRUE(r.headers.count("echo-user-agent"));
  EXPECT_TRUE(r.headers.at("echo-user-agent")[0].starts_with("ZorbApp/55 test"));
  EXPECT_EQ(r.trailers.at("t-echo"), std::vector<std::string>{"done"});
}

TEST_F(GrpcProtocolClientTest, GzipResponseIsDecoded) {
  GrpcProtocolClient client(config());
  const std::string body(10000, 'z');
  auto r = call(client, "/test.T/Gzip", body);
  ASSERT_TRUE(r.ok()) << r.error().description();
  EXPECT_EQ(r.message(), body);
}

TEST_F(GrpcProtocolClientTest, StatusBecomesErrorWithMessageDetailsAndMetadata) {
  GrpcProtocolClient client(config());
  static const struct {
    int number;
    Code code;
  } cases[] = {{3, Code::invalidArgument}, {5, Code::notFound}, {14, Code::unavailable},
               {16, Code::unauthenticated}};
  for (const auto& c : cases) {
    auto r = call(client, "/test.T/Fail", std::to_string(c.number) + ":boom [WKE=x]");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code, c.code);
    const RpcError& e = r.error();
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, "boom [WKE=x]");  // a server's unavailable is not "not connected"
    ASSERT_EQ(e.details.size(), 1u);
    EXPECT_EQ(e.details[0], (ErrorDetail{"type.test/Detail", "xyz"}));
    EXPECT_EQ(e.metadata.at("cf-ray"), std::vector<std::string>{"abc"});
    EXPECT_FALSE(e.httpStatus);
  }
  auto missing = call(client, "/test.T/Nope", "");
  EXPECT_EQ(missing.code, Code::unimplemented);
}

// A loopback port held bound but not listening: connections to it are
// refused, and no other program (a test server running beside this one) can
// take it while it is held, as it could a port that was closed.
class RefusingPort {
 public:
  RefusingPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port_ = 0;
};

TEST_F(GrpcProtocolClientTest, RefusedConnectionIsUnavailableNotConnected) {
  RefusingPort refusing;
  GrpcClientConfig c = config();
  c.port = refusing.port();
  GrpcProtocolClient client(c);
  auto r = call(client, "/test.T/Echo", "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code, Code::unavailable);
  EXPECT_NE(r.error().message->find("not connected"), std::string::npos) << *r.error().message;

  StreamCollector s;
  auto stream = client.serverStream("/test.T/Count", {}, s.handler());
  EXPECT_FALSE(stream->send("3"));
  auto results = s.waitForCompletion();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].completion()->code, Code::unavailable);
  EXPECT_NE(results[0].completion()->error->message->find("not connected"), std::string::npos);
}

TEST_F(GrpcProtocolClientTest, DeadlineEndsStalledCalls) {
  GrpcClientConfig c = config();
  c.requestTimeout = std::chrono::milliseconds(200);
  GrpcProtocolClient client(c);
  EXPECT_EQ(call(client, "/test.T/Stall", "").code, Code::deadlineExceeded);

  StreamCollector s;
  auto stream = client.serverStream("/test.T/Stall", {}, s.handler());
  ASSERT_FALSE(stream->send(""));
  auto results = s.waitForCompletion();
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back().completion()->code, Code::deadlineExceeded);
}

TEST_F(GrpcProtocolClientTest, OversizedMessageIsResourceExhausted) {
  GrpcProtocolClient client(config());
  EXPECT_EQ(call(client, "/test.T/Big", "").code, Code::resourceExhausted);
  GrpcClientConfig bigger = config();
  bigger.maxReceiveMessageSize = 8 * 1024 * 1024;
  GrpcProtocolClient roomy(bigger);
  auto r = call(roomy, "/test.T/Big", "");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.message().size(), 5u * 1024 * 1024);
}

TEST_F(GrpcProtocolClientTest, HeaderThatCannotBeSentFailsTheCall) {
  GrpcProtocolClient client(config());
  static const Headers cases[] = {{{"bad name", {"v"}}}, {{"x-line", {"a\r\nb"}}}, {{"", {"v"}}}};
  for (const auto& h : cases) {
    EXPECT_EQ(call(client, "/test.T/Echo", "x", h).code, Code::invalidArgument);
    StreamCollector s;
    auto stream = client.serverStream("/test.T/Count", h, s.handler());
    ASSERT_FALSE(stream->send("1"));
    auto results = s.waitForCompletion();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].completion()->code, Code::invalidArgument);
  }
  // Binary headers carry any bytes.
  auto r = call(client, "/test.T/Echo", "x", {{"x-data-bin", {std::string("\0\n\xff", 3)}}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.headers.at("echo-x-data-bin")[0], std::string("\0\n\xff", 3));
}

TEST_F(GrpcProtocolClientTest, StreamDeliversHeadersMessagesThenCompletionInOrder) {
  GrpcProtocolClient client(config());
  StreamCollector s;
  auto stream = client.serverStream("/test.T/Count", {{"X-Id", {"7"}}}, s.handler());
  ASSERT_FALSE(stream->send("50"));
  auto results = s.waitForCompletion();
  ASSERT_EQ(results.size(), 52u);
  ASSERT_TRUE(results.front().headers());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(*results[i + 1].message(), "m" + std::to_string(i));
  const StreamCompletion* done = results.back().completion();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, Code::ok);
  EXPECT_FALSE(done->error);
  EXPECT_EQ(done->trailers.at("t-count"), std::vector<std::string>{"50"});
  // The request goes once.
  auto again = stream->send("1");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code, Code::failedPrecondition);
}

TEST_F(GrpcProtocolClientTest, StreamErrorArrivesAsCompletion) {
  GrpcProtocolClient client(config());
  StreamCollector s;
  auto stream = client.serverStream("/test.T/Fail", {}, s.handler());
  ASSERT_FALSE(stream->send("7:denied"));
  auto results = s.waitForCompletion();
  const StreamCompletion* done = results.back().completion();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, Code::permissionDenied);
  ASSERT_TRUE(done->error);
  EXPECT_EQ(done->error->message, "denied");
  EXPECT_EQ(done->trailers.at("cf-ray"), std::vector<std::string>{"abc"});
}

TEST_F(GrpcProtocolClientTest, CancellingAStreamStopsResultsAndCancelsTheCall) {
  GrpcProtocolClient client(config());
  StreamCollector s;
  auto stream = client.serverStream("/test.T/Stall", {}, s.handler());
  ASSERT_FALSE(stream->send(""));
  s.waitFor(1);  // the response headers arrive once the server has the call
  stream->cancel();
  stream->cancel();
  // The server learns of the cancellation; the caller gets nothing further.
  for (int i = 0; i < 1000 && server.cancelledCalls.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server.cancelledCalls.load(), 1);
  for (const auto& r : s.snapshot()) EXPECT_FALSE(r.completion());
  auto late = stream->send("");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->code, Code::canceled);
}

TEST_F(GrpcProtocolClientTest, DroppingTheStreamHandleCancelsIt) {
  GrpcProtocolClient client(config());
  StreamCollector s;
  {
    auto stream = client.serverStream("/test.T/Stall", {}, s.handler());
    ASSERT_FALSE(stream->send(""));
    s.waitFor(1);
  }
  for (int i = 0; i < 1000 && server.cancelledCalls.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server.cancelledCalls.load(), 1);
}

TEST_F(GrpcProtocolClientTest, CancelledUnaryCompletesOnceWithCanceled) {
  GrpcProtocolClient client(config());
  UnaryWaiter w;
  Cancelable c = client.unary("/test.T/Stall", kUnknown, "", {}, w.completion());
  c.cancel();
  c.cancel();
  EXPECT_EQ(w.wait().code, Code::canceled);
  EXPECT_EQ(w.calls(), 1);
}

TEST_F(GrpcProtocolClientTest, UnusableUnaryReplyFailsAtOnceAndCancelsTheCall) {
  // Neither server ends the call by itself within the test's wait: Hold keeps
  // it open after its one message, and a second message that is never read
  // keeps gRPC from delivering Count's status.
  const std::string truncated("\x0a\x0a" "a", 3);  // field 1 claims 10 bytes, has 1
  static const struct {
    const char* path;
    const char* body;
    const char* error;
    bool held;  // the server is still in the call, so the cancel reaches it
  } cases[] = {
      {"/test.T/Hold", "", "google.protobuf.StringValue", true},
      // Count's messages are no StringValue: this call goes without a check.
      {"/test.T/Count", "2", "more than one message", false},
  };
  GrpcProtocolClient client(config());
  int cancelled = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string body = *c.body ? std::string(c.body) : truncated;
    std::optional<UnaryResult<google::protobuf::StringValue>> got;
    std::mutex mutex;
    std::condition_variable cv;
    client.unaryChecked(c.path, kUnknown, std::move(body), {},
                        c.held ? &checkDecodes<google::protobuf::StringValue>
                               : ProtocolClient::ReplyCheck(),
                        [&](RawUnaryResult raw) {
                          auto typed = decodeUnaryResult<google::protobuf::StringValue>(
                              std::move(raw));
                          std::lock_guard lock(mutex);
                          got = std::move(typed);
                          cv.notify_all();
                        });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, testing::kWaitLimit, [&] { return got.has_value(); }));
    EXPECT_EQ(got->code, Code::internal);
    ASSERT_FALSE(got->ok());
    EXPECT_NE(got->error().message->find(c.error), std::string::npos) << *got->error().message;
    if (!c.held) continue;
    ++cancelled;
    for (int i = 0; i < 1000 && server.cancelledCalls.load() < cancelled; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.cancelledCalls.load(), cancelled);
  }
}

// A request of any bytes, for replies that do not decode.
struct RawRequest {
  std::string bytes;
  bool SerializeToString(std::string* out) const {
    *out = bytes;
    return true;
  }
};

TEST_F(GrpcProtocolClientTest, TypedCallsInFlightTogetherEachGetTheirOwnReplyChecked) {
  // Every third reply does not decode; some replies come compressed (the
  // relay leaves those to their calls), some span many frames, some are
  // empty messages.
  const std::string truncated("\x0a\x0a" "a", 3);
  constexpr int kCalls = 24;
  GrpcProtocolClient client(config());
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::optional<UnaryResult<google::protobuf::StringValue>>> got(kCalls);
  std::vector<std::string> sent(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    google::protobuf::StringValue value;
    value.set_value(i % 4 == 2   ? std::string(300000, 'v')
                    : i % 4 == 3 ? std::string()
                                 : "reply " + std::to_string(i));
    sent[i] = value.value();
    const bool usable = i % 3 != 0;
    unary<google::protobuf::StringValue>(
        client, i % 4 == 1 ? "/test.T/Gzip" : "/test.T/Echo", kUnknown,
        RawRequest{usable ? value.SerializeAsString() : truncated}, {{"x-call", {std::to_string(i)}}},
        [&, i](UnaryResult<google::protobuf::StringValue> r) {
          std::lock_guard lock(mutex);
          got[i] = std::move(r);
          cv.notify_all();
        });
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, testing::kWaitLimit, [&] {
      return std::all_of(got.begin(), got.end(), [](const auto& r) { return r.has_value(); });
    }));
  }
  for (int i = 0; i < kCalls; ++i) {
    SCOPED_TRACE(i);
    const auto& r = *got[i];
    if (i % 3 == 0) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.code, Code::internal);
      EXPECT_NE(r.error().message->find("google.protobuf.StringValue"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error().description();
    EXPECT_EQ(r.message().value(), sent[i]);
    EXPECT_EQ(r.headers.at("echo-x-call"), std::vector<std::string>{std::to_string(i)});
    // The header naming the call to the relay does not reach the server.
    for (const auto& [name, values] : r.headers) EXPECT_FALSE(name.starts_with("echo-zorb-relay")) << name;
  }
}

TEST_F(GrpcProtocolClientTest, CallsStartedOnManyThreadsAndFromAReplysCheckEachGetTheirReply) {
  // Each call passes its request on towards the server from the thread that
  // starts it while the relay's thread serves the same connection; a call
  // started from a check starts on the relay's thread, inside its serving.
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 16;
  GrpcProtocolClient client(config());
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::optional<RawUnaryResult>> got(kThreads * kCallsEach);
  std::optional<RawUnaryResult> nested;
  auto record = [&](std::optional<RawUnaryResult>& slot) {
    return [&](RawUnaryResult r) {
      std::lock_guard lock(mutex);
      slot = std::move(r);
      cv.notify_all();
    };
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCallsEach; ++i) {
        const int n = t * kCallsEach + i;
        ProtocolClient::ReplyCheck check;
        if (n == 0) {
          check = [&](const std::string&) -> std::optional<RpcError> {
            client.unary("/test.T/Echo", kUnknown, "nested", {}, record(nested));
            return std::nullopt;
          };
        }
        client.unaryChecked("/test.T/Echo", kUnknown, "call " + std::to_string(n), {}, std::move(check),
                            record(got[n]));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, testing::kWaitLimit, [&] {
    return nested && std::all_of(got.begin(), got.end(), [](const auto& r) { return r.has_value(); });
  }));
  for (std::size_t n = 0; n < got.size(); ++n) {
    ASSERT_TRUE(got[n]->ok()) << n << ": " << got[n]->error().description();
    EXPECT_EQ(got[n]->message(), "call " + std::to_string(n));
  }
  ASSERT_TRUE(nested->ok()) << nested->error().description();
  EXPECT_EQ(nested->message(), "nested");
}

TEST_F(GrpcProtocolClientTest, CallsInFlightOutliveTheClient) {
  UnaryWaiter w;
  {
    GrpcProtocolClient client(config());
    client.unary("/test.T/Echo", kUnknown, "late", {}, w.completion());
  }
  auto r = w.wait();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.message(), "late");
}

TEST_F(GrpcProtocolClientTest, AwaitedCallResumesOnTheTasksLoop) {
  GrpcProtocolClient client(config());
  runtime::MainLoop loop;
  google::protobuf::StringValue request;
  request.set_value("on the loop");
  bool resumedOnLoop = false;
  std::string answer;
  auto task = [&]() -> runtime::Task<void> {
    auto r = co_await unaryAsync<google::protobuf::StringValue>(client, "/test.T/Echo", kUnknown,
                                                                request, {});
    resumedOnLoop = loop.isCurrent();
    if (r.ok()) answer = r.message().value();
    loop.stop();
  };
  auto handle = runtime::spawn(loop, task());
  auto guard = loop.scheduleTimer(testing::kWaitLimit, false, [&] { loop.stop(); });
  loop.run();
  EXPECT_TRUE(resumedOnLoop);
  EXPECT_EQ(answer, "on the loop");
}

TEST(GrpcClientConfig, PortAndHostRules) {
  static const struct {
    std::string_view text;
    int port;
  } ports[] = {{"443", 443}, {"8080", 8080}, {"", 443}, {"abc", 443},
               {"80x", 443}, {"-1", 443},    {"99999", 443}, {" 80", 443}};
  for (const auto& p : ports) EXPECT_EQ(portFromText(p.text), p.port) << p.text;

  static const struct {
    std::string_view host;
    bool tls;
    std::string_view name;
  } hosts[] = {{"https://api.example.com/", true, "api.example.com"},
               {"http://127.0.0.1", false, "127.0.0.1"},
               {"api.example.com", true, "api.example.com"}};
  for (const auto& h : hosts) {
    HostAddress a = parseHost(h.host);
    EXPECT_EQ(a.tls, h.tls) << h.host;
    EXPECT_EQ(a.name, h.name) << h.host;
  }
}

}  // namespace
}  // namespace zorb::rpc
