/*
 * Checks the functions that turn conversations into what the sidebar shows, and the small rules
 * for its footer, empty state, name, debug menu, fades and progress ring. The list tests build
 * conversations with conv(), run them through a list function and compare the IDs or rows that
 * come back, in order. The path goes from leaving out companions and repeats, through the pinned
 * split, to rows; one test walks it step by step and holds the one-pass version to the same
 * answer. The current time is passed in as kNow, so the date lines are fixed.
 */
#include "app/shell/sidebar/sidebar_lists.h"

#include <gtest/gtest.h>

#include "app/models/message.h"

namespace zorb::sidebar {
namespace {

using chat::ConversationsFetchState;
using models::Conversation;
using models::Date;

// 2027-01-15 12:00 UTC, a Friday.
const Date kNow = Date::fromUnixSeconds(1'799'928'000);

// The local ID is derived from the server ID, so conv("a") and conv("a", "again") are one
// conversation listed twice, while unsaved ones all get "local-unsaved". No modify time is set, so
// a row dates itself by the create time, kNow.
Conversation conv(std::optional<std::string> id, std::string title = "T", bool starred = false,
                  bool temporary = false) {
  Conversation::Fields f;
  // Must come before the next line, which moves the ID out and leaves a moved-from string behind.
  f.localID = "local-" + id.value_or("unsaved");
  f.conversationID = std::move(id);
  f.title = std::move(title);
  f.starred = starred;
  f.isTemporary = temporary;
  f.createTime = kNow;
  return Conversation(f, {}, kNow);
}

ConversationsSnapshot shared(std::vector<Conversation> list) {
  return std::make_shared<const std::vector<Conversation>>(std::move(list));
}

std::vector<std::string> ids(const std::vector<Conversation>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.conversationID.value_or("-"));
  return out;
}

TEST(SidebarListsTest, CompanionConversationsLeaveTheListUnsavedOnesStay) {
  std::vector<Conversation> list = {conv("a"), conv("friend-1"), conv(std::nullopt), conv("b")};
  auto kept = withoutCompanionConversations(list, {{"mirel", "friend-1"}});
  EXPECT_EQ(ids(kept), (std::vector<std::string>{"a", "-", "b"}));
}

TEST(SidebarListsTest, ARepeatedConversationIsListedOnceWhereItFirstCame) {
  // Repeats are recognized by server ID. The second "a" goes even though its title differs, but
  // both unsaved entries stay although they share a local ID, because neither has a server ID to
  // compare.
  std::vector<Conversation> list = {conv("a"), conv("b"), conv("a", "again"), conv(std::nullopt), conv(std::nullopt)};
  auto kept = withoutCompanionConversations(list, {});
  EXPECT_EQ(ids(kept), (std::vector<std::string>{"a", "b", "-", "-"}));
  EXPECT_EQ(kept[0].title, "T");
  auto rows = sidebarRowLists(shared(list), {}, true, std::nullopt, kNow, 0);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].conversationID(), "a");
  EXPECT_EQ(rows.rows[1].conversationID(), "b");
}

// A listing equal to the one shown keeps it, so that the column is not
// drawn again: equal when every row would show the same, whatever else
// changed inside the conversations (a reply's text).
TEST(SidebarListsTest, ListingsAreEqualWhenTheirRowsShowTheSame) {
  models::Message reply;
  reply.localID = "m1";
  reply.message = "Hello";
  const Conversation talked(Conversation::Fields{.localID = "local-a", .conversationID = "a", .title = "T",
                                                 .createTime = kNow},
                            {reply}, kNow);
  Conversation longer = talked;
  longer.messages.back().message = "Hello there";
  Conversation renamed = talked;
  renamed.title = "Trip";
  Conversation pinned = talked;
  pinned.starred = true;
  Conversation touched = talked;
  touched.modifyTime = Date::fromUnixSeconds(1'799'928'060);
  const struct {
    const char* name;
    std::vector<Conversation> list;
    bool equal;
  } cases[] = {
      {"the same", {talked, conv("b")}, true},
      {"a reply's text", {longer, conv("b")}, true},
      {"a title", {renamed, conv("b")}, false},
      {"a pin", {pinned, conv("b")}, false},
      {"the last activity", {touched, conv("b")}, false},
      {"the order", {conv("b"), talked}, false},
      {"one more", {talked, conv("b"), conv("c")}, false},
  };
  const SidebarListing shown(shared({talked, conv("b")}), {});
  for (const auto& c : cases) {
    EXPECT_EQ(SidebarListing(shared(c.list), {}) == shown, c.equal) << c.name;
  }
}

// The one-pass row lists agree with the step-by-step lists: companion
// conversations and repeats left out, the pinned split, rows in order.
TEST(SidebarListsTest, RowListsMatchTheStepByStepLists) {
  // The two friend conversations and the second "a" and "s1" are left out, which leaves a, s1, the
  // unsaved one, t and b. Rows then skip the unsaved and the temporary one: with pinning on, s1 is
  // pinned and a and b are listed; with it off, the rows are a, s1, b. "friend-2" is starred so
  // that a companion conversation is seen to stay out of the pinned section too.
  std::vector<Conversation> list = {conv("a"),           conv("friend-1"),     conv("s1", "T", true),
                                    conv(std::nullopt),  conv("a", "again"),   conv("t", "x", false, true),
                                    conv("friend-2", "T", true), conv("s1", "again", true), conv("b")};
  const std::vector<models::FriendConversation> friends = {{"mirel", "friend-1"}, {"ani", "friend-2"}};
  for (const bool pinnedOn : {true, false}) {
    SCOPED_TRACE(pinnedOn);
    const auto kept = withoutCompanionConversations(list, friends);
    const auto lists = sidebarLists(kept, pinnedOn);
    const auto listing = std::make_shared<const SidebarListing>(shared(list), friends);
    EXPECT_EQ(ids(std::vector<Conversation>(listing->begin(), listing->end())), ids(kept));
    const auto rows = sidebarRowLists(listing, pinnedOn, std::string("local-b"), kNow, 0);
    EXPECT_EQ(rows.rows, conversationRows(lists.displayed, std::string("local-b"), kNow, 0));
    // The last argument, false, leaves the pin state out of the identity, as sidebarRowLists does
    // for its own pinned rows.
    EXPECT_EQ(rows.pinned, conversationRows(lists.pinned, std::string("local-b"), kNow, 0, false));
    EXPECT_EQ(rows.hasConversations, lists.hasConversations);
    EXPECT_EQ(rows.displayedEmpty, lists.displayed.empty());
  }
}

TEST(SidebarListsTest, PinnedSplitFollowsTheGate) {
  // Starred entries sit between plain ones, which shows that both halves keep the incoming order
  // and that, with the gate off, a starred entry stays in its place instead of moving to the
  // front.
  std::vector<Conversation> list = {conv("a"), conv("s1", "T", true), conv("b"), conv("s2", "T", true)};
  auto on = sidebarLists(list, true);
  EXPECT_EQ(ids(on.displayed), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids(on.pinned), (std::vector<std::string>{"s1", "s2"}));
  auto off = sidebarLists(list, false);
  EXPECT_EQ(ids(off.displayed), (std::vector<std::string>{"a", "s1", "b", "s2"}));
  EXPECT_TRUE(off.pinned.empty());
}

TEST(SidebarListsTest, OnlyTemporaryOrUnsavedConversationsCountAsNone) {
  EXPECT_FALSE(sidebarLists({conv(std::nullopt), conv("t", "T", false, true)}, true).hasConversations);
  EXPECT_TRUE(sidebarLists({conv(std::nullopt), conv("x")}, true).hasConversations);
}

TEST(SidebarListsTest, RowsShowTitlesDatesAudioAndSelection) {
  // Stars are removed around a title but not inside it: "**Bold title**" shows as "Bold title",
  // "a*b*c" is unchanged. A title of stars alone ends up empty and stays so; "New conversation"
  // stands in for a title that was empty to begin with.
  auto plain = conv("a", "**Bold title**");
  auto inner = conv("b", "a*b*c");
  auto untitled = conv("c", "");
  // The modify time wins over the create time, which is still kNow and would give "12:00 PM".
  untitled.modifyTime = Date::fromUnixSeconds(1'799'928'000 - 86'400);  // yesterday
  untitled.mediaTypes = {"text", "audio"};
  auto onlyStars = conv("d", "***");
  std::vector<Conversation> list = {plain, conv(std::nullopt), conv("t", "x", false, true), inner, untitled,
                                    onlyStars};
  // The unsaved and the temporary entry give no row, so list positions 0, 3, 4 and 5 become rows 0
  // to 3.
  auto rows = conversationRows(list, std::string("local-b"), kNow, 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].shownTitle(), "Bold title");
  EXPECT_EQ(rows[0].title(), "**Bold title**");
  EXPECT_EQ(rows[0].dateLine(), "12:00 PM");
  EXPECT_FALSE(rows[0].selected());
  EXPECT_EQ(rows[1].shownTitle(), "a*b*c");
  EXPECT_TRUE(rows[1].selected());
  EXPECT_EQ(rows[2].shownTitle(), "New conversation");
  EXPECT_EQ(rows[2].dateLine(), "Yesterday");
  EXPECT_TRUE(rows[2].hasAudio());
  EXPECT_FALSE(rows[0].hasAudio());
  EXPECT_EQ(rows[3].shownTitle(), "");
  EXPECT_EQ(rows[0].identity(), "local-afalse");
  EXPECT_TRUE(conversationRows(list, std::nullopt, kNow, 0)[1].selected() == false);
}

// A row keeps showing the list it was built from after the store has
// published a new list and the old one has no other holder.
TEST(SidebarListsTest, RowsOutliveTheListTheyWereBuiltFrom) {
  auto untitled = conv("u", "");
  untitled.mediaTypes = {"audio"};
  auto list = shared({conv("a", "**Trip**", true), untitled});
  const std::weak_ptr<const std::vector<Conversation>> held = list;
  SidebarRowLists rows = sidebarRowLists(list, {}, true, std::string("local-a"), kNow, 0);
  const LazyRows lazy = lazyConversationRows(list, std::nullopt, kNow, 0);
  // Drops the test's own strong reference; from here only what was built from the first list keeps
  // it alive, which the weak pointer can tell.
  list = shared({conv("a", "Renamed")});
  EXPECT_FALSE(held.expired());
  ASSERT_EQ(rows.pinned.size(), 1u);
  ASSERT_EQ(rows.rows.size(), 1u);
  const ConversationRow pinned = rows.pinned[0];
  const ConversationRow history = rows.rows[0];
  rows = {};
  EXPECT_EQ(pinned.shownTitle(), "Trip");
  EXPECT_TRUE(pinned.selected());
  EXPECT_EQ(pinned.identity(), "local-a");
  EXPECT_EQ(history.shownTitle(), "New conversation");
  EXPECT_TRUE(history.hasAudio());
  EXPECT_EQ(history.identity(), "local-ufalse");
  // The lazy rows have no pinned split, so index 1 is the second conversation of the list. It
  // equals the history row because neither is selected: the selection there was "local-a", and
  // here there is none.
  EXPECT_EQ(lazy.at(1), history);
  EXPECT_EQ(lazy.at(0).title(), "**Trip**");
  // Equal rows of different lists: the same texts are the same row.
  EXPECT_EQ(conversationRows({conv("a", "**Trip**", true)}, std::string("local-a"), kNow, 0, false)[0], pinned);
  // Both titles show as "Trip", yet the rows differ, because equality takes in the stored title
  // and not just the shown one.
  EXPECT_FALSE(conversationRows({conv("a", "Trip", true)}, std::string("local-a"), kNow, 0, false)[0] == pinned);
}

// Starring changes a history row's identity from "local-pfalse" to "local-ptrue", so it counts as
// a different row. The pinned section passes false and keeps the bare local ID.
TEST(SidebarListsTest, PinnedRowsCarryTheirPinStateInTheIdentityOfHistoryRowsOnly) {
  auto pinned = conv("p", "T", true);
  EXPECT_EQ(conversationRows({pinned}, std::nullopt, kNow, 0)[0].identity(), "local-ptrue");
  EXPECT_EQ(conversationRows({pinned}, std::nullopt, kNow, 0, false)[0].identity(), "local-p");
}

TEST(SidebarListsTest, SearchHeaders) {
  const struct {
    std::size_t count;
    const char* text;
  } cases[] = {{0, "No results for 'q'"}, {1, "1 result for 'q'"}, {2, "2 results for 'q'"}, {60, "60 results for 'q'"}};
  for (const auto& c : cases) EXPECT_EQ(searchResultsHeader("q", c.count), c.text) << c.count;
}

TEST(SidebarListsTest, PagingFooterShowsOnlyWhilePagesRemainForAVisibleHistory) {
  // The footer needs a partly fetched history, and either of the two flags alone is enough to hide
  // it.
  const auto some = ConversationsFetchState::fetchedSome("50");
  EXPECT_TRUE(pagingFooterShown(some, false, false));
  EXPECT_FALSE(pagingFooterShown(some, true, false));
  EXPECT_FALSE(pagingFooterShown(some, false, true));
  EXPECT_FALSE(pagingFooterShown(ConversationsFetchState::startedFetching(), false, false));
  EXPECT_FALSE(pagingFooterShown(ConversationsFetchState::fetchedAll(), false, false));
  EXPECT_FALSE(pagingFooterShown(ConversationsFetchState::errorFetching(Error("x")), false, false));
}

TEST(SidebarListsTest, MainAreaChoice) {
  const auto started = ConversationsFetchState::startedFetching();
  const auto all = ConversationsFetchState::fetchedAll();
  // Existing conversations show the list even while fetching is still under way. Without them the
  // list needs the characters flag and the matching bundle together; either one alone ends in the
  // empty state once everything is fetched.
  const struct {
    bool has;
    bool characters;
    std::optional<std::string> bundle;
    ConversationsFetchState state;
    MainArea area;
  } cases[] = {
      {true, false, std::nullopt, started, MainArea::list},
      {false, false, std::nullopt, started, MainArea::loading},
      {false, false, std::nullopt, all, MainArea::emptyState},
      {false, true, std::string("f1cfb4d30"), all, MainArea::list},
      {false, true, std::string("older"), all, MainArea::emptyState},
      {false, false, std::string("f1cfb4d30"), all, MainArea::emptyState},
  };
  for (const auto& c : cases) EXPECT_EQ(mainArea(c.has, c.characters, c.bundle, c.state), c.area);
}

TEST(SidebarListsTest, EmptyStateNoticesByError) {
  using Notice = EmptyStateContent::Notice;
  // The e-mail prompt needs both the "backend" code and the message of that error kind. The last
  // case of the test keeps the message, changes the code to "url" and gets the plain error notice.
  const auto email = ConversationsFetchState::errorFetching(
      Error("backend", std::string(backend::errorKindUserMessage(backend::BackendErrorKind::unconfirmedEmail))));
  const auto other = ConversationsFetchState::errorFetching(Error("backend", "Server is busy"));
  const auto plain = ConversationsFetchState::fetchedAll();
  const auto disconnected = backend::RecoverableAuthState::disconnected;

  auto c = emptyStateContent(plain, std::nullopt, true);
  EXPECT_EQ(c.notice, Notice::none);
  EXPECT_EQ(c.buttonTitle, "Chat with Zorb");
  // A lost connection outranks the error: the same e-mail error gives emailVerification once this
  // state is absent.
  c = emptyStateContent(email, disconnected, true);
  EXPECT_EQ(c.notice, Notice::noConnection);
  EXPECT_EQ(c.buttonTitle, "Retry");
  c = emptyStateContent(email, std::nullopt, true);
  EXPECT_EQ(c.notice, Notice::emailVerification);
  c = emptyStateContent(other, std::nullopt, false);
  EXPECT_EQ(c.notice, Notice::error);
  EXPECT_EQ(c.errorText, "An error occurred. Server is busy");
  EXPECT_FALSE(c.buttonTitle.has_value());
  // Not a backend error: the message, never the e-mail prompt.
  c = emptyStateContent(ConversationsFetchState::errorFetching(
                            Error("url", std::string(backend::errorKindUserMessage(
                                             backend::BackendErrorKind::unconfirmedEmail)))),
                        std::nullopt, true);
  EXPECT_EQ(c.notice, Notice::error);
}

TEST(SidebarListsTest, BottomBarNameIsGuestOnlyWithoutAProfile) {
  EXPECT_EQ(bottomBarName(std::nullopt), "Guest");
  models::UserProfile nameless;
  EXPECT_EQ(bottomBarName(nameless), "");
  models::UserProfile named;
  named.givenName = " Ada ";
  named.familyName = "Lovelace";
  EXPECT_EQ(bottomBarName(named), "Ada Lovelace");
}

TEST(SidebarListsTest, DebugMenuComparesTheStaffDomainExactly) {
  // The custom flag is enough by itself, whatever the gate and the address. Otherwise the gate
  // must be on and the text after the last @ must equal the staff domain, letter case aside; a
  // longer domain that starts or ends with it does not count, nor does text without an @.
  const struct {
    bool custom;
    bool gate;
    const char* email;
    bool available;
  } cases[] = {
      {false, true, "ann@zorb.ai", true},
      {false, true, "ANN@Zorb.AI", true},
      {false, true, "ann@zorb.ai.evil.com", false},
      {false, true, "ann@notzorb.ai", false},
      {false, true, "ann@evil.com@zorb.ai", true},
      {false, true, "zorb.ai", false},
      {false, true, "", false},
      {false, false, "ann@zorb.ai", false},
      {true, false, "", true},
      {true, false, "x@example.com", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(debugMenuAvailable(c.custom, c.gate, c.email), c.available) << c.email;
  }
}

TEST(SidebarListsTest, CompanionsWithConversationsKeepTheCharactersOrder) {
  std::vector<SidebarCompanion> visible = {{"ani", "Ani", "ani", {}, {}}, {"mirel", "Mirel", "m", {}, true},
                                           {"rudi", "Rudi", "r", {}, {}}};
  // The result follows the order of the visible companions: rudi comes first among the
  // conversations but last in the result. "ghost" matches no visible companion and is skipped.
  auto shown = companionsWithConversations(visible, {{"rudi", "c1"}, {"ani", "c2"}, {"ghost", "c3"}});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, "ani");
  EXPECT_EQ(shown[1].id, "rudi");
  EXPECT_TRUE(companionsWithConversations(visible, {}).empty());
}

TEST(SidebarListsTest, FadesAndHitTest) {
  EXPECT_DOUBLE_EQ(visibilityProgress(0.24), 0.5);
  EXPECT_DOUBLE_EQ(visibilityProgress(0.10), 0.0);
  EXPECT_DOUBLE_EQ(visibilityProgress(0.9), 1.0);
  EXPECT_DOUBLE_EQ(companionStripFadeOpacity(0.7), 0.0);   // remapped below 0.7
  EXPECT_DOUBLE_EQ(companionStripFadeOpacity(1.0), 1.0);
  // The input is 0.877. Undoing the 0.18 + 0.82t scale gives 0.85, halfway between 0.7 and 1,
  // hence 0.5. An input of 0.7 maps back to about 0.63, below the start of the fade, and gives 0.
  EXPECT_NEAR(companionStripFadeOpacity(0.18 + 0.82 * 0.85), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(companionStripFadeOpacity(0.0), 0.0);
  // Either condition is enough: 0.5 takes the touch even at 900, and a position of 100 within 320
  // takes it even at 0.05. With 0.1 and 400 both fail.
  EXPECT_TRUE(passthroughTakesTouch(0.5, 900, 320));
  EXPECT_TRUE(passthroughTakesTouch(0.05, 100, 320));
  EXPECT_FALSE(passthroughTakesTouch(0.1, 400, 320));
  // The gap must be more than 5: from 95 to 100 it is exactly 5 and shows nothing, from 94 it is
  // 6.
  EXPECT_FALSE(headerBackgroundShown(95, 100));
  EXPECT_TRUE(headerBackgroundShown(94, 100));
}

TEST(SidebarListsTest, CompanionProgressRing) {
  // The ring needs loading, a progress strictly between 0 and 1, and a cause: a running download,
  // or a deep link that names this same companion. A link to "rudi" does nothing for ani's tile.
  const struct {
    bool downloading;
    std::optional<std::string> deepLink;
    double progress;
    bool loading;
    bool shows;
  } cases[] = {
      {true, std::nullopt, 0.5, true, true},   {true, std::nullopt, 0.5, false, false},
      {true, std::nullopt, 0.0, true, false},  {true, std::nullopt, 1.0, true, false},
      {false, std::nullopt, 0.5, true, false}, {false, std::string("ani"), 0.5, true, true},
      {false, std::string("rudi"), 0.5, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(companionShowsProgress(c.downloading, c.deepLink, "ani", c.progress, c.loading), c.shows);
  }
}

}  // namespace
}  // namespace zorb::sidebar
