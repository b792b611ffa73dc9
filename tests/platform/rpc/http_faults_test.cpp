#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/rpc/grpc_protocol_client.h"
#include "rpc_test_util.h"
#include "scripted_http2_server.h"

namespace zorb::rpc {
namespace {

using testing::ScriptedHttp2Server;
using testing::StreamCollector;
using testing::UnaryWaiter;

class HttpFaultsTest : public ::testing::Test {
 protected:
  ScriptedHttp2Server server;
  GrpcProtocolClient client{GrpcClientConfig{.host = "http://127.0.0.1", .port = server.port()}};
};

TEST_F(HttpFaultsTest, HttpStatusWithoutGrpcStatusKeepsItsStatusText) {
  static const struct {
    const char* path;
    Code code;
    const char* status;
  } cases[] = {{"/fault.F/Http503", Code::unavailable, "503"},
               {"/fault.F/Http404", Code::unimplemented, "404"}};
  for (const auto& c : cases) {
    UnaryWaiter w;
    client.unary(c.path, Idempotency::IDEMPOTENCY_UNKNOWN, "x", {}, w.completion());
    auto r = w.wait();
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.code, c.code) << c.path;
    EXPECT_EQ(r.error().httpStatus, c.status) << c.path;
    // A server's answer is never "not connected".
    EXPECT_EQ(r.error().message->find("not connected"), std::string::npos);

    StreamCollector s;
    auto stream = client.serverStream(c.path, {}, s.handler());
    ASSERT_FALSE(stream->send("x"));
    auto results = s.waitForCompletion();
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results.back().completion());
    EXPECT_EQ(results.back().completion()->code, c.code);
    EXPECT_EQ(results.back().completion()->error->httpStatus, c.status);
  }
}

TEST_F(HttpFaultsTest, ConnectionLostMidStreamEndsItWithUnavailable) {
  for (const char* path : {"/fault.F/GoAway", "/fault.F/Drop"}) {
    SCOPED_TRACE(path);
    StreamCollector s;
    auto stream = client.serverStream(path, {}, s.handler());
    ASSERT_FALSE(stream->send("x"));
    auto results = s.waitForCompletion();
    ASSERT_GE(results.size(), 2u);
    EXPECT_TRUE(results[0].headers());
    // A message that came before the connection went may or may not be
    // handed on (gRPC drops what a GOAWAY disowns), but never a broken one.
    if (results.size() == 3) {
      EXPECT_EQ(*results[1].message(), "hi");
    }
    ASSERT_LE(results.size(), 3u);
    const StreamCompletion* done = results.back().completion();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, Code::unavailable);
    ASSERT_TRUE(done->error);
    EXPECT_EQ(done->error->message->find("not connected"), std::string::npos);
  }
}

TEST_F(HttpFaultsTest, CheckedReplyArrivesWhateverWayItsCallEnds) {
  // The relay passes a checked reply on with its trailers: one whose
  // trailers come late, or never because the connection goes, still reaches
  // the call as the server sent it.
  static const struct {
    const char* path;
    Code code;
  } cases[] = {{"/fault.F/LateEnd", Code::ok}, {"/fault.F/GoAway", Code::unavailable},
               {"/fault.F/Drop", Code::unavailable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::atomic<int> checks{0};
    UnaryWaiter w;
    client.unaryChecked(c.path, Idempotency::IDEMPOTENCY_UNKNOWN, "x", {},
                        [&](const std::string& reply) -> std::optional<RpcError> {
                          ++checks;
                          if (reply == "hi") return std::nullopt;
                          return RpcError(Code::internal, "unexpected reply " + reply);
                        },
                        w.completion());
    auto r = w.wait();
    EXPECT_EQ(r.code, c.code) << (r.ok() ? std::string() : r.error().description());
    if (c.code == Code::ok) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r.message(), "hi");
      EXPECT_EQ(checks.load(), 1);
    }
  }
}

TEST_F(HttpFaultsTest, AnnouncedMessageOverTheLimitFailsAtOnce) {
  // The server announces a message of 2 GiB and then sends nothing more: the
  // call must not wait for the rest (or for its deadline).
  StreamCollector s;
  auto stream = client.serverStream("/fault.F/HugePrefix", {}, s.handler());
  ASSERT_FALSE(stream->send("x"));
  auto results = s.waitForCompletion();
  ASSERT_FALSE(results.empty());
  const StreamCompletion* done = results.back().completion();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, Code::resourceExhausted);

  UnaryWaiter w;
  client.unary("/fault.F/HugePrefix", Idempotency::IDEMPOTENCY_UNKNOWN, "x", {}, w.completion());
  auto r = w.wait();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code, Code::resourceExhausted);

  // Both calls are cancelled at the server.
  const auto until = std::chrono::steady_clock::now() + testing::kWaitLimit;
  while (server.resets() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(server.resets(), 2);
}

TEST_F(HttpFaultsTest, FrameOverTheLargestFrameSizeFailsTheCallAtOnce) {
  // The server announces a data frame of 16 MiB - 1 bytes, over the largest
  // frame the channel takes, and sends only a few of them: a connection
  // error, which ends the call at once rather than at its deadline.
  const auto started = std::chrono::steady_clock::now();
  StreamCollector s;
  auto stream = client.serverStream("/fault.F/HugeFrame", {}, s.handler());
  ASSERT_FALSE(stream->send("x"));
  auto results = s.waitForCompletion();
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(results.empty());
  const StreamCompletion* done = results.back().completion();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, Code::internal);
  ASSERT_TRUE(done->error);
  EXPECT_NE(done->error->message->find("frame"), std::string::npos) << *done->error->message;
  EXPECT_LT(took, std::chrono::seconds(1));

  UnaryWaiter w;
  client.unary("/fault.F/HugeFrame", Idempotency::IDEMPOTENCY_UNKNOWN, "x", {}, w.completion());
  auto r = w.wait();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code, Code::internal);
  EXPECT_NE(r.error().message->find("over the largest frame size"), std::string::npos) << r.error().description();
}

}  // namespace
}  // namespace zorb::rpc
