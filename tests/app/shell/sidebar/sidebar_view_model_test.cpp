/*
 * Drives the sidebar's view model on a virtual-time loop, with a real conversation store and a
 * scripted backend. Typed text settles for 500 ms before it is searched, and tests step the loop
 * to just before or after that point to see what has been sent, published or cancelled. Deleting
 * and renaming change the store first and the server second, so those tests look at the store both
 * before and after the reply. Nothing happens between calls unless the loop is advanced, which
 * makes the order of typing and advancing part of each test.
 */
#include "app/shell/sidebar/sidebar_view_model.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/chat/conversation_history.h"
#include "app/chat/conversation_list.h"
#include "app/chat/store_fixture.h"
#include "app/shell/sidebar/fake_sidebar_backend.h"
#include "platform/runtime/task_handle.h"

namespace zorb::sidebar {
namespace {

using namespace std::chrono_literals;
using chat::testing::Collected;
using chat::testing::savedConversation;
using testing::FakeSidebarBackend;
using testing::ScriptedSearch;

class SidebarViewModelTest : public ::testing::Test, protected chat::testing::StoreFixture {
 protected:
  SidebarViewModelTest()
      : backend(std::make_shared<FakeSidebarBackend>()), model(SidebarViewModel::create(store, backend)) {}

  models::Conversation found(const std::string& id) {
    return savedConversation(id, models::Date::fromUnixSeconds(1'700'000'000));
  }
  std::optional<std::string> shownQuery() const {
    auto r = model->searchResults().value();
    return r ? std::optional(r->query) : std::nullopt;
  }
  void type(const std::string& text) { model->setSearchText(text); }
  void listOnStore(std::vector<models::Conversation> list) {
    store->list().replaceConversations(std::move(list));
  }
  // Gives "id:title" for saved conversations and skips unsaved ones; an untitled c2 reads "c2:".
  std::vector<std::string> storeTitles() const {
    std::vector<std::string> out;
    for (const auto& c : *store->list().conversations().value()) {
      if (c.conversationID) out.push_back(*c.conversationID + ":" + c.title);
    }
    return out;
  }
  template <class T>
  void runToEnd(runtime::Task<T> task) {
    // The handle is kept until the task is done. The one second is virtual time, and a task that
    // needs longer fails the assertion instead of hanging the test.
    auto handle = runtime::spawn(loop, std::move(task));
    loop.advance(1s);
    ASSERT_TRUE(handle.isDone());
  }

  std::shared_ptr<FakeSidebarBackend> backend;
  std::shared_ptr<SidebarViewModel> model;
};

TEST_F(SidebarViewModelTest, KeystrokesWithinTheDebounceRunOneSearchForTheLastText) {
  backend->searches["abc"] = ScriptedSearch{100ms, false, {found("c1"), found("c2")}};
  type("a");
  loop.advance(200ms);
  type("ab");
  loop.advance(200ms);
  type("abc");
  // The last keystroke came at 400 ms, so the search is due at 900. This step stops at 899, where
  // nothing may have been sent, and the next millisecond starts it; the scripted reply follows 100
  // ms later.
  loop.advance(499ms);
  EXPECT_TRUE(backend->searched.empty());
  loop.advance(1ms);
  EXPECT_EQ(backend->searched, std::vector<std::string>{"abc"});
  loop.advance(100ms);
  ASSERT_EQ(shownQuery(), "abc");
  EXPECT_EQ(model->searchResults().value()->conversations->size(), 2u);
  // The store can find an opened hit among the search results.
  EXPECT_EQ(store->list().searchResults().size(), 2u);
}

TEST_F(SidebarViewModelTest, SpacesSearchAndTheSameSettledTextSearchesAgain) {
  type("  ");
  loop.advance(600ms);
  type("x");
  loop.advance(600ms);
  type("  ");
  loop.advance(600ms);
  EXPECT_EQ(backend->searched, (std::vector<std::string>{"  ", "x", "  "}));
  // A direct call skips the settling time and does not compare with the last text, so the same two
  // spaces are sent a fourth time without the clock moving.
  model->searchConversations("  ");
  loop.runUntilIdle();
  EXPECT_EQ(backend->searched.size(), 4u);
}

TEST_F(SidebarViewModelTest, EmptyingTheFieldCancelsTheSearchAndDropsResultsAtOnce) {
  backend->searches["old"] = ScriptedSearch{10ms, false, {found("c1")}};
  backend->searches["slow"] = ScriptedSearch{2s, false, {found("c2")}};
  type("old");
  loop.advance(600ms);
  ASSERT_EQ(shownQuery(), "old");
  type("slow");
  loop.advance(600ms);
  ASSERT_TRUE(model->hasSearchTask());
  EXPECT_EQ(shownQuery(), "old");  // earlier results stay while settling and searching
  // The checks follow with no loop step between, so results and task must be gone when the call
  // returns. The 3 s afterwards run past the moment the 2 s reply would have arrived.
  type("");
  EXPECT_FALSE(model->searchResults().value().has_value());
  EXPECT_FALSE(model->hasSearchTask());
  loop.advance(3s);
  EXPECT_FALSE(model->searchResults().value().has_value());
}

// The list is drawn again for each publication of the results: the same
// text again neither publishes nor searches anew, and dropping results
// that are not there publishes nothing.
TEST_F(SidebarViewModelTest, TextAndResultsArePublishedOncePerChange) {
  backend->searches["trip"] = ScriptedSearch{10ms, false, {found("c1")}};
  // The collectors also record the value present when they are attached, so an empty text and
  // absent results are the first entries and are counted in the sizes below.
  Collected<std::string> texts(model->searchText());
  Collected<std::optional<SearchResults>> results(model->searchResults());
  type("");
  model->clearSearchResults();
  type("trip");
  loop.advance(300ms);
  type("trip");
  loop.advance(600ms);
  EXPECT_EQ(texts.values, (std::vector<std::string>{"", "trip"}));
  EXPECT_EQ(backend->searched, std::vector<std::string>{"trip"});
  type("trip");
  loop.advance(600ms);
  EXPECT_EQ(backend->searched.size(), 1u);
  ASSERT_EQ(results.values.size(), 2u);  // none at first, then the results
  EXPECT_EQ(results.values.back()->query, "trip");
  type("");
  model->clearSearchResults();
  loop.advance(600ms);
  ASSERT_EQ(results.values.size(), 3u);
  EXPECT_FALSE(results.values.back().has_value());
}

TEST_F(SidebarViewModelTest, ANewTextCancelsTheEarlierSearchWhoseListIsNeverShown) {
  backend->searches["first"] = ScriptedSearch{2s, false, {found("c1")}};
  backend->searches["second"] = ScriptedSearch{100ms, false, {found("c2"), found("c3")}};
  // Collects each publication, because a list for "first" that flashed up and was replaced would
  // not show in the final value. "first" starts at 500 ms and would answer at 2500, well within
  // the time run here.
  Collected<std::optional<SearchResults>> shown(model->searchResults());
  type("first");
  loop.advance(600ms);
  type("second");
  loop.advance(3s);
  ASSERT_EQ(shownQuery(), "second");
  for (const auto& r : shown.values) {
    if (r) {
      EXPECT_EQ(r->query, "second");
    }
  }
}

TEST_F(SidebarViewModelTest, AFailedSearchKeepsTheEarlierResultsAndLogs) {
  backend->searches["good"] = ScriptedSearch{10ms, false, {found("c1")}};
  backend->searches["bad"] = ScriptedSearch{10ms, true, {}};
  type("good");
  loop.advance(600ms);
  type("bad");
  loop.advance(600ms);
  EXPECT_EQ(shownQuery(), "good");
  // A failed search must clear its task as well, or the model would go on reporting a search.
  EXPECT_FALSE(model->hasSearchTask());
  EXPECT_TRUE(services.loggedContaining("Error searching conversations for [bad]: "));
}

TEST_F(SidebarViewModelTest, AnOlderFailingSearchLeavesTheNewerOneCancellable) {
  // The older search is started directly so that it is still running when
  // the newer one starts, as two settled texts in a row are.
  backend->searches["a"] = ScriptedSearch{1s, true, {}};
  backend->searches["ab"] = ScriptedSearch{3s, false, {found("c1")}};
  model->searchConversations("a");
  type("ab");
  loop.advance(600ms);  // "ab" starts and cancels "a", whose call then fails
  ASSERT_EQ(backend->searched, (std::vector<std::string>{"a", "ab"}));
  EXPECT_TRUE(services.loggedContaining("Error searching conversations for [a]: "));
  // The older search ends after the newer one has started, so its cleanup must leave the newer
  // task alone. If it cleared that task, emptying the field could no longer cancel "ab", and its
  // results would appear later.
  EXPECT_TRUE(model->hasSearchTask());
  type("");
  loop.advance(4s);
  EXPECT_FALSE(model->searchResults().value().has_value());
}

TEST_F(SidebarViewModelTest, ResultsOfATextNoLongerInTheFieldAreNotShown) {
  backend->searches["trip"] = ScriptedSearch{200ms, false, {found("c1")}};
  type("trip");
  loop.advance(600ms);  // searching
  type("tri");          // settling: the field no longer holds "trip"
  // "trip" started at 500 ms and answers at 700. This runs to 750, while "tri" is not searched
  // before 1100, so the reply arrives with no newer search to cancel it and must be dropped by
  // comparing it with the field.
  loop.advance(150ms);
  EXPECT_FALSE(model->searchResults().value().has_value());
}

TEST_F(SidebarViewModelTest, DeleteRemovesEveryLocalEntryAndTheServerCopy) {
  auto a = found("c1");
  auto b = found("c1");
  // Two entries share the server ID c1. Both must go, but the server is asked only once.
  listOnStore({a, b, found("c2")});
  runToEnd(model->deleteConversation("c1"));
  EXPECT_EQ(storeTitles(), std::vector<std::string>{"c2:"});
  EXPECT_EQ(backend->deleted, std::vector<std::string>{"c1"});
  EXPECT_EQ(services.eventCount("delete_convos_error"), 0u);
}

TEST_F(SidebarViewModelTest, ARefusedDeletePutsTheConversationBackAndSaysSo) {
  backend->deleteFails = true;
  auto kept = found("c1");
  kept.title = "Keep me";
  listOnStore({kept, found("c2")});
  Collected<std::string> notices(model->notices());
  auto handle = runtime::spawn(loop, model->deleteConversation("c1"));
  // The loop runs without moving time, so the store is seen after the local removal and before the
  // refusal arrives.
  loop.runUntilIdle();
  EXPECT_EQ(storeTitles(), std::vector<std::string>{"c2:"});  // gone at once
  loop.advance(1s);
  EXPECT_EQ(storeTitles().size(), 2u);
  EXPECT_TRUE(store->list().conversationWithServerID("c1").has_value());
  EXPECT_EQ(store->list().conversationWithServerID("c1")->title, "Keep me");
  ASSERT_EQ(services.eventCount("delete_convos_error"), 1u);
  const auto& props = *services.events.back().properties;
  EXPECT_EQ(props.at("deleteAll"), telemetry::AnalyticsValue(false));
  EXPECT_EQ(services.events.back().trackers, telemetry::allTrackers());
  EXPECT_TRUE(services.loggedContaining("Error deleting conversation c1: "));
  EXPECT_EQ(notices.values.size(), 1u);
}

TEST_F(SidebarViewModelTest, RenameSendsTheTitleAsGivenAlsoEmpty) {
  auto c = found("c1");
  c.title = "Old";
  listOnStore({c});
  runToEnd(model->renameConversation("c1", ""));
  EXPECT_EQ(storeTitles(), std::vector<std::string>{"c1:"});
  ASSERT_EQ(backend->renamed.size(), 1u);
  EXPECT_EQ(backend->renamed[0].second, "");
}

TEST_F(SidebarViewModelTest, ARefusedRenamePutsTheOldTitleBack) {
  backend->updateFails = true;
  auto c = found("c1");
  c.title = "Old";
  listOnStore({c});
  Collected<std::string> notices(model->notices());
  auto handle = runtime::spawn(loop, model->renameConversation("c1", "New \xE2\x80\x8F\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n*"));
  loop.runUntilIdle();
  // Only the plain start of the title is compared, which is enough to tell the new title from
  // "Old" before the refusal restores it.
  EXPECT_EQ(store->list().conversationWithServerID("c1")->title.substr(0, 4), "New ");
  loop.advance(1s);
  EXPECT_EQ(storeTitles(), std::vector<std::string>{"c1:Old"});
  EXPECT_TRUE(services.loggedContaining("Error renaming conversation c1: "));
  EXPECT_EQ(notices.values.size(), 1u);
}

}  // namespace
}  // namespace zorb::sidebar
