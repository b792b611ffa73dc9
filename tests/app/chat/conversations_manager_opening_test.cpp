// Opening conversations from the history and by id, the re-read after a
// voice session, and the companion conversation links, against the
// development backend.

#include <gtest/gtest.h>

#include "api/backend/recorded_event.h"
#include "app/chat/history_fixture.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::chat::testing {
namespace {

using telemetry::AnalyticsNull;
using telemetry::AnalyticsValue;

// Fixture for opening conversations: the helpers add turns on the server behind the store's back,
// count backend calls, and pick out the one analytics event an opening logs.
class OpeningTest : public HistoryFixture {
 protected:
  // One more finished turn in a conversation on the server.
  void addTurn(const std::string& conversationID, const std::string& prompt) {
    // The turn goes straight to the backend, not through the store, so the store's copy stays as
    // it was until something loads the conversation again.
    auto sequence = backend_->replies().appChatClient().addResponse(backend_->headersWithRequestID());
    zorb_api::AddResponseRequest request;
    request.set_conversation_id(conversationID);
    request.set_message(prompt);
    ASSERT_FALSE(sequence->send(request));
    // The stream is a by-value parameter and the lambda captures nothing, so the coroutine frame
    // owns all it needs across suspensions. An empty pull is the end of the stream and gives true;
    // a pulled error gives false.
    auto drain = [](std::shared_ptr<backend::AddResponseStream> s) -> runtime::Task<bool> {
      for (;;) {
        auto pulled = co_await s->next();
        if (!pulled) co_return true;
        if (!pulled->ok()) co_return false;
      }
    };
    EXPECT_TRUE(run(drain(backend_->replies().consumeAddResponseStream(sequence, "test", ""))));
  }

  // Counts over all events the context has recorded so far, so a test compares two readings rather
  // than expecting an absolute number.
  int calls(const std::string& procedure) const {
    int n = 0;
    for (const auto& e : context_->events()) n += e.name == procedure + "_start";
    return n;
  }

  // Expects exactly one opening event since the record was last cleared, so a test that opens
  // twice must clear record_.events in between. With no event the expectation fails and the result
  // is empty.
  std::optional<telemetry::AnalyticsProperties> openedEvent() {
    auto events = record_.eventsNamed("load_conversation_from_history");
    EXPECT_EQ(events.size(), 1u);
    if (events.empty()) return std::nullopt;
    return events.back().properties;
  }
};

TEST_F(OpeningTest, OpeningFromTheListSelectsAtOnceLoadsAndSelectsTheLoadedEntry) {
  auto [older, olderReply] = conversationWithTurn(*backend_, "first question");
  auto [id, reply] = conversationWithTurn(*backend_, "second question");
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  // A copy taken before the opening, so its local ID can be compared with the selections made
  // later.
  const auto entry = *listed(id);
  std::vector<std::string> selections;
  std::vector<std::string> fromSidebar, switched;
  std::vector<std::size_t> changedCounts;
  auto s1 = store_->list().selectedConversationLocalID().sink([&](const std::string& l) { selections.push_back(l); });
  auto s2 = store_->selectedConversationFromSidebarChanged().sink(
      [&](const Conversation& c) { fromSidebar.push_back(*c.conversationID); });
  auto s3 = store_->switchedToConversationFromHistory().sink([&](const std::string& s) { switched.push_back(s); });
  auto s4 = store_->list().selectedConversationChanged().sink(
      [&](const Conversation& c) { changedCounts.push_back(c.messages.size()); });
  // Subscribing already delivers the current selection; clearing it leaves only what the opening
  // itself selects.
  selections.clear();

  await(store_->openConversationFromList(id));
  EXPECT_EQ(switched, std::vector<std::string>{id});
  EXPECT_EQ(fromSidebar, std::vector<std::string>{id});
  // The same local ID arrives twice, once at once and once after the load, because this publisher
  // repeats equal values.
  EXPECT_EQ(selections, (std::vector<std::string>{entry.localID, entry.localID}));
  // Only the first and last announcements are pinned down; others may come between them.
  ASSERT_GE(changedCounts.size(), 2u);
  EXPECT_EQ(changedCounts.front(), 0u);  // at once, before the load
  EXPECT_EQ(changedCounts.back(), 2u);   // the question and the reply
  EXPECT_EQ(store_->list().selectedConversation().messages.size(), 2u);
  auto props = openedEvent();
  ASSERT_TRUE(props);
  EXPECT_EQ((*props)["source"], AnalyticsValue(std::string("conversations")));
  EXPECT_EQ((*props)["count"], AnalyticsValue(std::int64_t{2}));
  // The unsaved conversation stands at 0, the newer saved one at 1 and the older at 2.
  EXPECT_EQ((*props)["index"], AnalyticsValue(std::int64_t{1}));
}

TEST_F(OpeningTest, AFailedLoadOrAMoveElsewhereKeepsTheSelectionAndLogsNullCountAndIndex) {
  const auto ids = createOnServer(2);
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  // Deleted directly on the backend, so the store still lists the entry and the opening can select
  // it before the load fails.
  ASSERT_TRUE(run(backend_->conversations().softDeleteConversation(ids[1])).ok());  // gone on the server only

  await(store_->openConversationFromList(ids[1]));
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), listed(ids[1])->localID);
  EXPECT_TRUE(record_.hasLine("[From list] failed to load conversation by ID " + ids[1] + ": ",
                              telemetry::LogLevel::error));
  auto props = openedEvent();
  ASSERT_TRUE(props);
  EXPECT_EQ((*props)["count"], AnalyticsValue(AnalyticsNull{}));
  EXPECT_EQ((*props)["index"], AnalyticsValue(AnalyticsNull{}));

  // The user picks another conversation while the load is on its way.
  record_.events.clear();
  const std::string elsewhere = store_->list().conversations().value()->front().localID;
  // The hook runs inside the logging call, which places the user's choice after the opening's
  // first selection and before the load's result.
  record_.onLine = [&](std::string_view line) {
    // The load has begun: the opening has made its first selection.
    if (line.starts_with("Loading conversation ")) store_->list().select(elsewhere);
  };
  await(store_->openConversationFromList(ids[0]));
  // The hook refers to locals of this test while record_ belongs to the fixture, so it must not
  // stay set after the body ends.
  record_.onLine = nullptr;
  // The load finishing later does not take the selection back from the user's choice.
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), elsewhere);
  props = openedEvent();
  ASSERT_TRUE(props);
  EXPECT_EQ((*props)["count"], AnalyticsValue(AnalyticsNull{}));
}

TEST_F(OpeningTest, OpeningByIdUsesLoadedMessagesAndPointsAtTheImage) {
  auto [id, reply] = conversationWithTurn(*backend_, "draw a cat");
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  await(store_->openConversationFromImages(id, std::nullopt));  // not loaded yet: loads
  // Baseline for the second opening, which must leave this count unchanged.
  const int loads = calls("get_conversation");
  EXPECT_GT(loads, 0);
  const auto entry = *listed(id);
  ASSERT_EQ(entry.messages.size(), 2u);
  // The URL goes on the second image of the reply, so looking only at a message's first image
  // would not find it.
  store_->edits().updateMessage(entry.localID, entry.messages[1].localID, [](models::Message& m) {
    m.generatedImages.resize(2);
    m.generatedImages[1].url = "https://images.example/cat.png";
  });
  std::vector<std::string> pointed;
  auto sub = store_->selectedMessageWithImage().sink([&](const models::Message& m) { pointed.push_back(m.localID); });
  // Moves the selection away, so the check after the second opening shows that it was really set
  // again.
  store_->list().select(store_->list().conversations().value()->front().localID);
  record_.events.clear();

  await(store_->openConversationFromImages(id, "https://images.example/cat.png"));
  EXPECT_EQ(calls("get_conversation"), loads);  // listed with messages: no load
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), entry.localID);
  EXPECT_EQ(pointed, std::vector<std::string>{entry.messages[1].localID});
  auto props = openedEvent();
  ASSERT_TRUE(props);
  // Compares the whole property set: an opening from the images logs the source and neither count
  // nor index.
  EXPECT_EQ(*props, (telemetry::AnalyticsProperties{{"source", AnalyticsValue(std::string("media"))}}));

  // Not listed and not on the server: nothing is selected, the event is logged.
  record_.events.clear();
  const auto selected = store_->list().selectedConversationLocalID().value();
  await(store_->openConversationFromImages("conv-404", std::nullopt));
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), selected);
  EXPECT_TRUE(record_.hasLine("[From images] failed to load conversation by ID conv-404: ", telemetry::LogLevel::error));
  EXPECT_TRUE(openedEvent());
}

TEST_F(OpeningTest, AfterAVoiceSessionTheTranscriptHearsOfNewRepliesOnly) {
  auto [id, reply] = conversationWithTurn(*backend_, "hello");
  await(store_->history().fetchConversations(std::nullopt, 20, false));
  await(store_->openConversationFromList(id));
  std::vector<std::size_t> reloaded;
  auto sub = store_->reloadedAudioConversation().sink([&](const Conversation& c) { reloaded.push_back(c.messages.size()); });

  await(store_->reloadAudioConversation());
  // Time for a late announcement to arrive; without it the empty list could just mean that nothing
  // had been delivered yet.
  spin(std::chrono::milliseconds(700));
  EXPECT_TRUE(reloaded.empty());

  addTurn(id, "said by voice");
  await(store_->reloadAudioConversation());
  // Two messages from the first turn and two from the one added on the server make 4, announced
  // once.
  EXPECT_EQ(reloaded, std::vector<std::size_t>{4});
  EXPECT_EQ(store_->list().selectedConversation().messages.size(), 4u);
}

TEST_F(OpeningTest, WithTheGateOnAnUnsavedSelectionOpensTheNewestConversationAfterVoice) {
  auto [id, reply] = conversationWithTurn(*backend_, "voice chat");
  record_.gates["continue_audio_conversation_enabled"] = true;
  ASSERT_FALSE(store_->list().selectedConversation().conversationID);

  await(store_->refreshAfterVoiceConversation());
  EXPECT_EQ(store_->list().selectedConversation().conversationID, id);
  EXPECT_EQ(store_->list().selectedConversation().messages.size(), 2u);

  // With the gate off only the newest conversation is fetched.
  auto other = conversationWithTurn(*backend_, "another");
  record_.gates["continue_audio_conversation_enabled"] = false;
  // Leaves the conversation opened above, so the final check can tell whether the refresh selects
  // the newest one.
  store_->list().select(store_->context().makeEmptyConversation().localID);
  await(store_->refreshAfterVoiceConversation());
  // Being listed shows that the newest conversation was fetched; the last check shows that it was
  // not opened.
  ASSERT_TRUE(listed(other.first));
  EXPECT_EQ((*store_->list().conversations().value())[0].conversationID, std::nullopt);
  EXPECT_NE(store_->list().selectedConversation().conversationID, other.first);
}

class CompanionLinksTest : public HistoryFixture {};

TEST_F(CompanionLinksTest, ServerLinksWinAndStoredLinksOfOtherCompanionsFollow) {
  using Links = std::vector<models::FriendConversation>;
  // Server links come first and are all kept, even two for one companion. A stored link follows
  // only if its companion has none yet: with no server links, A-1, A-4, B-3 become A-1, B-3, as
  // the first stored link of A wins.
  const struct {
    const char* name;
    Links server;
    Links stored;
    Links merged;
  } cases[] = {
      {"server wins", {{"A", "2"}}, {{"A", "1"}, {"B", "3"}}, {{"A", "2"}, {"B", "3"}}},
      {"empty server list", {}, {{"A", "1"}, {"A", "4"}, {"B", "3"}}, {{"A", "1"}, {"B", "3"}}},
      {"two server links", {{"A", "5"}, {"A", "6"}}, {}, {{"A", "5"}, {"A", "6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new backend for each case keeps the links of earlier cases out; the store is then rebuilt
    // on it.
    auto user = makeBackend();
    signIn(*user);
    for (const auto& link : c.server) {
      // Ending a session with a conversation ID is what puts the link on the server.
      ASSERT_TRUE(run(user->companions().endAvatarsSession(link.avatarID, "", {}, link.conversationID)).ok());
    }
    store_ = makeStore(user);
    record_.friends = c.stored;
    EXPECT_TRUE(await(store_->fetchCompanionConversations()).ok());
    EXPECT_EQ(record_.friends, std::optional<Links>(c.merged));
  }
}

TEST_F(CompanionLinksTest, FailuresAndAMissingUserManagerLeaveTheStoredLinks) {
  ASSERT_TRUE(run(backend_->companions().endAvatarsSession("A", "", {}, "2")).ok());
  // The server does have a link here, so the check below shows that a successful fetch stores
  // nothing when there is nowhere to keep it.
  record_.friends.reset();  // no user manager
  EXPECT_TRUE(await(store_->fetchCompanionConversations()).ok());
  EXPECT_FALSE(record_.friends);

  record_.friends = std::vector<models::FriendConversation>{{"A", "1"}};
  // The fetch now fails, and the stored link must survive: a failure is not treated as an empty
  // server list to merge.
  store_ = makeStore(offlineBackend());
  EXPECT_FALSE(await(store_->fetchCompanionConversations()).ok());
  EXPECT_EQ(record_.friends, (std::vector<models::FriendConversation>{{"A", "1"}}));
}

}  // namespace
}  // namespace zorb::chat::testing
