#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "api/backend/recorded_event.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {
namespace {

using testing::run;
using testing::value;

class SharingProcedures : public testing::BackendFixture {
 protected:
  std::shared_ptr<ZorbBackend> sharingBackend() {
    auto b = std::make_shared<ZorbBackend>(
        ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port()),
                          .webAppBaseURL = "https://zorb.example"},
        context_);
    signIn(*b);
    return b;
  }
};

TEST_F(SharingProcedures, ASharedConversationOpensListsPagesAndIsDeleted) {
  auto owner = sharingBackend();
  auto [conversation, answer] = conversationWithTurn(*owner, "tell me a joke");
  ASSERT_FALSE(answer.empty());
  const std::string address = value(run(owner->sharing().shareConversation(conversation, answer)));
  const std::string prefix = "https://zorb.example/share/";
  ASSERT_EQ(address.rfind(prefix, 0), 0u);
  const std::string linkID = address.substr(prefix.size());
  value(run(owner->sharing().shareConversation(conversation, answer)));

  auto reader = sharingBackend();  // anybody opens a share link
  models::Conversation shared = value(run(reader->sharing().getSharedConversation(linkID)));
  EXPECT_EQ(shared.title, "Shared Conversation");
  EXPECT_EQ(shared.shareLinkID, linkID);
  EXPECT_FALSE(shared.conversationID);
  ASSERT_EQ(shared.messages.size(), 2u);
  EXPECT_EQ(shared.messages[0].message, "tell me a joke");
  EXPECT_NE(value(run(reader->sharing().getSharedConversation(linkID))).localID, shared.localID);
  // The plain read gives the same turns and counts no view.
  models::Conversation plain = value(run(reader->sharing().getShareLink(linkID)));
  EXPECT_EQ(plain.title, "Shared Conversation");
  EXPECT_EQ(plain.shareLinkID, linkID);
  ASSERT_EQ(plain.messages.size(), 2u);
  EXPECT_EQ(plain.messages[1].message, shared.messages[1].message);

  auto first = value(run(owner->sharing().listShareLinks(1, "", false)));  // an empty token is no token
  ASSERT_EQ(first.shareLinks.size(), 1u);
  ASSERT_TRUE(first.nextPageToken);
  auto second = value(run(owner->sharing().listShareLinks(1, first.nextPageToken, false)));
  ASSERT_EQ(second.shareLinks.size(), 1u);
  EXPECT_EQ(second.shareLinks[0].shareLinkID, linkID);  // newest first
  EXPECT_EQ(second.shareLinks[0].conversationID, conversation);
  EXPECT_EQ(second.shareLinks[0].viewCount, 2);  // the two counted reads above
  EXPECT_FALSE(second.nextPageToken);  // an unset token gives none
  EXPECT_TRUE(value(run(reader->sharing().listShareLinks(50, std::nullopt, false))).shareLinks.empty());

  value(run(owner->sharing().deleteShareLink(linkID)));
  auto gone = run(reader->sharing().getSharedConversation(linkID));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(std::get<rpc::RpcError>(gone.error()).code, rpc::Code::notFound);
  EXPECT_TRUE(context_->event("get_share_link_error"));

  auto unknownResponse = run(owner->sharing().shareConversation(conversation, "no-such-response"));
  EXPECT_FALSE(unknownResponse.ok());
  value(run(owner->sharing().askToShareConversation(conversation)));
}

TEST_F(SharingProcedures, MemoryIsReadInOrderAndForgottenOneConversationAtATime) {
  auto backend = sharingBackend();
  auto [first, a] = conversationWithTurn(*backend, "about cats");
  auto [second, b] = conversationWithTurn(*backend, "about dogs");
  auto memories = value(run(backend->sharing().getMemory({second, first, "unknown"})));
  ASSERT_EQ(memories.size(), 2u);
  EXPECT_EQ(memories[0].conversationID, second);
  EXPECT_EQ(memories[1].conversationID, first);
  EXPECT_FALSE(memories[0].summary.empty());

  value(run(backend->sharing().deleteMemory(first)));
  memories = value(run(backend->sharing().getMemory({first, second})));
  ASSERT_EQ(memories.size(), 1u);
  EXPECT_EQ(memories[0].conversationID, second);
}

}  // namespace
}  // namespace zorb::backend
