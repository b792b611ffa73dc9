// The history list of the conversation store against the development
// backend: paging, the end of the list, pinned conversations first, refresh,
// the newest conversation after a voice session, and the list edits.

#include <gtest/gtest.h>

#include "app/chat/history_fixture.h"

namespace zorb::chat::testing {
namespace {

using Case = ConversationsFetchState::Case;
using MaybeIDs = std::vector<std::optional<std::string>>;

// createOnServer() returns ids from oldest to newest, while the history lists the newest first.
// The reversed range also turns each string into an optional, so {a, b} becomes {b, a} and can be
// compared with listedServerIDs().
MaybeIDs newestFirst(std::vector<std::string> ids) {
  return MaybeIDs(ids.rbegin(), ids.rend());
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ConversationHistoryTest : public HistoryFixture {};

TEST_F(ConversationHistoryTest, PagesAppendInRecencyOrderUntilTheLastPage) {
  // Five conversations in pages of two arrive as 2, 2 and 1, and the short third page ends the
  // list.
  const auto ids = createOnServer(5);
  // The store starts with one conversation the server does not know. It has no server id and
  // appears as nullopt at the front of the expected lists.
  const std::string unsaved = store_->list().conversations().value()->front().localID;

  await(store_->history().fetchConversations(std::nullopt, 2, false));
  // The token equals the number of saved conversations fetched so far: "2" after the first page.
  EXPECT_EQ(store_->history().conversationsFetchState().value(), ConversationsFetchState::fetchedSome("2"));
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, ids[4], ids[3]}));

  // The token is read from the fetch state again for each call, because every page replaces it.
  await(store_->history().fetchConversations(store_->history().conversationsFetchState().value().nextPageToken(), 2, false));
  await(store_->history().fetchConversations(store_->history().conversationsFetchState().value().nextPageToken(), 2, false));
  EXPECT_EQ(store_->history().conversationsFetchState().value(), ConversationsFetchState::fetchedAll());
  MaybeIDs expected{std::nullopt};
  for (auto& id : newestFirst(ids)) expected.push_back(id);
  EXPECT_EQ(listedServerIDs(), expected);
  // The unsaved conversation keeps its entry and stays selected.
  EXPECT_EQ(store_->list().conversations().value()->front().localID, unsaved);
  EXPECT_EQ(store_->list().selectedConversation().localID, unsaved);
}

TEST_F(ConversationHistoryTest, AFullLastPageEndsTheListWithoutAskingForTheFirstPageAgain) {
  // Four conversations in pages of two make the last page a full one, so its length does not show
  // that it is the last. The state must still become fetchedAll; carrying on with an absent token
  // would ask for the first page again.
  const auto ids = createOnServer(4);
  await(store_->history().fetchConversations(std::nullopt, 2, false));
  await(store_->history().fetchConversations(store_->history().conversationsFetchState().value().nextPageToken(), 2, false));
  EXPECT_EQ(store_->history().conversationsFetchState().value(), ConversationsFetchState::fetchedAll());
  EXPECT_EQ(store_->list().conversations().value()->size(), 5u);

  // An empty history is a short page as well.
  auto other = makeBackend();
  signIn(*other);
  // A new store on a second, empty backend. Its list keeps just the unsaved conversation, hence
  // the size of 1.
  store_ = makeStore(other);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  EXPECT_EQ(store_->history().conversationsFetchState().value(), ConversationsFetchState::fetchedAll());
  EXPECT_EQ(store_->list().conversations().value()->size(), 1u);
}

TEST_F(ConversationHistoryTest, PinnedFirstReplacesTheListByPinnedThenUnpinnedKeepingForceKeptOnes) {
  const auto ids = createOnServer(4);
  // Pins the oldest conversation, which would otherwise come last and fall outside the first page.
  ASSERT_TRUE(run(backend_->conversations().updateConversationFromStore(ids[0], true)).ok());
  // The update made the pinned one the most recent on the server.
  Conversation kept = store_->context().makeEmptyConversation();
  // The flag alone protects this entry when the list is replaced. The store's initial conversation
  // is just as empty but lacks the flag, and it disappears.
  kept.forceKeepConversation = true;
  auto list = *store_->list().conversations().value();
  list.push_back(kept);
  store_->list().replaceConversations(list);

  // Pinned conversations do not use up the page size: with a size of 2 the result is the kept
  // entry, the pinned ids[0] and two unpinned ones, 4 in all.
  await(store_->history().fetchConversations(std::nullopt, 2, true));
  auto after = *store_->list().conversations().value();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].localID, kept.localID);  // the initial empty conversation is gone
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, ids[0], ids[3], ids[2]}));
  EXPECT_TRUE(after[1].starred);
  EXPECT_TRUE(record_.hasLine("Keeping forceKeepConversations: [(\"" + kept.localID, telemetry::LogLevel::important));

  // Later pages ask for unpinned conversations only.
  await(store_->history().fetchConversations(store_->history().conversationsFetchState().value().nextPageToken(), 2, true));
  // ids[0] is not listed a second time, and ids[1], the one unpinned conversation left, makes a
  // short page that ends the list.
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, ids[0], ids[3], ids[2], ids[1]}));
  EXPECT_EQ(store_->history().conversationsFetchState().value(), ConversationsFetchState::fetchedAll());
}

TEST_F(ConversationHistoryTest, APageAskedForTwiceIsListedOnce) {
  const auto ids = createOnServer(5);
  await(store_->history().fetchConversations(std::nullopt, 2, false));
  // Kept aside because the fetch state moves on with the next page, and the test needs this same
  // token again.
  const auto token = store_->history().conversationsFetchState().value().nextPageToken();
  await(store_->history().fetchConversations(token, 2, false));
  const auto once = *store_->list().conversations().value();
  // The same token again, and the first page appended once more: nothing new.
  await(store_->history().fetchConversations(token, 2, false));
  await(store_->history().fetchConversations(std::nullopt, 2, false));
  // The whole list is compared, so the repeated pages may not reorder or replace entries that are
  // already there either.
  EXPECT_EQ(*store_->list().conversations().value(), once);
  EXPECT_TRUE(record_.hasLine("Skipped 2 conversations already listed", telemetry::LogLevel::info));
  // The page after it still arrives whole.
  await(store_->history().fetchConversations(std::string("4"), 2, false));
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, ids[4], ids[3], ids[2], ids[1], ids[0]}));
}

TEST_F(ConversationHistoryTest, FailedRequestsReportTheErrorAndLeaveTheList) {
  createOnServer(2);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  const auto before = *store_->list().conversations().value();
  // The store is exchanged for one that cannot reach a backend, and the loaded list is put into it
  // so that there is something to lose.
  store_ = makeStore(offlineBackend());
  store_->list().replaceConversations(before);

  const struct {
    const char* name;
    std::function<runtime::Task<void>(ConversationsManager&)> call;
    const char* line;
  } cases[] = {
      {"page", [](ConversationsManager& s) { return s.history().fetchConversations(std::nullopt, 20, false); },
       "Could not load conversations: "},
      {"reload", [](ConversationsManager& s) { return s.history().reloadConversations(20); }, "Could not reload conversations: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the paging for each row, so that the error state checked below belongs to this
    // row's call.
    store_->history().restartPaging();
    await(c.call(*store_));
    EXPECT_EQ(store_->history().conversationsFetchState().value().which(), Case::errorFetching);
    EXPECT_NE(store_->history().conversationsFetchState().value().error(), nullptr);
    EXPECT_TRUE(record_.hasLine(c.line, telemetry::LogLevel::info));
    EXPECT_EQ(*store_->list().conversations().value(), before);
  }
  // The newest-conversation fetch fails without a trace.
  const auto lines = record_.lines.size();
  await(store_->history().fetchNewestConversation());
  EXPECT_EQ(*store_->list().conversations().value(), before);
  EXPECT_EQ(record_.lines.size(), lines);
}

TEST_F(ConversationHistoryTest, AnEditMadeWhileAPageIsOnItsWayIsKept) {
  createOnServer(2);
  const std::string unsaved = store_->list().conversations().value()->front().localID;
  // Spawned instead of awaited, so that the rename queued next can fall between the request and
  // its reply. If the fetch wrote back a list copied before the request, the new title would be
  // lost.
  auto handle = runtime::spawn(loop_, store_->history().fetchConversations(std::nullopt, 20, false));
  // Runs once the fetch has sent its request and waits for the reply.
  loop_.async([&] { store_->edits().setConversationTitle(unsaved, "Typed meanwhile"); });
  while (!handle.isDone()) spin(std::chrono::milliseconds(20));
  // The unsaved conversation and the two from the server.
  EXPECT_EQ(store_->list().conversations().value()->size(), 3u);
  EXPECT_EQ(store_->list().conversations().value()->front().title, "Typed meanwhile");
}

TEST_F(ConversationHistoryTest, ReloadMergesTheFirstPageIntoWhatIsLoaded) {
  const auto ids = createOnServer(3);  // ids[2] newest
  await(store_->history().fetchConversations(std::nullopt, 2, false));
  await(store_->history().fetchConversations(store_->history().conversationsFetchState().value().nextPageToken(), 2, false));
  // Remembered because a reload must not disturb the paging: a later fetch has to continue from
  // where the list had got to.
  const auto stateBefore = store_->history().conversationsFetchState().value();
  // ids[2] is open with a local title; ids[1] has loaded messages.
  const auto open = *listed(ids[2]);
  // Selection is what makes this entry the open one; the merge leaves the open conversation alone
  // and updates the others.
  store_->list().select(open.localID);
  store_->edits().setConversationTitle(open.localID, "Local title");
  const auto loadedEntry = *listed(ids[1]);
  models::Message hello;
  hello.localID = "m1";
  hello.message = "hello";
  store_->edits().replaceMessage(loadedEntry.localID, std::nullopt, hello);
  // Meanwhile on the server: both renamed, one new conversation.
  ASSERT_TRUE(run(backend_->conversations().updateConversation(ids[2], "Server title 2")).ok());
  // Renaming ids[1] after ids[2] makes it the more recent of the two. With the conversation
  // created next, the server's first two are the added one and ids[1], so ids[2] falls off a page
  // of 2.
  ASSERT_TRUE(run(backend_->conversations().updateConversation(ids[1], "Server title 1")).ok());
  const auto added = createOnServer(1)[0];

  await(store_->history().reloadConversations(2));
  EXPECT_EQ(store_->history().conversationsFetchState().value(), stateBefore);
  // Unsaved first, then newest first; ids[2] is still listed through its
  // entry from before (it is no longer on the first page).
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, added, ids[1], ids[2], ids[0]}));
  const auto merged = *listed(ids[1]);
  // The listed entry takes the server's title but keeps its local id and its loaded messages.
  // Replacing it outright would drop "hello".
  EXPECT_EQ(merged.localID, loadedEntry.localID);
  EXPECT_EQ(merged.title, "Server title 1");
  ASSERT_EQ(merged.messages.size(), 1u);
  EXPECT_EQ(merged.messages[0].message, "hello");
  EXPECT_EQ(listed(ids[2])->title, "Local title");

  // When the open conversation is on the page, its entry stays as it is.
  await(store_->history().reloadConversations(20));
  EXPECT_EQ(listed(ids[2])->title, "Local title");
  EXPECT_EQ(listed(ids[2])->localID, open.localID);
  // The unsaved conversation, the three original ones and the added one; the larger second reload
  // creates no duplicates.
  EXPECT_EQ(store_->list().conversations().value()->size(), 5u);
}

TEST_F(ConversationHistoryTest, NewestConversationGoesFirstAndTakesOverItsListedEntry) {
  const auto ids = createOnServer(2);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  const auto older = *listed(ids[0]);
  models::Message hello;
  hello.localID = "m1";
  // Gives the listed entry a message, so that the test can tell whether the newest-conversation
  // fetch keeps or drops what was loaded.
  store_->edits().replaceMessage(older.localID, std::nullopt, hello);
  // The voice session went on in the older conversation.
  ASSERT_TRUE(run(backend_->conversations().updateConversation(ids[0], "Talked")).ok());

  await(store_->history().fetchNewestConversation());
  // ids[0] moves ahead of ids[1] but stays behind the unsaved conversation, and it is listed once.
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, ids[0], ids[1]}));
  const auto entry = *listed(ids[0]);
  EXPECT_EQ(entry.localID, older.localID);
  EXPECT_EQ(entry.title, "Talked");
  // Unlike a reload, this fetch drops the loaded messages and keeps just the local id, while the
  // title comes from the server.
  EXPECT_TRUE(entry.messages.empty());

  const auto added = createOnServer(1)[0];
  await(store_->history().fetchNewestConversation());
  // A conversation that was not listed before goes to the same place, directly after the unsaved
  // one.
  EXPECT_EQ(listedServerIDs(), (MaybeIDs{std::nullopt, added, ids[0], ids[1]}));
}

TEST_F(ConversationHistoryTest, RenameAndDeleteReachTheServerAndThePublishedList) {
  const auto ids = createOnServer(3);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  std::vector<std::vector<Conversation>> published;
  auto sub = store_->list().conversations().sink([&](const ConversationListSnapshot& l) { published.push_back(*l); });
  // Subscribing may deliver the present list; emptied here, published holds just the results of
  // the two edits.
  published.clear();

  store_->history().updateConversationTitle(ids[1], "Renamed");
  ASSERT_TRUE(run(backend_->conversations().updateConversation(ids[1], "Renamed")).ok());
  store_->history().removeConversation(ids[2]);
  ASSERT_TRUE(run(backend_->conversations().softDeleteConversation(ids[2])).ok());
  // One publication for the rename and one for the removal. The first still has 4 entries: the
  // unsaved conversation and the three saved ones.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].size(), 4u);
  EXPECT_EQ(listed(ids[1])->title, "Renamed");
  EXPECT_FALSE(listed(ids[2]));

  // A store that starts from the server sees both edits.
  auto other = makeStore(backend_);
  await(other->history().fetchConversations(std::nullopt, 20, false));
  std::vector<std::string> titles;
  MaybeIDs otherIDs;
  // Both vectors are filled in the same pass, so titles[1] belongs to otherIDs[1], which is the
  // renamed conversation.
  for (const auto& c : *other->list().conversations().value()) {
    otherIDs.push_back(c.conversationID);
    titles.push_back(c.title);
  }
  EXPECT_EQ(otherIDs, (MaybeIDs{std::nullopt, ids[1], ids[0]}));
  EXPECT_EQ(titles[1], "Renamed");
}

TEST_F(ConversationHistoryTest, RenameAndRemoveMatchServerIdsOnly) {
  auto make = [&](std::optional<std::string> id, std::string title) {
    Conversation c = store_->context().makeEmptyConversation();
    c.conversationID = std::move(id);
    c.title = std::move(title);
    return c;
  };
  // Two entries share the server id "a" to show how the edits treat duplicates: the rename changes
  // the first match and leaves the twin, while the removal takes out both. The unsaved entry has
  // no server id and is not matched.
  std::vector<Conversation> list{make(std::nullopt, "unsaved"), make("a", "first"), make("a", "twin"), make("b", "b")};
  store_->list().replaceConversations(list);

  store_->history().updateConversationTitle("a", "renamed");
  // An id that is not listed changes nothing.
  store_->history().updateConversationTitle("missing", "x");
  auto after = *store_->list().conversations().value();
  EXPECT_EQ(after[1].title, "renamed");
  EXPECT_EQ(after[2].title, "twin");

  store_->history().removeConversation("a");
  after = *store_->list().conversations().value();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].title, "unsaved");
  EXPECT_EQ(after[1].title, "b");
}

TEST_F(ConversationHistoryTest, DeletingAllClearsTheListFirstEvenWhenTheServerFails) {
  createOnServer(2);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  const auto selectedBefore = store_->list().selectedConversationLocalID().value();

  EXPECT_TRUE(await(store_->history().softDeleteAllConversations()).ok());
  auto list = *store_->list().conversations().value();
  // Clearing does not leave the list empty: one conversation without server id or title remains,
  // and the selected local id is the same as before.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_TRUE(list[0].title.empty());
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), selectedBefore);
  // Asks the backend directly, since the store's cleared list says nothing about what the server
  // still holds.
  auto remaining = run(backend_->conversations().listConversations(20, std::nullopt, std::nullopt));
  ASSERT_TRUE(remaining.ok());
  EXPECT_TRUE(remaining.value().conversations.empty());

  store_ = makeStore(offlineBackend());
  Conversation saved = store_->context().makeEmptyConversation();
  saved.conversationID = "on-the-server";
  // Adds an entry with a server id, so that clearing has something to remove although this store
  // cannot load anything.
  store_->list().replaceConversations({store_->list().conversations().value()->front(), saved});
  EXPECT_FALSE(await(store_->history().softDeleteAllConversations()).ok());
  // The call reports the failure, yet the saved entry is gone: the list is cleared without
  // depending on the server's answer and is not restored afterwards.
  ASSERT_EQ(store_->list().conversations().value()->size(), 1u);
  EXPECT_FALSE((*store_->list().conversations().value())[0].conversationID);
}

}  // namespace
}  // namespace zorb::chat::testing
