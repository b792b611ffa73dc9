/*
 * Exercises how the store starts conversations and names them, on a fixture store that begins with
 * one empty conversation. Starting reuses an empty conversation or puts a new one in front; the
 * server's id is then attached by local id, and streamed titles find their conversation through
 * that server id.
 */
#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"

namespace zorb::chat {
namespace {

using models::Conversation;
using models::Message;
using testing::Collected;
using testing::StoreFixture;

class NewConversationsTest : public ::testing::Test, public StoreFixture {};

TEST_F(NewConversationsTest, StartingTwiceReusesTheOneEmptyConversation) {
  // dropFirst skips the value delivered on subscribing, so an entry here means the list was really
  // published again.
  Collected<ConversationListSnapshot> lists(store->list().conversations().dropFirst());
  Collected<Conversation> switched(store->switchedToNewConversation());
  store->startNewConversation();
  store->startNewConversation();
  EXPECT_TRUE(lists.values.empty());
  EXPECT_EQ(store->list().conversations().value()->size(), 1u);
  // The switch is announced and counted on both calls, although the list does not change.
  EXPECT_EQ(switched.values.size(), 2u);
  EXPECT_EQ(services.eventCount("new_conversation_started"), 2u);
}

TEST_F(NewConversationsTest, AnUnsavedConversationWithAMessageGetsAFreshOneInFront) {
  Message m;
  m.localID = "m";
  // It has no server id, but its message is enough to keep it from being reused.
  store->list().replaceConversations({Conversation(Conversation::Fields{}, {m}, store->context().now())});
  store->startNewConversation();
  auto list = *store->list().conversations().value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].messages.empty());
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), list[0].localID);
}

TEST_F(NewConversationsTest, TheServerIDIsGivenOnceAndTitlesFollowIt) {
  const std::string localID = (*store->list().conversations().value())[0].localID;
  store->setEmptyConversationID(localID, "s1", true);
  // Ignored, for both the id and the temporary flag: with "s1" set, the conversation no longer
  // counts as empty, hence the logged line.
  store->setEmptyConversationID(localID, "s2", false);
  auto c = *store->list().conversation(localID);
  EXPECT_EQ(c.conversationID, "s1");
  EXPECT_TRUE(c.isTemporary);
  EXPECT_TRUE(services.logged("Empty conversation " + localID + " does not exist."));

  store->applyStreamedTitle("s1", "Foxes");
  // A title for an unknown id must not land on the existing conversation.
  store->applyStreamedTitle("unknown", "Other");
  EXPECT_EQ(store->list().conversation(localID)->title, "Foxes");
}

}  // namespace
}  // namespace zorb::chat
