// The conversation list: the initial conversation and the selection, the
// repair of a missing selection, the published snapshots, the throttled
// change channels, the list's one order, and the main-loop rule of its edits.
#include "app/chat/conversation_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"
#include "app/models/message_changes.h"
#include "platform/runtime/check.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;
using testing::Collected;
using testing::StoreFixture;
using testing::savedConversation;

class ConversationListTest : public ::testing::Test, public StoreFixture {};

TEST_F(ConversationListTest, FreshStoreHoldsTheInitialConversationSelected) {
  auto list = *store->list().conversations().value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), list[0].localID);
  EXPECT_EQ(store->list().uniqueSelectedConversationLocalID().value(), list[0].localID);
  EXPECT_EQ(store->list().selectedConversation().localID, list[0].localID);
  EXPECT_TRUE(store->history().conversationsFetchState().value().is(ConversationsFetchState::Case::startedFetching));

  // Every store of the process starts with the same conversation.
  auto second = ConversationsManager::create(loop, testing::noSession());
  EXPECT_EQ(second->list().conversations().value()->front().localID, list[0].localID);
  EXPECT_NE(second->id, store->id);
}

TEST_F(ConversationListTest, SelectingTheSameIDTwicePublishesTheUniqueSelectionOnce) {
  Collected<std::optional<std::string>> unique(store->list().uniqueSelectedConversationLocalID().dropFirst());
  store->list().select("a");
  store->list().select("a");
  store->list().select("b");
  EXPECT_EQ(unique.values, (std::vector<std::optional<std::string>>{"a", "b"}));
}

TEST_F(ConversationListTest, MissingSelectionFallsBackToTheUnsavedConversation) {
  const auto unsaved = (*store->list().conversations().value())[0];
  store->list().select("gone");
  Collected<ConversationListSnapshot> lists(store->list().conversations().dropFirst());
  EXPECT_EQ(store->list().selectedConversation().localID, unsaved.localID);
  loop.runUntilIdle();
  EXPECT_TRUE(lists.values.empty());
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), "gone");
}

TEST_F(ConversationListTest, MissingSelectionWithOnlySavedConversationsIsRepairedWithAFreshOne) {
  const auto now = store->context().now();
  store->list().replaceConversations({savedConversation("s1", now), savedConversation("s2", now)});
  store->list().select("gone");
  const Conversation fresh = store->list().selectedConversation();
  EXPECT_FALSE(fresh.conversationID);
  EXPECT_TRUE(services.logged("No conversation for selected ID??? selected local id: gone conversations: 2"));
  loop.runUntilIdle();
  auto list = *store->list().conversations().value();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].localID, fresh.localID);
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), fresh.localID);
}

// A conversation chosen before the repairing fresh one is listed keeps the
// selection: the queued listing neither takes it back nor lists a fresh
// conversation nobody chose.
TEST_F(ConversationListTest, AConversationChosenWhileTheRepairIsQueuedKeepsTheSelection) {
  const auto now = store->context().now();
  store->list().replaceConversations({savedConversation("s1", now), savedConversation("s2", now)});
  store->list().select("gone");
  const Conversation fresh = store->list().selectedConversation();
  const std::string chosen = (*store->list().conversations().value())[1].localID;
  store->list().select(chosen);
  loop.runUntilIdle();
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), chosen);
  EXPECT_EQ(store->list().selectedConversation().localID, chosen);
  const auto list = *store->list().conversations().value();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const Conversation& c) { return c.localID == fresh.localID; }));
}

// A turn sent into the fresh conversation at once (the send reads the
// selection and adds its messages in one go) lands in it, and later reads
// give that same conversation, not another fresh one each time.
TEST_F(ConversationListTest, ATurnSentIntoTheRepairingFreshConversationLandsInIt) {
  const auto now = store->context().now();
  store->list().replaceConversations({savedConversation("s1", now)});
  store->list().select("gone");
  const Conversation fresh = store->list().selectedConversation();
  EXPECT_EQ(store->list().selectedConversation().localID, fresh.localID);
  Message user;
  user.localID = "u";
  Message reply;
  reply.localID = "r";
  reply.parentLocalID = "u";
  reply.sender = models::Sender::zorb;
  store->edits().addTurn(fresh.localID, user, reply);
  EXPECT_TRUE(store->list().applyMessageChange(fresh.localID, "r", models::MessageChanges::setResponseID("resp-1")));
  loop.runUntilIdle();
  const auto list = *store->list().conversations().value();
  ASSERT_EQ(list.size(), 2u) << "the fresh conversation is listed once";
  EXPECT_EQ(list[0].localID, fresh.localID);
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), fresh.localID);
  const Message* answer = list[0].messageTree.find("r");
  ASSERT_NE(answer, nullptr) << "the turn is in the conversation";
  EXPECT_EQ(answer->responseID, std::optional<std::string>("resp-1"));
}

TEST_F(ConversationListTest, SearchResultsAreSearchedForTheSelection) {
  auto found = savedConversation("s9", store->context().now());
  store->list().setSearchResults({found});
  store->list().select(found.localID);
  EXPECT_EQ(store->list().selectedConversation().conversationID, "s9");
}

TEST_F(ConversationListTest, ConversationEditsReachTheScreensOnlyWhileSelected) {
  const auto first = store->list().conversations().value()->front();
  const auto other = savedConversation("other", store->context().now());
  store->list().replaceConversations({first, other});
  Collected<Conversation> changed(store->list().selectedConversationChanged());
  auto& edits = store->edits();
  // Edits of the selected conversation, then the user moves on before the
  // throttle delivers them; an unselected conversation's edit is never sent.
  edits.setConversationTitle(first.localID, "one");
  edits.setConversationTitle(first.localID, "two");
  edits.setConversationTitle(other.localID, "unselected");
  store->list().select(other.localID);
  loop.advance(200ms);
  edits.setConversationTitle(other.localID, "three");
  loop.advance(200ms);
  std::vector<std::string> titles;
  for (const auto& c : changed.values) titles.push_back(c.title);
  EXPECT_EQ(titles, std::vector<std::string>{"three"});
}

TEST_F(ConversationListTest, AnEditDeliveredAfterANewerStateWasAnnouncedAnnouncesTheConversationAsItIsNow) {
  Collected<Conversation> changed(store->list().selectedConversationChanged());
  const auto first = store->list().conversations().value()->front();
  // An edit waits in the throttle; then the conversation is replaced in the
  // list and announced at once, as a switch between versions of a message
  // does.
  store->edits().setConversationTitle(first.localID, "edited");
  Conversation switched = store->list().selectedConversation();
  switched.title = "switched";
  store->list().replaceConversations({switched});
  store->list().announceSelectedConversation(switched);
  loop.advance(200ms);
  std::vector<std::string> titles;
  for (const auto& c : changed.values) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"switched", "switched"}));
}

// The shared selection publisher says what the plain one says, at the same
// times; a listed conversation is handed out as the list's own value (no
// copy of its messages), one that is not listed as it was, as a copy.
TEST_F(ConversationListTest, TheSharedSelectionChangesAreTheListedConversationsThemselves) {
  Collected<Conversation> plain(store->list().selectedConversationChanged());
  std::vector<std::shared_ptr<const Conversation>> shared;
  auto sharing = store->list().sharedSelectedConversationChanged().sink(
      [&](const std::shared_ptr<const Conversation>& c) { shared.push_back(c); });
  const auto first = store->list().conversations().value()->front();
  store->edits().setConversationTitle(first.localID, "edited");
  loop.advance(200ms);
  store->list().announceSelectedConversation(store->list().selectedConversation());
  Conversation unlisted = store->list().selectedConversation();
  unlisted.title = "not listed";
  store->list().announceSelectedConversation(unlisted);

  ASSERT_EQ(shared.size(), 3u);
  ASSERT_EQ(plain.values.size(), 3u);
  for (std::size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(*shared[i], plain.values[i]) << i;
  const auto listed = store->list().conversations().value();
  EXPECT_EQ(shared[0]->title, "edited");
  EXPECT_EQ(shared[0].get(), &listed->front()) << "the throttled edit is a copy";
  EXPECT_EQ(shared[1].get(), &listed->front()) << "the announced listed conversation is a copy";
  EXPECT_NE(shared[2].get(), &listed->front());
  EXPECT_EQ(shared[2]->title, "not listed");
}

TEST_F(ConversationListTest, ABurstOfMessageEditsIsThrottledOnBothPathsKeepingTheLast) {
  Collected<Message> changed(store->list().messageChanged());
  for (int i = 0; i < 50; ++i) {
    Message m;
    m.localID = "m";
    m.message = std::to_string(i);
    store->list().announceMessageEdit(m);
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

TEST_F(ConversationListTest, AnEditPublishesANewSnapshotAndLeavesThePublishedOneAsItWas) {
  const auto localID = store->list().conversations().value()->front().localID;
  const auto before = store->list().conversations().value();
  EXPECT_EQ(store->list().conversations().value(), before);  // reading shares the snapshot
  store->edits().setConversationTitle(localID, "Trip");
  const auto after = store->list().conversations().value();
  EXPECT_NE(after, before);
  EXPECT_EQ(before->front().title, "");
  EXPECT_EQ(after->front().title, "Trip");
}

TEST_F(ConversationListTest, AnEditOffTheMainLoopStopsTheProgram) {
  if constexpr (!runtime::kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto localID = store->list().conversations().value()->front().localID;
  EXPECT_DEATH(std::thread([&] {
                 store->list().applyConversationChange(localID, [](Conversation& c) { c.title = "elsewhere"; });
               }).join(),
               "check failed: .*conversation store changed off the main loop");
}

TEST(ConversationListOrderTest, UnsavedFirstThenLatestActivityFirstKeepingTies) {
  auto at = [](std::optional<std::string> id, std::int64_t created, std::optional<std::int64_t> modified,
               std::string title) {
    Conversation::Fields f;
    f.conversationID = std::move(id);
    f.createTime = models::Date::fromUnixSeconds(static_cast<double>(created));
    if (modified) f.modifyTime = models::Date::fromUnixSeconds(static_cast<double>(*modified));
    f.title = std::move(title);
    return Conversation(std::move(f), {}, models::Date::fromUnixSeconds(0));
  };
  std::vector<Conversation> list{
      at("a", 10, std::nullopt, "a"), at("b", 5, 30, "b"),           at(std::nullopt, 1, std::nullopt, "new1"),
      at("c", 20, std::nullopt, "c"), at("d", 20, std::nullopt, "d"), at(std::nullopt, 99, std::nullopt, "new2"),
  };
  ConversationList::sortConversationsByRecency(list);
  std::vector<std::string> titles;
  for (const auto& c : list) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"new1", "new2", "b", "c", "d", "a"}));
}

}  // namespace
}  // namespace zorb::chat
