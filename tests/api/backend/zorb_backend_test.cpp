/*
 * Tests the backend object itself: its session headers and port, the tracking of calls by events,
 * and the sorting of failures into client and server ones. Most tests talk to the fixture's
 * server, which echoes headers back or fails on request when a fault header is set. They then
 * compare what the caller received with what the recording context noted, since both must tell the
 * same story. The sign-in status tests add a local port that refuses connections, to show how an
 * unreachable server differs from a refused session.
 */
#include "api/backend/zorb_backend.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "echo/echo.pb.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/uuid.h"
#include "tools/devbackend/anon_key.h"

namespace zorb::backend {
namespace {

using foundation::Json;
using testing::RecordingContext;

using ZorbBackendTest = testing::BackendFixture;
using testing::run;
using testing::AnonKey;

TEST_F(ZorbBackendTest, SessionHeaderRules) {
  auto backend = makeBackend();
  EXPECT_EQ(backend->headers(),
            (rpc::Headers{{"User-Agent", {kUserAgent}}, {"ios-app-version", {"1.2.3"}}}));
  EXPECT_TRUE(context_->hasLine("version: 1.2.3"));

  // When a name is given twice the later value replaces the earlier one, so "x-a" ends as the
  // single value "b".
  backend->setHeaders({{"x-a", "a"}, {"x-a", "b"}, {"x-b", "1"}});
  EXPECT_EQ(backend->headers().at("x-a"), std::vector<std::string>{"b"});
  // Removal goes by name alone: the value is ignored, an absent name does no harm, and even the
  // built-in User-Agent can be taken out.
  backend->removeHeaders({{"x-b", "ignored"}, {"absent", ""}, {"User-Agent", ""}});
  EXPECT_EQ(backend->headers(), (rpc::Headers{{"ios-app-version", {"1.2.3"}}, {"x-a", {"b"}}}));

  auto first = backend->headersWithRequestID();
  auto second = backend->headersWithRequestID();
  ASSERT_EQ(first.at(kRequestIdHeader).size(), 1u);
  const std::string id = first.at(kRequestIdHeader).front();
  // A UUID in text form has 32 hex digits and 4 dashes, 36 characters in all.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_TRUE(foundation::Uuid::parse(id));
  EXPECT_EQ(id, foundation::Uuid::parse(id)->uuidString());  // upper case
  EXPECT_NE(id, second.at(kRequestIdHeader).front());
  // The id belongs to one set of call headers. Were it kept in the session headers, later calls
  // could share it and their events could not be told apart.
  EXPECT_FALSE(backend->headers().contains(kRequestIdHeader));

  // Without a version the header is left out altogether, not sent empty.
  auto noVersion = makeBackend(std::nullopt);
  EXPECT_EQ(noVersion->headers(), (rpc::Headers{{"User-Agent", {kUserAgent}}}));
}

TEST(ZorbBackendConfigTest, PortTextAndFlatHeaders) {
  static const struct {
    const char* text;
    int port;
  } cases[] = {{"443", 443}, {"8080", 8080}, {"abc", 443}, {"", 443}};
  // Text that is not a number falls back to port 443, so "abc" gives 443 while "8080" is taken as
  // it stands.
  auto ctx = std::make_shared<RecordingContext>();
  for (const auto& c : cases) {
    ZorbBackend b({.host = "https://example.invalid", .portText = c.text}, ctx);
    EXPECT_EQ(b.port(), c.port) << c.text;
  }
  ZorbBackend b({.host = "https://example.invalid", .portText = "443"}, ctx);
  b.setHeaders({{"x-a", "1"}});
  auto flat = b.flatHeaders();
  EXPECT_EQ(flat.at("User-Agent"), kUserAgent);
  EXPECT_EQ(flat.at("x-a"), "1");
}

TEST_F(ZorbBackendTest, EveryCallSendsTheSessionHeadersWithTheRequestIdOfItsStartEvent) {
  auto backend = makeBackend();
  backend->setHeaders({{"x-session", "s1"}});
  rpc::Headers echoed;
  echo::EchoRequest request;
  request.set_message("hi");
  auto outcome = run(backend->channel().tracked<std::string>("echo", [&](const rpc::Headers& h) {
    // The inner lambda is a coroutine and captures nothing: its closure is a temporary, gone after
    // this call, whereas parameters are kept in the coroutine's frame. The pointer to echoed stays
    // good because run waits for the result.
    return [](rpc::UnaryTask<echo::EchoResponse> t, rpc::Headers* out) -> runtime::Task<CallOutcome<std::string>> {
      auto r = co_await std::move(t);
      if (!r.ok()) co_return CallOutcome<std::string>(BackendError(r.error()));
      *out = r.headers;
      co_return CallOutcome<std::string>(std::in_place, r.message().message());
    }(rpc::unaryAsync<echo::EchoResponse>(*backend->channel().protocolClient(), "/echo.Echo/Echo",
                                          rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, h),
      &echoed);
  }));
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value(), "hi");
  auto start = context_->event("echo_start");
  ASSERT_TRUE(start);
  ASSERT_TRUE(echoed.contains("echo-x-orda-request-id"));
  // The server returns request headers with an "echo-" prefix, so this compares the id recorded at
  // the start with the one that really travelled.
  EXPECT_EQ(start->properties["x-orda-request-id"], echoed.at("echo-x-orda-request-id").front());
  EXPECT_EQ(echoed.at("echo-x-session"), std::vector<std::string>{"s1"});
  EXPECT_EQ(echoed.at("echo-ios-app-version"), std::vector<std::string>{"1.2.3"});
  EXPECT_FALSE(context_->event("echo_error"));
}

TEST_F(ZorbBackendTest, AnonymousSignInThenTheAuthStatusIsAccepted) {
  auto backend = makeBackend();
  signIn(*backend);
  EXPECT_TRUE(context_->event("create_anon_user_start"));
  EXPECT_TRUE(context_->event("create_anon_user_challenge_start"));
  // The same backend is asked again, so acceptance shows that it kept the credentials from signing
  // in.
  AuthStatus status = run(backend->signIn().getAuthStatus());
  EXPECT_EQ(status.kind, AuthStatus::Kind::accepted);
}

TEST_F(ZorbBackendTest, AuthStatusOfFailures) {
  // Without credentials the server refuses the session: rejected, with the records.
  auto backend = makeBackend();
  AuthStatus rejected = run(backend->signIn().getAuthStatus());
  EXPECT_EQ(rejected.kind, AuthStatus::Kind::rejected);
  ASSERT_TRUE(rejected.error);
  EXPECT_TRUE(std::holds_alternative<rpc::RpcError>(*rejected.error));
  EXPECT_TRUE(context_->event("get_auth_status_error"));
  EXPECT_TRUE(context_->event("auth_error"));
  EXPECT_TRUE(context_->hasLine("Check auth status: "));

  // The transport reports even an unreachable server as an RPC error
  // (unavailable, "not connected"), so the session is kept, not signed out.
  // A port held bound but not listening refuses connections, and no other
  // process can take it meanwhile.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, which lets the system choose a free one; getsockname then reads
  // back which it was.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  auto offline = std::make_shared<ZorbBackend>(
      ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(port)}, context_);
  // The socket is closed only after this has returned, so the port goes on refusing connections
  // for the whole call.
  AuthStatus status = run(offline->signIn().getAuthStatus());
  EXPECT_EQ(status.kind, AuthStatus::Kind::recoverable);
  EXPECT_EQ(status.recoverable, RecoverableAuthState::disconnected);
  ::close(fd);
  // This failure arose on the client's side, hence the "_client_error" suffix, where the refused
  // session above was recorded as plain "_error".
  auto e = context_->event("get_auth_status_client_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties["isClientError"], true);
}

TEST_F(ZorbBackendTest, ServerFaultsAreReportedWithTheirMappedProperties) {
  auto backend = makeBackend();
  // The fault text gives the kind, the status code, the message, and after the "@" how many
  // messages come first. Set as a session header, it goes out with the sign-in call below.
  backend->setHeaders({{"x-devbackend-fault", "status:7:nope [WKE=abc]@0"}});
  AnonKey key;
  auto outcome = run(backend->signIn().createAnonUser(key.publicKey()));
  ASSERT_FALSE(outcome.ok());
  const auto& error = std::get<rpc::RpcError>(outcome.error());
  EXPECT_EQ(error.code, rpc::Code::permissionDenied);
  auto e = context_->event("create_anon_user_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties["errorWKE"], "abc");
  EXPECT_EQ(e->properties["errorType"], "permission_denied");
  // The bracketed WKE mark is cut out and reported as a property of its own. The space before it
  // stays, so the message ends in a blank.
  EXPECT_EQ(e->properties["errorMessage"], "nope ");
}

// The failure path's mapping, with the statuses the server really sends.
TEST_F(ZorbBackendTest, ServerStatusesMapToClientOrServerFailures) {
  // For these calls a canceled status counts as a client failure even when the server sent it.
  // Unavailable counts as one only with the words "not connected" in lower case. In the last row
  // the message stops at the WKE mark, so "failed [WKE=abc] later" becomes "failed " and the word
  // after the mark is dropped.
  static const struct {
    const char* fault;
    rpc::Code code;
    const char* event;
    bool clientError;
    Json message;
    Json wke;
  } cases[] = {
      {"status:1:stopped@0", rpc::Code::canceled, "create_anon_user_client_error", true, "stopped", nullptr},
      {"status:14:client not connected@0", rpc::Code::unavailable, "create_anon_user_client_error", true,
       "client not connected", nullptr},
      // The words in other letter case are the server's, not the client's.
      {"status:14:Not Connected@0", rpc::Code::unavailable, "create_anon_user_error", false, "Not Connected",
       nullptr},
      {"status:14:busy@0", rpc::Code::unavailable, "create_anon_user_error", false, "busy", nullptr},
      {"status:13:failed [WKE=abc] later@0", rpc::Code::internal, "create_anon_user_error", false, "failed ",
       "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A fresh context for each row keeps an event recorded for one status from satisfying the
    // check for the next.
    auto context = std::make_shared<RecordingContext>();
    auto backend = std::make_shared<ZorbBackend>(
        ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port())}, context);
    backend->setHeaders({{"x-devbackend-fault", c.fault}});
    AnonKey key;
    auto outcome = run(backend->signIn().createAnonUser(key.publicKey()));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(std::get<rpc::RpcError>(outcome.error()).code, c.code);  // the caller gets the error itself
    auto e = context->event(c.event);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->properties["isClientError"], c.clientError);
    EXPECT_EQ(e->properties["errorType"], std::string(rpc::codeName(c.code)));
    EXPECT_EQ(e->properties["errorMessage"], c.message);
    // A row without a mark expects a JSON null here, not an empty text.
    EXPECT_EQ(e->properties["errorWKE"], c.wke);
    EXPECT_TRUE(context->hasLine(std::string(c.event) + ", task_is_cancelled: false "));
  }
}

}  // namespace
}  // namespace zorb::backend
