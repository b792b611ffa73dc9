// The sidebar against the development backend with the real conversation
// store: paging, refresh, search, pin, rename, delete and their failures.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "app/chat/history_fixture.h"
#include "tests/app/shell/sidebar/recording_sidebar_host.h"
#include "app/shell/sidebar/sidebar_controller.h"

namespace zorb::sidebar {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using chat::ConversationsFetchState;

// Runs the real store and controller against the backend and records just the main screen. Results
// arrive in two steps: the store's list changes first, which `listed` and `serverIDs` show, and
// the sidebar's rows follow after the one-second intake throttle. Hence the pattern in these
// tests: wait on a condition with `spinUntil`, then `spin(1100ms)` before reading `rows` or
// `content`.
class SidebarEndToEndTest : public chat::testing::HistoryFixture {
 protected:
  // The base goes first because `store_` and `backend_` are used here. The sidebar's backend is
  // handed a function that owns a copy of `backend_` and does not read the fixture's member later.
  void SetUp() override {
    HistoryFixture::SetUp();
    host_ = std::make_shared<RecordingSidebarHost>();
    sidebarBackend_ = std::make_shared<ZorbSidebarBackend>([b = backend_] { return b; });
    model_ = SidebarViewModel::create(store_, sidebarBackend_);
    sidebar_ = SidebarController::create(store_, model_, host_);
    sidebar_->start();
  }
  // The reverse of the set-up order: the controller, then the model, then the base with the store
  // they use.
  void TearDown() override {
    sidebar_.reset();
    model_.reset();
    HistoryFixture::TearDown();
  }

  // Spins until `done` holds or five seconds pass.
  bool spinUntil(const std::function<bool()>& done) {
    // 100 rounds of 50 ms make the five seconds. `done` is tested before each round, so a
    // condition already true costs no wait, and once more for the result, so it has to be
    // repeatable without side effects.
    for (int i = 0; i < 100 && !done(); ++i) spin(50ms);
    return done();
  }
  std::vector<std::string> serverIDs() const {
    std::vector<std::string> out;
    for (const auto& id : listedServerIDs()) {
      if (id) out.push_back(*id);
    }
    return out;
  }
  ConversationsFetchState fetchState() const { return store_->history().conversationsFetchState().value(); }
  RowList rows() { return sidebar_->content(models::Date::now(loop_.clock()), 0).rows; }
  // Looks through the history rows and then the pinned ones, because a pinned conversation leaves
  // `rows`. Several tests dereference the result directly, which needs the page loaded and the
  // throttle passed first.
  std::optional<ConversationRow> row(const std::string& id) {
    for (const auto& r : rows()) {
      if (r.conversationID() == id) return r;
    }
    for (const auto& r : sidebar_->content(models::Date::now(loop_.clock()), 0).pinned) {
      if (r.conversationID() == id) return r;
    }
    return std::nullopt;
  }
  void titleOnServer(const std::string& id, const std::string& title) {
    ASSERT_TRUE(run(backend_->conversations().updateConversation(id, title)).ok());
  }
  void loadFirstPage() {
    sidebar_->loadNextPage();
    // The wait ends on success and on error alike, since it tests just that fetching is over. A
    // failing ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(spinUntil([&] { return !fetchState().is(ConversationsFetchState::Case::startedFetching); }));
    spin(1100ms);  // the one-second intake throttle
  }

  std::shared_ptr<RecordingSidebarHost> host_;
  std::shared_ptr<ZorbSidebarBackend> sidebarBackend_;
  std::shared_ptr<SidebarViewModel> model_;
  std::shared_ptr<SidebarController> sidebar_;
};

TEST_F(SidebarEndToEndTest, PagesToTheEndOnceEachWithoutDuplicates) {
  createOnServer(120);
  // The footer appears three times before the first page arrives: one request.
  sidebar_->loadNextPage();
  sidebar_->loadNextPage();
  sidebar_->loadNextPage();
  ASSERT_TRUE(spinUntil([&] { return fetchState().is(ConversationsFetchState::Case::fetchedSome); }));
  EXPECT_EQ(serverIDs().size(), 50u);
  // With pages of 50 the list grows 50, 100, 120. The loop stops at the `fetchedAll` state, and
  // its limit of 5 keeps a state that never arrives from hanging the test.
  for (int page = 0; page < 5 && !fetchState().is(ConversationsFetchState::Case::fetchedAll); ++page) {
    const auto before = serverIDs().size();
    sidebar_->loadNextPage();
    sidebar_->loadNextPage();
    ASSERT_TRUE(spinUntil([&] { return serverIDs().size() > before; }));
    spin(100ms);
  }
  EXPECT_TRUE(fetchState().is(ConversationsFetchState::Case::fetchedAll));
  auto ids = serverIDs();
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
  EXPECT_EQ(ids.size(), 120u);
  spin(1100ms);
  EXPECT_EQ(rows().size(), 120u);
  EXPECT_FALSE(sidebar_->content(models::Date::now(loop_.clock()), 0).pagingFooterShown);
}

TEST_F(SidebarEndToEndTest, OpeningTheSidebarRefreshesTheFirstPageAndFetchesAMissingProfile) {
  auto ids = createOnServer(3);
  host_->sidebarShown.send(appui::SidebarLayout::left);
  ASSERT_TRUE(spinUntil([&] { return listedServerIDs().size() >= 3; }));
  ASSERT_TRUE(spinUntil([&] {
    return std::count(host_->calls.begin(), host_->calls.end(), "fetchUserProfile") == 1;
  }));
  spin(1100ms);
  EXPECT_EQ(rows().size(), 3u);
  // Closing refreshes nothing; a new conversation elsewhere shows after the
  // next opening.
  host_->sidebarShown.send(appui::SidebarLayout::none);
  auto later = createOnServer(1);
  spin(1200ms);
  EXPECT_FALSE(listed(later[0]).has_value());
  // The earlier fetch delivered nothing because `fetchedProfile` is empty. An empty `UserProfile`
  // is still a profile, so the next opening finds none missing and the count stays at 1.
  host_->profileSubject.send(models::UserProfile{});
  host_->sidebarShown.send(appui::SidebarLayout::left);
  ASSERT_TRUE(spinUntil([&] { return listed(later[0]).has_value(); }));
  EXPECT_EQ(std::count(host_->calls.begin(), host_->calls.end(), "fetchUserProfile"), 1);
}

// Opening the sidebar refreshes the first page, and a refresh that finds
// the history as it was hands the store's list over again: the column keeps
// its listing and publishes nothing, so nothing draws it again at rest.
TEST_F(SidebarEndToEndTest, ARefreshThatFindsNothingNewPublishesNothing) {
  createOnServer(3);
  loadFirstPage();
  int lists = 0;
  // `dropFirst` leaves out the value a new subscriber gets at once, so the counter starts at 0 and
  // counts what comes after.
  auto listed = store_->list().conversations().dropFirst().sink([&](const chat::ConversationListSnapshot&) { ++lists; });
  int states = 0;
  auto published = sidebar_->state().dropFirst().sink([&](const SidebarState&) { ++states; });
  const auto shown = sidebar_->state().value().conversations;
  host_->sidebarShown.send(appui::SidebarLayout::left);
  // Waiting for the store to hand over its list proves that a refresh took place; without it, zero
  // publications would also hold if nothing had happened.
  ASSERT_TRUE(spinUntil([&] { return lists > 0; })) << "no refresh";
  spin(1100ms);  // the one-second intake throttle
  EXPECT_EQ(states, 0);
  // Compares addresses, not contents: the listing must be the same object. `shown` keeps the old
  // one alive, so a new listing could not take its address.
  EXPECT_EQ(sidebar_->state().value().conversations.get(), shown.get());
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(SidebarEndToEndTest, PullToRefreshBringsNewConversationsAndLastsASecond) {
  createOnServer(2);
  loadFirstPage();
  // Created after the first page was loaded, so the reload is what brings it in. The 950 ms bound
  // below leaves a little room under the one second.
  auto fresh = createOnServer(1);
  const auto started = std::chrono::steady_clock::now();
  await(sidebar_->reload());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 950ms);
  EXPECT_TRUE(listed(fresh[0]).has_value());
}

TEST_F(SidebarEndToEndTest, SearchFindsNoneOneOrMany) {
  auto ids = createOnServer(4);
  titleOnServer(ids[0], "Trip to Rome");
  titleOnServer(ids[1], "Trip to Z\u00fcrich");
  titleOnServer(ids[2], "Tax return");
  // Counts as the third match for "Trip", so asterisks and a line break in a title do not keep it
  // from being found.
  titleOnServer(ids[3], "Trip *notes*\nwith a line break \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  const struct {
    const char* text;
    std::size_t count;
    const char* header;
  } cases[] = {{"zzz", 0, "No results for 'zzz'"},
               {"Tax", 1, "1 result for 'Tax'"},
               {"Trip", 3, "3 results for 'Trip'"},
               // Whatever the case of the letters, however an accent is written.
               {"trip", 3, "3 results for 'trip'"},
               {"ZU\u0308RICH", 1, "1 result for 'ZU\u0308RICH'"}};
  for (const auto& c : cases) {
    model_->setSearchText(c.text);
    // The results of the previous case may still stand, so the wait asks for results that carry
    // this query.
    ASSERT_TRUE(spinUntil([&] {
      auto r = model_->searchResults().value();
      return r && r->query == c.text;
    })) << c.text;
    auto content = sidebar_->content(models::Date::now(loop_.clock()), 0);
    EXPECT_EQ(content.searchRows.count, c.count) << c.text;
    EXPECT_EQ(content.searchHeader, c.header);
    EXPECT_FALSE(content.pagingFooterShown);
  }
  model_->setSearchText("");
  EXPECT_FALSE(model_->searchResults().value().has_value());
}

TEST_F(SidebarEndToEndTest, PinAndUnpinMoveTheRowBetweenSections) {
  record_.gates["ios_pinned_chats_enabled"] = true;
  host_->gates["ios_pinned_chats_enabled"] = true;
  auto ids = createOnServer(2);
  loadFirstPage();
  auto target = row(ids[0]);
  ASSERT_TRUE(target);
  EXPECT_EQ(sidebar_->menuItems(*target).front(), "Pin Conversation");
  sidebar_->togglePin(*target);
  ASSERT_TRUE(spinUntil([&] { return listed(ids[0]) && listed(ids[0])->starred; }));
  spin(1100ms);
  auto content = sidebar_->content(models::Date::now(loop_.clock()), 0);
  ASSERT_EQ(content.pinned.size(), 1u);
  EXPECT_EQ(content.pinned[0].conversationID(), ids[0]);
  EXPECT_EQ(content.rows.size(), 1u);
  EXPECT_EQ(sidebar_->menuItems(content.pinned[0]).front(), "Unpin Conversation");
  // Asks the server too, so a pin that changed just the local list would fail here.
  auto starred = run(backend_->conversations().listConversations(20, std::nullopt, true));
  ASSERT_TRUE(starred.ok());
  EXPECT_EQ(starred.value().conversations.size(), 1u);

  sidebar_->togglePin(content.pinned[0]);
  ASSERT_TRUE(spinUntil([&] { return listed(ids[0]) && !listed(ids[0])->starred; }));
  spin(1100ms);
  EXPECT_TRUE(sidebar_->content(models::Date::now(loop_.clock()), 0).pinned.empty());
}

TEST_F(SidebarEndToEndTest, RenameReachesTheServerAlsoWhenEmpty) {
  auto ids = createOnServer(1);
  titleOnServer(ids[0], "Before");
  loadFirstPage();
  sidebar_->rename(*row(ids[0]), "After");
  // `rename` returns without waiting, so the server is polled until the title arrives.
  ASSERT_TRUE(spinUntil([&] { return run(backend_->conversations().getConversation(ids[0])).value().title == "After"; }));
  sidebar_->rename(*row(ids[0]), "");
  ASSERT_TRUE(spinUntil([&] { return run(backend_->conversations().getConversation(ids[0])).value().title.empty(); }));
  spin(1100ms);
  // The stored title stays empty; the placeholder is made when the row is shown.
  EXPECT_EQ(row(ids[0])->shownTitle(), "New conversation");
}

TEST_F(SidebarEndToEndTest, AnyUserTextIsSearchedAndStoredAsTyped) {
  auto ids = createOnServer(1);
  loadFirstPage();
  const std::string odd = "\xF0\x9F\x98\x80 \xE2\x80\xAE\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D *x*\n\ttab";
  const std::string longText(20000, 'w');
  for (const std::string& text : {odd, longText}) {
    model_->setSearchText(text);
    ASSERT_TRUE(spinUntil([&] {
      auto r = model_->searchResults().value();
      return r && r->query == text;
    }));
    // Results are present and empty, which differs from having no results value, the state once
    // the search text is cleared.
    EXPECT_EQ(model_->searchResults().value()->conversations->size(), 0u);
    model_->setSearchText("");  // the history shows again
    auto target = row(ids[0]);
    ASSERT_TRUE(target);
    sidebar_->rename(*target, text);
    ASSERT_TRUE(spinUntil([&] { return run(backend_->conversations().getConversation(ids[0])).value().title == text; }));
    spin(1100ms);
    EXPECT_EQ(listed(ids[0])->title, text);
  }
}

TEST_F(SidebarEndToEndTest, DeletingTheOpenConversationStartsANewOneFirst) {
  auto ids = createOnServer(2);
  loadFirstPage();
  store_->list().select(listed(ids[0])->localID);
  spin(1100ms);
  auto open = row(ids[0]);
  ASSERT_TRUE(open && open->selected());
  sidebar_->confirmDeletion(*open);
  // Checked without a spin: the selection has moved by the time `confirmDeletion` returns, before
  // the deletion is looked for.
  EXPECT_NE(store_->list().selectedConversationLocalID().value(), open->localID());
  spin(50ms);
  EXPECT_FALSE(listed(ids[0]).has_value());
  ASSERT_TRUE(spinUntil([&] {
    auto deleted = run(backend_->conversations().listSoftDeletedConversations());
    return deleted.ok() && deleted.value().size() == 1;
  }));

  // Another conversation: the open one stays selected.
  const auto selected = store_->list().selectedConversationLocalID().value();
  spin(1100ms);
  sidebar_->confirmDeletion(*row(ids[1]));
  spin(50ms);
  EXPECT_EQ(store_->list().selectedConversationLocalID().value(), selected);
  EXPECT_FALSE(listed(ids[1]).has_value());
  ASSERT_TRUE(spinUntil([&] { return run(backend_->conversations().listSoftDeletedConversations()).value().size() == 2; }));
  EXPECT_TRUE(record_.eventsNamed("delete_convos_error").empty());
}

TEST_F(SidebarEndToEndTest, RefusedChangesComeBackAndAreLoggedAndAnnounced) {
  auto ids = createOnServer(1);
  titleOnServer(ids[0], "Kept");
  loadFirstPage();
  // The sidebar's calls go to a server that cannot be reached.
  auto offline = offlineBackend();
  // A second view model over the same store: the list is the real one, but the calls this model
  // makes fail. A refused change must therefore leave the list showing the conversation as it was.
  auto unreachable = SidebarViewModel::create(store_, std::make_shared<ZorbSidebarBackend>([offline] { return offline; }));
  std::vector<std::string> notices;
  auto sub = unreachable->notices().sink([&](const std::string& n) { notices.push_back(n); });
  await(unreachable->renameConversation(ids[0], "Lost"));
  EXPECT_EQ(listed(ids[0])->title, "Kept");
  await(unreachable->deleteConversation(ids[0]));
  EXPECT_TRUE(listed(ids[0]).has_value());
  EXPECT_EQ(record_.eventsNamed("delete_convos_error").size(), 1u);
  EXPECT_TRUE(record_.hasLine("Error deleting conversation " + ids[0] + ": ", telemetry::LogLevel::error));
  EXPECT_TRUE(record_.hasLine("Error renaming conversation " + ids[0] + ": ", telemetry::LogLevel::error));
  unreachable->searchConversations("Kept");
  ASSERT_TRUE(spinUntil([&] { return record_.hasLine("Error searching conversations for [Kept]: ", telemetry::LogLevel::error); }));
  EXPECT_FALSE(unreachable->searchResults().value().has_value());
  // Three requests failed, the rename, the deletion and the search, but two notices are expected;
  // the log has a line for each of the three.
  EXPECT_EQ(notices.size(), 2u);
  // The server still has it, under its title.
  EXPECT_EQ(run(backend_->conversations().getConversation(ids[0])).value().title, "Kept");
}

TEST_F(SidebarEndToEndTest, AFailedPageMayBeAskedForAgain) {
  createOnServer(3);
  // Paging fails here because the store has the unreachable backend; the view model gets the
  // working one, so the error comes from the store's history alone.
  auto broken = makeStore(offlineBackend());
  auto host = std::make_shared<RecordingSidebarHost>();
  auto sidebar = SidebarController::create(broken, SidebarViewModel::create(broken, sidebarBackend_), host);
  sidebar->start();
  sidebar->loadNextPage();
  ASSERT_TRUE(spinUntil([&] {
    return broken->history().conversationsFetchState().value().is(ConversationsFetchState::Case::errorFetching);
  }));
  spin(1100ms);
  auto content = sidebar->content(models::Date::now(loop_.clock()), 0);
  EXPECT_EQ(content.area, MainArea::emptyState);
  EXPECT_EQ(emptyStateContent(content.fetchState, std::nullopt, true).buttonTitle, "Retry");
  // The error state names no token: the first page is asked for again.
  sidebar->loadNextPage();
  spin(300ms);
  EXPECT_TRUE(record_.hasLine("Could not load conversations: ", telemetry::LogLevel::info));
}

TEST_F(SidebarEndToEndTest, TappingARowClosesTheSidebarAndOpensItOnce) {
  auto ids = createOnServer(2);
  loadFirstPage();
  host_->calls.clear();
  // The second row is opened before the first opening's task has run its course. Both taps leave
  // their five immediate lines, but the first opening is cancelled, so one "open" line follows,
  // for `ids[1]`.
  sidebar_->openConversation(*row(ids[0]));
  EXPECT_EQ(model_->scrollIndicatorVisibility().value(), ScrollIndicatorVisibility::never);
  sidebar_->openConversation(*row(ids[1]));
  spin(100ms);
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"clearOverride", "last " + ids[0], "showLayout none", "closeSheet",
                                                    "hideGallery", "clearOverride", "last " + ids[1],
                                                    "showLayout none", "closeSheet", "hideGallery", "open " + ids[1]}));
  EXPECT_EQ(host_->impacts, 2);
  // The indicator is hidden at the tap and returns to automatic after a delay, which the 600 ms of
  // spinning cover.
  spin(500ms);
  EXPECT_EQ(model_->scrollIndicatorVisibility().value(), ScrollIndicatorVisibility::automatic);
}

TEST_F(SidebarEndToEndTest, RootChoicesFollowSessionGatesAndCompanions) {
  auto ids = createOnServer(3);
  // Starred on the server before the page is loaded, so the load brings the mark along.
  ASSERT_TRUE(run(backend_->conversations().updateConversationFromStore(ids[1], true)).ok());
  host_->friends = {{"ani", ids[2]}};
  loadFirstPage();
  auto content = sidebar_->content(models::Date::now(loop_.clock()), 0);
  EXPECT_TRUE(content.visible);
  EXPECT_EQ(content.rows.size(), 2u);  // the companion conversation is left out
  EXPECT_TRUE(content.pinned.empty());
  // The host's gate takes effect at the next `content` without a reload. The starred `ids[1]`
  // stood among the 2 ordinary rows while the gate was off; now it moves to `pinned`, leaving 1
  // and 1.
  host_->gates["ios_pinned_chats_enabled"] = true;
  content = sidebar_->content(models::Date::now(loop_.clock()), 0);
  EXPECT_EQ(content.rows.size(), 1u);
  EXPECT_EQ(content.pinned.size(), 1u);
  host_->signedInSubject.send(false);
  EXPECT_FALSE(sidebar_->content(models::Date::now(loop_.clock()), 0).visible);
}

}  // namespace
}  // namespace zorb::sidebar
