#include "app/chat/conversations_manager.h"

#include <gtest/gtest.h>

#include "app/chat/store_fixture.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;
using testing::Collected;
using testing::StoreFixture;

Conversation savedConversation(const std::string& serverID, models::Date created) {
  Conversation::Fields fields;
  fields.conversationID = serverID;
  fields.createTime = created;
  return Conversation(fields, {}, created);
}

class ConversationsManagerTest : public ::testing::Test, public StoreFixture {};

TEST_F(ConversationsManagerTest, FreshStoreHoldsTheInitialConversationSelected) {
  auto list = store->conversations.value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_EQ(store->selectedConversationLocalID.value(), list[0].localID);
  EXPECT_EQ(store->uniqueSelectedConversationLocalID.value(), list[0].localID);
  EXPECT_EQ(store->selectedConversation().localID, list[0].localID);
  EXPECT_TRUE(store->conversationsFetchState.value().is(ConversationsFetchState::Case::startedFetching));

  // Every store of the process starts with the same conversation.
  auto second = ConversationsManager::create(loop);
  EXPECT_EQ(second->conversations.value()[0].localID, list[0].localID);
  EXPECT_NE(second->id, store->id);
}

TEST_F(ConversationsManagerTest, SelectingTheSameIDTwicePublishesTheUniqueSelectionOnce) {
  Collected<std::optional<std::string>> unique(store->uniqueSelectedConversationLocalID.dropFirst());
  store->selectedConversationLocalID.send("a");
  store->selectedConversationLocalID.send("a");
  store->selectedConversationLocalID.send("b");
  EXPECT_EQ(unique.values, (std::vector<std::optional<std::string>>{"a", "b"}));
}

TEST_F(ConversationsManagerTest, MissingSelectionFallsBackToTheUnsavedConversation) {
  const auto unsaved = store->conversations.value()[0];
  store->selectedConversationLocalID.send("gone");
  Collected<std::vector<Conversation>> lists(store->conversations.dropFirst());
  EXPECT_EQ(store->selectedConversation().localID, unsaved.localID);
  loop.runUntilIdle();
  EXPECT_TRUE(lists.values.empty());
  EXPECT_EQ(store->selectedConversationLocalID.value(), "gone");
}

TEST_F(ConversationsManagerTest, MissingSelectionWithOnlySavedConversationsIsRepairedWithAFreshOne) {
  store->conversations.send({savedConversation("s1", store->now()), savedConversation("s2", store->now())});
  store->selectedConversationLocalID.send("gone");
  const Conversation fresh = store->selectedConversation();
  EXPECT_FALSE(fresh.conversationID);
  EXPECT_TRUE(services.logged("No conversation for selected ID??? selected local id: gone conversations: 2"));
  loop.runUntilIdle();
  auto list = store->conversations.value();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].localID, fresh.localID);
  EXPECT_EQ(store->selectedConversationLocalID.value(), fresh.localID);
}

TEST_F(ConversationsManagerTest, SearchResultsAreSearchedForTheSelection) {
  auto found = savedConversation("s9", store->now());
  store->searchResultsConversations = {found};
  store->selectedConversationLocalID.send(found.localID);
  EXPECT_EQ(store->selectedConversation().conversationID, "s9");
}

TEST_F(ConversationsManagerTest, ConversationEditsReachTheScreensOnlyWhileSelected) {
  Collected<Conversation> changed(store->selectedConversationChanged);
  const auto selected = store->conversations.value()[0];
  auto other = savedConversation("other", store->now());
  store->selectedConversationChangedBuffer.send(other);
  loop.advance(200ms);
  store->selectedConversationChangedBuffer.send(selected);
  loop.advance(200ms);
  ASSERT_EQ(changed.values.size(), 1u);
  EXPECT_EQ(changed.values[0].localID, selected.localID);
}

TEST_F(ConversationsManagerTest, ABurstOfMessageEditsIsThrottledOnBothPathsKeepingTheLast) {
  Collected<Message> changed(store->messageChanged);
  for (int i = 0; i < 50; ++i) {
    Message m;
    m.localID = "m";
    m.message = std::to_string(i);
    store->messageChangedBuffer.send(m);
    loop.advance(10ms);
  }
  loop.advance(1s);
  // 0.5 s of edits: the fast path delivers about once per 0.1 s, the slow one
  // about twice; both end with the burst's last edit.
  EXPECT_GE(changed.values.size(), 6u);
  EXPECT_LE(changed.values.size(), 10u);
  ASSERT_GE(changed.values.size(), 2u);
  EXPECT_EQ(changed.values[changed.values.size() - 1].message, "49");
  EXPECT_EQ(changed.values[changed.values.size() - 2].message, "49");
}

TEST_F(ConversationsManagerTest, MarksMadeBeforeTheLoopRunsAreAllKept) {
  // Two appends and a removal made before the main loop gets to any of them:
  // each applies to the list left by the one before.
  store->appendConversationLocalID("a", ConversationIDList::generating);
  store->appendConversationLocalID("b", ConversationIDList::generating);
  store->appendConversationLocalID("a", ConversationIDList::generating);
  store->removeGeneratingConversationLocalID("a");
  store->appendConversationLocalID("w", ConversationIDList::waitingForResponse);
  loop.runUntilIdle();
  EXPECT_EQ(store->generatingConversationLocalIDs.value(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(store->waitingForResponseLocalIDs.value(), (std::vector<std::string>{"w"}));

  store->removeAllGeneratingConversationLocalIDs("a");
  loop.runUntilIdle();
  EXPECT_EQ(store->generatingConversationLocalIDs.value(), (std::vector<std::string>{"b"}));
}

TEST_F(ConversationsManagerTest, RemovingAMissingMarkOnlyWarns) {
  Collected<std::vector<std::string>> published(store->waitingForResponseLocalIDs.dropFirst());
  store->removeWaitingConversationLocalID("x");
  loop.runUntilIdle();
  EXPECT_TRUE(published.values.empty());
  EXPECT_TRUE(
      services.logged("Calling removeWaitingConversationLocalID when already removed. convo local ID: x"));
}

TEST_F(ConversationsManagerTest, ResetLeavesOneFreshSelectedConversation) {
  store->conversations.send({savedConversation("s1", store->now())});
  store->conversationsFetchState.send(ConversationsFetchState::fetchedAll());
  Collected<Conversation> switched(store->switchedToNewConversation);
  store->reset();
  auto list = store->conversations.value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_EQ(store->selectedConversationLocalID.value(), list[0].localID);
  EXPECT_TRUE(store->conversationsFetchState.value().is(ConversationsFetchState::Case::startedFetching));
  ASSERT_EQ(switched.values.size(), 1u);
  EXPECT_TRUE(store->conversationLocalIDToGeneratingTask.value().empty());
}

}  // namespace
}  // namespace zorb::chat
