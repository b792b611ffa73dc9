/*
 * Runs the interceptors by hand, without a connection, and checks both what they log and what they
 * pass on. Log collects the lines through a sink handed to each interceptor, and pass() catches
 * the value given to the next handler. The stream interceptor logs completions only, and the
 * header loggers hide credentials in the log but leave the request itself as it was.
 */
#include <gtest/gtest.h>

#include "api/backend/header_lines.h"
#include "api/backend/stream_header_logging_interceptor.h"
#include "api/backend/unary_header_logging_interceptor.h"
#include "api/backend/zorb_stream_interceptor.h"

namespace zorb::backend {
namespace {

struct Log {
  std::vector<std::pair<std::string, foundation::LogLevel>> lines;
  // The sink holds a pointer to this Log, so the Log must outlive every interceptor that was given
  // it. Each line is copied into a string, since a view need not outlast the call.
  LogLine sink() {
    return [this](std::string_view l, foundation::LogLevel level) { lines.emplace_back(std::string(l), level); };
  }
};

// Returns what the handler passed on, or nothing if it never called the next step. The callback
// writes to a local variable by reference, so the handler has to call it before returning and must
// not keep it for later.
template <class T>
std::optional<T> pass(auto handler, T value) {
  std::optional<T> out;
  handler(std::move(value), rpc::Next<T>([&](T v) { out = std::move(v); }, nullptr));
  return out;
}

TEST(ZorbStreamInterceptorTest, LogsOnlyTheCompletionAndPassesEverythingOn) {
  Log log;
  const auto when = std::chrono::system_clock::from_time_t(1738332309);  // 2025-01-31 14:05:09 UTC
  // The clock is passed in, so the time in the logged line is known beforehand.
  ZorbStreamInterceptor interceptor(log.sink(), [when] { return when; });
  EXPECT_FALSE(interceptor.interceptsUnary());
  auto handler = [&](rpc::RawStreamResult r, rpc::Next<rpc::RawStreamResult> n) {
    interceptor.streamIncomingResult(std::move(r), std::move(n));
  };

  EXPECT_TRUE(pass(handler, rpc::RawStreamResult::ofHeaders({{"a", {"1"}}})));
  EXPECT_TRUE(pass(handler, rpc::RawStreamResult::ofMessage("bytes")));
  EXPECT_TRUE(log.lines.empty());

  // The completion carries a failure, yet the line says "Complete!" at the success level: it marks
  // the end of the stream, and the code travels on unchanged to the next handler.
  rpc::StreamCompletion failed{rpc::Code::internal, rpc::RpcError(rpc::Code::internal, "x"), {}};
  auto out = pass(handler, rpc::RawStreamResult::ofCompletion(failed));
  ASSERT_TRUE(out && out->completion());
  EXPECT_EQ(out->completion()->code, rpc::Code::internal);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, "--- stream result: Complete! 2025-01-31 14:05:09 +0000");
  EXPECT_EQ(log.lines[0].second, foundation::LogLevel::success);
}

TEST(HeaderLoggingInterceptorTest, WritesHeaderLinesWithCookiesRedacted) {
  // Names are matched without regard to case but printed as they came. Capital letters sort before
  // small ones, so "Cookie" precedes "accept", and several values of one header are joined with a
  // comma.
  EXPECT_EQ(headerLines({{"accept", {"a", "b"}}, {"set-cookie", {"s=1"}}, {"Cookie", {"c=2"}}}),
            "  Cookie: <redacted>\n  accept: a, b\n  set-cookie: <redacted>\n");
  // The anonymous session's signature and any authorization are credentials
  // too; the user id and the challenge alone are not.
  EXPECT_EQ(headerLines({{"x-anonuserid", {"u1"}}, {"x-challenge", {"c1"}}, {"X-Signature", {"sig"}},
                         {"authorization", {"Bearer t"}}}),
            "  X-Signature: <redacted>\n  authorization: <redacted>\n  x-anonuserid: u1\n  x-challenge: c1\n");

  Log log;
  StreamHeaderLoggingInterceptor streams(log.sink());
  EXPECT_FALSE(streams.interceptsUnary());
  std::optional<rpc::RequestOutcome> started;
  streams.streamStart(rpc::OutgoingRequest{"https://h/p", {}, ""},
                      rpc::Next<rpc::RequestOutcome>([&](rpc::RequestOutcome o) { started = std::move(o); }, nullptr));
  EXPECT_TRUE(started);
  ASSERT_EQ(log.lines.size(), 1u);
  // The start of a stream writes only this fixed text, without the URL.
  EXPECT_EQ(log.lines[0].first, "Server Stream Start:\n------------------------");

  UnaryHeaderLoggingInterceptor unary(log.sink());
  EXPECT_FALSE(unary.interceptsStreams());
  std::optional<rpc::RequestOutcome> sent;
  unary.unaryRequest(rpc::OutgoingRequest{"https://h/p", {{"cookie", {"session=abc"}}}, "body"},
                     rpc::Next<rpc::RequestOutcome>([&](rpc::RequestOutcome o) { sent = std::move(o); }, nullptr));
  ASSERT_TRUE(sent);
  // The request itself still carries the cookie; only the log hides it.
  EXPECT_EQ(std::get<rpc::OutgoingRequest>(*sent).headers.at("cookie").front(), "session=abc");
  // The log is shared with the stream interceptor above, whose line comes first, so the last line
  // is the one to look at.
  EXPECT_EQ(log.lines.back().first,
            "Outgoing Request:\nURL: https://h/p\nHeaders:\n  cookie: <redacted>\n------------------------");
}

}  // namespace
}  // namespace zorb::backend
