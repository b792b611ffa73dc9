// The conversation store as a whole: its reset.
#include "app/chat/conversations_manager.h"

#include <gtest/gtest.h>

#include "app/chat/store_fixture.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using testing::Collected;
using testing::StoreFixture;
using testing::savedConversation;

// Pairs the gtest fixture with the shared StoreFixture, whose store and loop the test body uses
// directly.
class ConversationsManagerTest : public ::testing::Test, public StoreFixture {};

// A cancelled sleep ends with an error, which is handed on as the task's own result, so the body
// ends early instead of holding on for ten seconds.
runtime::Task<Result<void>> waitLong() {
  if (auto slept = co_await runtime::sleep(10s); !slept) co_return slept.error();
  co_return Result<void>();
}

TEST_F(ConversationsManagerTest, ResetLeavesOneFreshSelectedConversationAndStopsEveryTask) {
  const auto saved = savedConversation("s1", store->context().now());
  store->list().replaceConversations({saved});
  store->tasks().startVideoGenerationTask(saved.localID, [] { return waitLong(); });
  // This task runs under an id that the list does not hold, so the reset must stop tasks by the
  // task table and not by walking the listed conversations.
  store->tasks().startVideoGenerationTask("elsewhere", [] { return waitLong(); });
  // Without a session the page request fails: paging stops with the error.
  runtime::spawnDetached(loop, store->history().fetchConversations(std::nullopt, 20, false));
  loop.runUntilIdle();
  // Pins the state before the reset; without it the startedFetching check below could pass on a
  // state that had not changed.
  ASSERT_TRUE(store->history().conversationsFetchState().value().is(ConversationsFetchState::Case::errorFetching));
  Collected<Conversation> switched(store->switchedToNewConversation());
  store->reset();
  auto list = *store->list().conversations().value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), list[0].localID);
  EXPECT_TRUE(store->history().conversationsFetchState().value().is(ConversationsFetchState::Case::startedFetching));
  ASSERT_EQ(switched.values.size(), 1u);
  // The table is empty as soon as reset returns, while the generating marks are checked after the
  // loop has run.
  EXPECT_TRUE(store->tasks().conversationLocalIDToGeneratingTask().value().empty());
  // The cancelled tasks take their marks back as they end.
  loop.runUntilIdle();
  EXPECT_TRUE(store->tasks().generatingConversationLocalIDs().value().empty());
}

}  // namespace
}  // namespace zorb::chat
