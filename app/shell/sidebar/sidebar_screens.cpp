/*
 * Builds the sidebar from made-up data with fixed dates, so a state's data is the same on any day.
 * sampleSidebarContent() sends the sample history through the helpers that filter, split and turn
 * conversations into rows, then adjusts the result for the wanted state; sampleSidebarLook()
 * supplies the matching search text, focus, alert or menu. sidebarScreen() joins the two in
 * SidebarView without a controller, and the functions without parameters fix its state for the
 * table of samples. Content and look meet through ids such as "sample-0", so those must stay the
 * same on both sides.
 */
#include "app/shell/sidebar/sidebar_screens.h"

#include <array>
#include <vector>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::sidebar {

namespace {

// 2027-01-15 15:30 UTC, a Friday.
const models::Date kSampleNow = models::Date::fromUnixSeconds(1'799'940'600);

// Sample i takes title i modulo 20, so among 40 samples each title comes up twice, 20 apart. The
// size is written out, so removing a title without lowering the 20 would leave a null pointer for
// sample() to read. The search state picks its hits by words in these titles.
const std::array<const char*, 20> kTitles = {
    "Trip to Lisbon in spring", "**Sourdough starter schedule**", "Quarterly budget review", "Learning Rust lifetimes",
    "Birthday gift ideas for Mia", "Fix the garage door opener", "Marathon training plan, week 6",
    "Summarize the climate report", "Python script for CSV cleanup", "Best hikes near Zermatt",
    "Draft a cover letter", "Why is the sky blue?", "Meal prep for the week", "Translate a menu from Greek",
    "Moving checklist", "Explain quantum tunnelling simply", "Guitar chords for Wonderwall", "Tax deductions 2026",
    "Podcast episode outline", "Car lease or buy?"};

// Samples lie nine hours apart, counted back from kSampleNow: sample 1 is 32,400 seconds earlier
// and sample 39 is 351 hours, a little over 14 days. Samples 2 and 7 are starred, and those whose
// number divides by three have audio.
models::Conversation sample(int i) {
  models::Conversation::Fields f;
  f.localID = "sample-" + std::to_string(i);
  f.conversationID = "conv-" + std::to_string(i);
  f.title = kTitles[static_cast<std::size_t>(i) % kTitles.size()];
  f.starred = i == 2 || i == 7;
  f.createTime = models::Date::fromReferenceSeconds(kSampleNow.timeIntervalSinceReferenceDate() - 3600.0 * 9 * i);
  if (i % 3 == 0) f.mediaTypes = {"audio"};
  return models::Conversation(f, {}, *f.createTime);
}

// Teasers are one emoji, as the tile's bubble (34 by 40 points) holds.
std::vector<SidebarCompanion> sampleCompanions() {
  return {{"ani", "Ani", "companion-ani", std::string("\U0001F44B"), std::nullopt},
          {"mirel", "Mirel", "companion-mirel", std::nullopt, true},
          {"rudi", "Rudi", "companion-rudi", std::string("\U0001F4D6"), std::nullopt}};
}

// The first values repeat the ids in sampleCompanions() and the second become conversation ids in
// sampleSidebarHistory(). Change them together, or companions and conversations no longer pair up.
std::vector<models::FriendConversation> sampleFriends() {
  return {{"ani", "conv-friend-ani"}, {"mirel", "conv-friend-mirel"}, {"rudi", "conv-friend-rudi"}};
}

}  // namespace

// Returns 43 entries: samples 0 to 39, then one conversation for each of the three
// sampleFriends(), dated kSampleNow.
std::vector<models::Conversation> sampleSidebarHistory() {
  std::vector<models::Conversation> list;
  for (int i = 0; i < 40; ++i) list.push_back(sample(i));
  for (const auto& f : sampleFriends()) {
    models::Conversation::Fields fields;
    fields.conversationID = f.conversationID;
    fields.title = "Chat with " + f.avatarID;
    fields.createTime = kSampleNow;
    list.push_back(models::Conversation(fields, {}, kSampleNow));
  }
  return list;
}

SidebarContent sampleSidebarContent(SidebarScreenState state) {
  SidebarContent c;
  c.visible = true;
  c.tasksRowShown = true;
  // This fetch state stays for the states with a list; the empty ones replace it below.
  c.fetchState = chat::ConversationsFetchState::fetchedSome("50");
  // These four states return before any row, pin or companion is built, so their pictures depend
  // on the fetch state and, for the offline one, on the look's auth status.
  const bool emptyList = state == SidebarScreenState::loading || state == SidebarScreenState::empty ||
                         state == SidebarScreenState::emptyError || state == SidebarScreenState::emptyDisconnected;
  if (state == SidebarScreenState::loading) c.fetchState = chat::ConversationsFetchState::startedFetching();
  if (state == SidebarScreenState::empty || state == SidebarScreenState::emptyDisconnected) {
    c.fetchState = chat::ConversationsFetchState::fetchedAll();
  }
  if (state == SidebarScreenState::emptyError) {
    c.fetchState = chat::ConversationsFetchState::errorFetching(
        Error("backend", "The server is taking too long to respond. Please try again in a moment."));
  }
  if (emptyList) {
    c.area = mainArea(false, false, std::nullopt, c.fetchState);
    c.loadingSpinnerShown = state == SidebarScreenState::loading;
    return c;
  }
  // Companion conversations are taken out before the list is split, so the lists, the rows and the
  // search hits below all start from the same reduced history.
  const auto kept = withoutCompanionConversations(sampleSidebarHistory(), sampleFriends());
  const SidebarLists lists = sidebarLists(kept, true);
  c.hasConversations = lists.hasConversations;
  c.area = MainArea::list;
  const std::optional<std::string> selected = std::string("sample-1");
  c.rows = conversationRows(lists.displayed, selected, kSampleNow, 0);
  c.pinned = conversationRows(lists.pinned, selected, kSampleNow, 0, false);
  c.companionSectionEnabled = true;
  c.companions = companionsWithConversations(sampleCompanions(), sampleFriends());
  for (const auto& companion : c.companions) {
    // A ready dot and the companion's own teaser are the usual case. For the downloading companion
    // the whole tile is replaced, so dot and bubble go back to their defaults and the ring stands
    // at 0.4 of the circle.
    CompanionTile tile{.companion = companion, .readyDot = true, .bubble = companion.bubbleText};
    // One companion still downloading its assets.
    if (companion.id == "mirel") tile = CompanionTile{.companion = companion, .showsProgress = true, .progress = 0.4};
    c.companionTiles.push_back(std::move(tile));
  }
  c.pagingFooterShown = pagingFooterShown(c.fetchState, lists.displayed.empty(), false);
  // Search overwrites parts of the finished list content. Samples 0 and 20 match "Trip" and
  // samples 17 and 37 match "Tax", so the header is given a count of four. Pins and paging footer
  // are taken away.
  if (state == SidebarScreenState::search) {
    std::vector<models::Conversation> hits;
    for (const auto& conv : kept) {
      if (conv.title.find("Trip") != std::string::npos || conv.title.find("trip") != std::string::npos ||
          conv.title.find("Tax") != std::string::npos) {
        hits.push_back(conv);
      }
    }
    // The hits are copied into the shared vector, not moved, because the header and the rows below
    // still read them.
    c.search = SearchResults{"t", std::make_shared<const std::vector<models::Conversation>>(hits)};
    c.searchHeader = searchResultsHeader("t", hits.size());
    c.rows = conversationRows(hits, selected, kSampleNow, 0);
    c.pinned.clear();
    c.pagingFooterShown = false;
  }
  return c;
}

SidebarLook sampleSidebarLook(SidebarScreenState state) {
  SidebarLook look;
  models::UserProfile profile;
  profile.givenName = "Ada";
  profile.familyName = "Lovelace";
  profile.email = "ada@example.com";
  look.profile = profile;
  switch (state) {
    case SidebarScreenState::emptyDisconnected:
      look.authStatus = backend::RecoverableAuthState::disconnected;
      break;
    case SidebarScreenState::search:
      look.searchText = "t";
      look.searchFocused = true;
      break;
    // Focus without any text is enough for SidebarSearchBar() to draw its active form.
    case SidebarScreenState::searchActive:
      look.searchFocused = true;
      look.showHeaderBackground = true;
      break;
    case SidebarScreenState::renameAlert:
      // The alert and menu states use sample 0, which is not starred. SidebarView() draws their
      // cards for a row it finds in the content's rows, so the id has to be one of those.
      look.renameAlertFor = "sample-0";
      break;
    case SidebarScreenState::deleteAlert:
      look.deleteAlertFor = "sample-0";
      break;
    case SidebarScreenState::contextMenu:
      look.contextMenuFor = "sample-0";
      look.contextMenuItems = {"Pin Conversation", "Rename Conversation", "Delete Conversation"};
      break;
    default:
      break;
  }
  return look;
}

// Content and look are made anew inside the reader because the page's width depends on the size
// the reader is given.
ui::Node sidebarScreen(SidebarScreenState state) {
  // As wide as the main pager makes the sidebar's page.
  return ui::nodes::GeometryReader([state](const ui::GeometryProxy& proxy) {
    SidebarLook look = sampleSidebarLook(state);
    look.pageWidth = sidebarPageWidth({{0, 0, proxy.size.width, proxy.size.height}, {}});
    // Makes SidebarView() paint the alert as part of the picture.
    look.drawsAlerts = true;
    return SidebarView(sampleSidebarContent(state), look);
  });
}

// Resolves the main pager's detents for the given screen and takes the left sidebar's width. If
// the pager has no such detent, the sidebar is as wide as the screen.
double sidebarPageWidth(const appui::HorizontalPagerDetentResolutionContext& screen) {
  for (const auto& page : appui::resolveDetents(appui::mainPagerDetents(false), screen).resolvedDetents) {
    if (page.detent.id == appui::HorizontalPagerDetentID::leftSidebar) return page.resolvedWidth;
  }
  return screen.bounds.width();
}

ui::Node sidebarLoadingScreen() { return sidebarScreen(SidebarScreenState::loading); }
ui::Node sidebarEmptyScreen() { return sidebarScreen(SidebarScreenState::empty); }
ui::Node sidebarEmptyDisconnectedScreen() { return sidebarScreen(SidebarScreenState::emptyDisconnected); }
ui::Node sidebarListScreen() { return sidebarScreen(SidebarScreenState::list); }
ui::Node sidebarSearchScreen() { return sidebarScreen(SidebarScreenState::search); }
ui::Node sidebarSearchActiveScreen() { return sidebarScreen(SidebarScreenState::searchActive); }
ui::Node sidebarRenameScreen() { return sidebarScreen(SidebarScreenState::renameAlert); }
ui::Node sidebarDeleteScreen() { return sidebarScreen(SidebarScreenState::deleteAlert); }
ui::Node sidebarContextMenuScreen() { return sidebarScreen(SidebarScreenState::contextMenu); }

// The entries hold the functions themselves, so making the table builds no screen.
std::vector<ui::SampleScreen> sidebarSampleScreens() {
  return {
      {"sidebar-loading", sidebar::sidebarLoadingScreen,
       "the sidebar while its history loads, which passes as it shows on loopback"},
      {"sidebar-empty", sidebar::sidebarEmptyScreen,
       "the empty sidebar at a fixed date"},
      {"sidebar-empty-offline", sidebar::sidebarEmptyDisconnectedScreen,
       "the sidebar offline: the device here is never offline"},
      {"sidebar-list", sidebar::sidebarListScreen,
       "a sample history of 40 conversations at a fixed date, the same every day"},
      {"sidebar-search", sidebar::sidebarSearchScreen,
       "search results in the fixed sample history"},
      {"sidebar-search-bar", sidebar::sidebarSearchActiveScreen,
       "the active search bar over the fixed sample history"},
      {"sidebar-rename", sidebar::sidebarRenameScreen,
       "the rename alert over the fixed sample history"},
      {"sidebar-delete", sidebar::sidebarDeleteScreen,
       "the delete alert over the fixed sample history"},
      {"sidebar-context-menu", sidebar::sidebarContextMenuScreen,
       "a row's context menu over the fixed sample history"},
  };
}

}  // namespace zorb::sidebar
