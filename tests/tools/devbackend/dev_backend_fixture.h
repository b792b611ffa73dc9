// The fixture of the development backend's tests: a backend over plaintext
// or TLS (the test's parameter) with a client of it, typed unary calls that
// wait for their answer, and an anonymous user that signs in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "tools/devbackend/anon_key.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend::testing {

inline constexpr auto kUnknown = rpc::Idempotency::IDEMPOTENCY_UNKNOWN;

template <class Resp, class Req>
rpc::UnaryResult<Resp> call(rpc::ProtocolClient& client, const std::string& path, const Req& req,
                           rpc::Headers headers = {}) {
  std::promise<rpc::UnaryResult<Resp>> done;
  rpc::unary<Resp>(client, path, kUnknown, req, std::move(headers),
                   [&](rpc::UnaryResult<Resp> r) { done.set_value(std::move(r)); });
  auto f = done.get_future();
  // Bounds a call the backend never answers; a loaded machine answers well within it.
  if (f.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer from " << path;
    return rpc::UnaryResult<Resp>::failure(rpc::RpcError(rpc::Code::unknown, "timed out in test"));
  }
  return f.get();
}

// An anonymous user of the test: a key pair and the credential headers of one
// answered challenge.
class AnonUser {
 public:
  const std::string& publicKey() const { return key_.publicKey(); }
  std::string sign(const std::string& challenge) const { return key_.sign(challenge); }

  // Registers the user and answers one challenge; the credential headers.
  rpc::Headers signIn(rpc::ProtocolClient& client) {
    auth_frontend::CreateAnonUserRequest create;
    create.set_user_public_key(key_.publicKey());
    auto created = call<anon_user::CreateAnonUserResponse>(
        client, "/auth_frontend.AuthFrontend/CreateAnonUser", create);
    EXPECT_TRUE(created.ok());
    if (!created.ok()) return {};
    anon_user::CreateChallengeRequest ask;
    ask.set_anon_user_id(created.message().anon_user_id());
    auto challenge = call<anon_user::CreateChallengeResponse>(
        client, "/auth_frontend.AuthFrontend/CreateAnonUserChallenge", ask);
    EXPECT_TRUE(challenge.ok());
    if (!challenge.ok()) return {};
    id_ = created.message().anon_user_id();
    return {{"x-anonuserid", {id_}},
            {"x-challenge", {base64Encode(challenge.message().challenge())}},
            {"x-signature", {base64Encode(sign(challenge.message().challenge()))}}};
  }

 private:
  AnonKey key_;
  std::string id_;
};

class DevBackendTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    DevBackend::Options options;
    options.tls = GetParam();
    options.tokenInterval = std::chrono::milliseconds(1);
    backend = std::make_unique<DevBackend>(options);
    ASSERT_TRUE(backend->start());
    client = makeClient();
  }

  std::unique_ptr<rpc::GrpcProtocolClient> makeClient(
      std::chrono::milliseconds timeout = std::chrono::seconds(300)) {
    rpc::GrpcClientConfig config;
    config.host = backend->address();
    config.port = backend->port();
    config.requestTimeout = timeout;
    if (GetParam()) config.extraRootCertificatePem = backend->certificatePem();
    return std::make_unique<rpc::GrpcProtocolClient>(config);
  }

  zorb_api::Conversation newConversation(const rpc::Headers& creds) {
    auto c = call<zorb_api::Conversation>(*client, "/zorb_api.Chat/CreateConversation",
                                          zorb_api::CreateConversationRequest(), creds);
    EXPECT_TRUE(c.ok());
    return c.ok() ? c.message() : zorb_api::Conversation();
  }

  std::unique_ptr<DevBackend> backend;
  std::unique_ptr<rpc::GrpcProtocolClient> client;
};

}  // namespace zorb::devbackend::testing
