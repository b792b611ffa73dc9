// Where the realtime voice peer keeps conversations: with a signed-in
// account (listed through the chat service) or with the connection.
#include "tools/devbackend/realtime_voice_peer.h"

#include <gtest/gtest.h>

#include <future>

#include "auth_frontend/auth_frontend.pb.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "realtime_voice_peer_fixture.h"
#include "tools/devbackend/reply_text.h"
#include "voice_peer_client.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {
namespace {

using testing::RealtimeVoicePeerTest;
using testing::VoicePeerClient;

// Signs in over RPC, holds conversations with the voice peer over a WebSocket, and then asks the
// chat service what the account has. signIn creates the RPC client that call sends through, so it
// has to run before any call. The sign-in cookie ties the two sides together: the same text goes
// into the WebSocket upgrade and into the RPC headers. The first test follows a conversation from
// one connection into the next under one account, and the second does so with a forged cookie and
// no account.
class RealtimeVoicePeerAccountTest : public RealtimeVoicePeerTest {
 protected:
  std::string signIn() {
    rpc::GrpcClientConfig config;
    config.host = backend->address();
    config.port = backend->port();
    rpcClient = std::make_unique<rpc::GrpcProtocolClient>(config);
    auth_frontend::CreateSessionRequest request;
    request.mutable_credentials()->mutable_id_token()->set_provider(auth_mgmt::GOOGLE);
    request.mutable_credentials()->mutable_id_token()->set_identity_token("voice-user");
    auto reply = call<auth_mgmt::CreateSessionResponse>("/auth_frontend.AuthFrontend/CreateSession", request, {});
    // An EXPECT, because gtest's ASSERT macros cannot return from a function with a result. A
    // failed sign-in gives an empty text, which the test checks before going on.
    EXPECT_TRUE(reply.ok());
    return reply.ok() ? reply.message().session_cookie() : std::string();
  }
  template <class Resp, class Req>
  rpc::UnaryResult<Resp> call(const std::string& path, const Req& request, rpc::Headers headers) {
    // The callback writes into this promise by reference, and the wait below keeps it alive until
    // the result is there. There is no time limit, so a callback that never comes would hang the
    // test.
    std::promise<rpc::UnaryResult<Resp>> done;
    rpc::unary<Resp>(*rpcClient, path, rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, std::move(headers),
                     [&](rpc::UnaryResult<Resp> r) { done.set_value(std::move(r)); });
    return done.get_future().get();
  }
  std::unique_ptr<rpc::GrpcProtocolClient> rpcClient;
};

TEST_F(RealtimeVoicePeerAccountTest, ASessionCookieKeepsTheConversationForTheAccount) {
  const std::string cookie = signIn();
  ASSERT_FALSE(cookie.empty());
  const std::vector<std::pair<std::string, std::string>> headers = {{"cookie", "sso=" + cookie + "; sso-rw=" + cookie}};
  // Declared outside the block because the client, and its connection with it, is gone at the
  // closing brace. What the chat service lists afterwards therefore outlived the connection.
  std::string conversationId;
  {
    VoicePeerClient client(url(), headers);
    startSession(client);
    conversationId = (*client.waitFor("conversation.created"))["conversation"]["id"];
    client.send(typed("first voice turn"));
    client.send({{"type", "response.create"}});
    ASSERT_TRUE(client.waitFor("response.done"));
  }
  rpc::Headers rpcHeaders = {{"cookie", {"sso=" + cookie + "; sso-rw=" + cookie}}};
  zorb_api::ListConversationsRequest list;
  auto listed = call<zorb_api::ListConversationsResponse>("/zorb_api.Chat/ListConversations", list, rpcHeaders);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.message().conversations_size(), 1);
  EXPECT_EQ(listed.message().conversations(0).conversation_id(), conversationId);
  zorb_api::ListResponsesRequest responses;
  responses.set_conversation_id(conversationId);
  auto turns = call<zorb_api::ListResponsesResponse>("/zorb_api.Chat/ListResponses", responses, rpcHeaders);
  ASSERT_TRUE(turns.ok());
  // One turn makes two entries, the typed prompt first and its answer second.
  ASSERT_EQ(turns.message().responses_size(), 2);
  EXPECT_EQ(turns.message().responses(0).message(), "first voice turn");
  EXPECT_EQ(turns.message().responses(1).message(), replyText("first voice turn"));

  const std::string title = listed.message().conversations(0).title();
  EXPECT_EQ(title, "first voice turn") << "named after its first prompt";

  // Connecting again with the id continues it, under the name it has.
  VoicePeerClient again(url("?model=orda&conversation_id=" + conversationId), headers);
  startSession(again);
  EXPECT_EQ((*again.waitFor("conversation.created"))["conversation"]["id"], conversationId);
  // Records stay in the order of connecting, also after the first connection has ended, so 0 is
  // the earlier session and 1 is this one.
  EXPECT_EQ(peer->connections().at(1).owner, peer->connections().at(0).owner);
  // A different text than the first prompt, so that naming the conversation anew in this session
  // would show up as a changed title below.
  again.send(typed("a later session's turn"));
  again.send({{"type", "response.create"}});
  ASSERT_TRUE(again.waitFor("response.done"));
  listed = call<zorb_api::ListConversationsResponse>("/zorb_api.Chat/ListConversations", list, rpcHeaders);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.message().conversations_size(), 1);
  EXPECT_EQ(listed.message().conversations(0).title(), title);
}

TEST_F(RealtimeVoicePeerAccountTest, WithoutCredentialsTheConversationLivesWithTheConnection) {
  VoicePeerClient client(url(), {{"cookie", "sso=forged; sso-rw=forged"}});
  startSession(client);
  const std::string id = (*client.waitFor("conversation.created"))["conversation"]["id"];
  // Searching backwards from position 0 can match at the very start only, which makes this a
  // prefix test.
  EXPECT_EQ(id.rfind("voice-", 0), 0u);
  EXPECT_FALSE(peer->connections().at(0).owner);
  // This connection sends no cookie and a query without a model, so the id alone leads back to the
  // conversation. The first client is still in scope here.
  VoicePeerClient again(url("?conversation_id=" + id));
  startSession(again);
  EXPECT_EQ((*again.waitFor("conversation.created"))["conversation"]["id"], id);
}

}  // namespace
}  // namespace zorb::devbackend
