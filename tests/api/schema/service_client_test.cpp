// The generated service clients hand each call to the protocol client with the
// procedure's literal path, IDEMPOTENCY_UNKNOWN, the caller's request and
// headers unchanged, and pass the answer back unchanged.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "anon_user/anon_user_service.zorb.h"
#include "api/schema/message_coding.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "echo/echo_service.zorb.h"
#include "prod_auth/auth_service.zorb.h"

namespace zorb::api {
namespace {

// A protocol client that records each unary call and answers it with
// `answer` at once.
class RecordingServiceClient : public rpc::ProtocolClient {
 public:
  // The path is stored as an owned string because it arrives as a view that need not outlive the
  // call. The request is kept in encoded form, as the client handed it over.
  struct Call {
    std::string path;
    rpc::Idempotency idempotency;
    std::string request;
    rpc::Headers headers;
  };
  std::vector<Call> calls;
  // Empty bytes decode to a default message, so a test that does not set an answer still gets a
  // successful reply.
  rpc::RawUnaryResult answer = rpc::RawUnaryResult::success("");

  rpc::Cancelable unary(std::string_view path, rpc::Idempotency idempotency, std::string requestBytes,
                        rpc::Headers headers, UnaryCompletion completion) override {
    calls.push_back({std::string(path), idempotency, std::move(requestBytes), std::move(headers)});
    // The completion runs before unary returns, so tests can look at results right after the call
    // without waiting. The call is recorded first and is therefore already visible inside the
    // completion.
    completion(answer);
    return rpc::Cancelable();
  }

  // Only unary calls are made in these tests, so there is no stream to hand out.
  std::shared_ptr<rpc::RawServerStream> serverStream(std::string_view, rpc::Headers, StreamHandler) override {
    return nullptr;
  }
};

TEST(ServiceClient, BothFormsSendTheSameCall) {
  auto protocol = std::make_shared<RecordingServiceClient>();
  echo::EchoResponse reply;
  reply.set_message("pong");
  protocol->answer = rpc::RawUnaryResult::success(encodeMessage(reply), {{"x-r", {"1"}}});
  echo::EchoClient client(protocol);

  echo::EchoRequest request;
  request.set_message("ping");
  const rpc::Headers headers = {{"x-request-id", {"a", "b"}}};

  // An optional tells a callback that never ran from one that ran with an empty or failed result.
  std::optional<rpc::UnaryResult<echo::EchoResponse>> got;
  client.echo(request, headers, [&](rpc::UnaryResult<echo::EchoResponse> r) { got = std::move(r); });
  // The task is never awaited, yet two calls are expected below, so this form has to send its
  // request when it is called and not when its result is asked for.
  auto task = client.echo(request, headers);

  ASSERT_EQ(protocol->calls.size(), 2u);
  for (const auto& call : protocol->calls) {
    EXPECT_EQ(call.path, "/echo.Echo/Echo");
    EXPECT_EQ(call.idempotency, rpc::Idempotency::IDEMPOTENCY_UNKNOWN);
    EXPECT_EQ(call.request, encodeMessage(request));
    // The header has two values, so joining them, reordering them or keeping only one would show
    // up here.
    EXPECT_EQ(call.headers, headers);
  }
  ASSERT_TRUE(got && got->ok());
  EXPECT_EQ(got->message().message(), "pong");
  // Response headers have to come through together with the decoded message, not only the body.
  EXPECT_EQ(got->headers.at("x-r"), std::vector<std::string>{"1"});
}

TEST(ServiceClient, FailuresAndDefaultRequestsPassThrough) {
  auto protocol = std::make_shared<RecordingServiceClient>();
  protocol->answer = rpc::RawUnaryResult::failure(rpc::RpcError(rpc::Code::unauthenticated, "no session"));
  anon_user::AnonUserClient client(protocol);

  std::optional<rpc::UnaryResult<anon_user::CreateChallengeResponse>> got;
  client.createChallenge(anon_user::CreateChallengeRequest(), {},
                         [&](auto r) { got = std::move(r); });
  // ASSERT and not EXPECT, because the next lines index the first call and would read past the end
  // of an empty vector.
  ASSERT_EQ(protocol->calls.size(), 1u);
  EXPECT_EQ(protocol->calls[0].path, "/anon_user.AnonUser/CreateChallenge");
  EXPECT_EQ(protocol->calls[0].request, "");
  EXPECT_TRUE(protocol->calls[0].headers.empty());
  ASSERT_TRUE(got);
  // The code has to arrive as the protocol client gave it, not be replaced by a general failure.
  EXPECT_EQ(got->code, rpc::Code::unauthenticated);
  ASSERT_FALSE(got->ok());

  // An answer that is not the response message is an error, not a crash.
  protocol->answer = rpc::RawUnaryResult::success(std::string("\x0a\x05", 2));
  // The client reads the new answer because the recorder looks it up on each call. The bytes 0A 05
  // announce a field 1 of five bytes and then end, so decoding fails although the transport
  // reported success.
  client.createAnonUser(anon_user::CreateAnonUserRequest(), {}, [&](auto r) {
    EXPECT_FALSE(r.ok());
  });
}

TEST(ServiceClient, MethodDescriptorsNameThePathsTheCallsUse) {
  // The descriptor is held by reference, so the table checks the very objects the clients publish
  // and makes no copies.
  const struct {
    const MethodDescriptor& method;
    const char* path;
  } cases[] = {
      {echo::EchoClient::Metadata::Methods::echo, "/echo.Echo/Echo"},
      {anon_user::AnonUserClient::Metadata::Methods::createAnonUser, "/anon_user.AnonUser/CreateAnonUser"},
      {anon_user::AnonUserClient::Metadata::Methods::createChallenge, "/anon_user.AnonUser/CreateChallenge"},
      {prod_auth::AuthClient::Metadata::Methods::authenticate, "/prod_auth.Auth/Authenticate"},
      {auth_frontend::AuthFrontendClient::Metadata::Methods::getAuthStatus, "/auth_frontend.AuthFrontend/GetAuthStatus"},
      {auth_frontend::AuthFrontendClient::Metadata::Methods::createAnonUserChallenge,
       "/auth_frontend.AuthFrontend/CreateAnonUserChallenge"},
      {auth_frontend::AuthFrontendClient::Metadata::Methods::getTeam, "/auth_frontend.AuthFrontend/GetTeam"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.method.path(), c.path);
    EXPECT_EQ(c.method.kind, MethodKind::unary);
  }
}

TEST(ServiceClient, SignInProceduresSendEmptyMessagesAndTheirLiteralPaths) {
  auto protocol = std::make_shared<RecordingServiceClient>();
  auth_frontend::AuthFrontendClient client(protocol);
  // A generic lambda fits the completion of each procedure, whatever its response type.
  auto ignore = [](auto) {};
  client.getAuthStatus(google::protobuf::Empty(), {}, ignore);
  client.createSessionV2(auth_frontend::CreateSessionRequest(), {}, ignore);
  client.softDeleteUser(google::protobuf::Empty(), {}, ignore);
  ASSERT_EQ(protocol->calls.size(), 3u);
  EXPECT_EQ(protocol->calls[0].path, "/auth_frontend.AuthFrontend/GetAuthStatus");
  EXPECT_EQ(protocol->calls[1].path, "/auth_frontend.AuthFrontend/CreateSessionV2");
  EXPECT_EQ(protocol->calls[2].path, "/auth_frontend.AuthFrontend/SoftDeleteUser");
  // An Empty and a request with nothing set both encode to zero bytes, so the paths alone tell
  // these three calls apart.
  for (const auto& call : protocol->calls) EXPECT_EQ(call.request, "");
}

}  // namespace
}  // namespace zorb::api
