/*
 * Works out what the conversation sidebar shows from immutable values: which conversations are
 * listed, the text of a row, the column's main area and notices, and a few fade and touch
 * thresholds. A published list is filtered once into a SidebarListing, which stores positions
 * instead of copies; sidebarRowLists then hands those positions to RowLists, and a ConversationRow
 * is made when an index is read. The listing, the row lists and the rows share the one list
 * through shared pointers, so a row stays valid after the listing is gone. Time and selection are
 * passed in by the caller, so the same listing can serve many draws.
 */
#include "app/shell/sidebar/sidebar_lists.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include <boost/unordered/unordered_flat_set.hpp>

#include "api/backend/backend_error_kind.h"
#include "app/ui/relative_date_text.h"

namespace zorb::sidebar {

// Conversations without a server id pass both tests, so several unsaved ones can remain. With ids
// a, b, a, none and a companion conversation b, the result is a, none. SidebarListing's
// constructor applies the same two tests to positions; change both together or the two views of
// the list drift apart.
std::vector<models::Conversation> withoutCompanionConversations(
    const std::vector<models::Conversation>& list, const std::vector<models::FriendConversation>& friends) {
  std::unordered_set<std::string> companionIDs;
  for (const auto& f : friends) companionIDs.insert(f.conversationID);
  std::unordered_set<std::string> seen;
  std::vector<models::Conversation> out;
  out.reserve(list.size());
  for (const auto& c : list) {
    if (c.conversationID && companionIDs.count(*c.conversationID)) continue;
    // A page that repeats a listed conversation (the history moved on the
    // server between two pages) lists it once, where it was first.
    if (c.conversationID && !seen.insert(*c.conversationID).second) continue;
    out.push_back(c);
  }
  return out;
}

bool takesRow(const models::Conversation& conversation) {
  return conversation.conversationID.has_value() && !conversation.isTemporary;
}

// The lists also keep conversations that take no row, while hasConversations counts just those
// that do. A single temporary conversation therefore gives one entry in `displayed` with
// hasConversations still false.
SidebarLists sidebarLists(const std::vector<models::Conversation>& conversations, bool pinnedChatsEnabled) {
  SidebarLists lists;
  for (const auto& c : conversations) {
    if (takesRow(c)) lists.hasConversations = true;
    if (pinnedChatsEnabled && c.starred) {
      lists.pinned.push_back(c);
    } else {
      lists.displayed.push_back(c);
    }
  }
  return lists;
}

std::string rowTitle(const models::Conversation& conversation) {
  return conversation.title.empty() ? conversation.previewTitle() : conversation.title;
}

// Asterisks inside the title stay: "**Plan*B**" has its first other character at 2 and its last at
// 7, so six characters, "Plan*B", are kept.
std::string withoutOuterAsterisks(std::string_view title) {
  const auto first = title.find_first_not_of('*');
  // An empty title or one made of asterisks alone ends here; substr with npos as its start would
  // throw.
  if (first == std::string_view::npos) return {};
  const auto last = title.find_last_not_of('*');
  return std::string(title.substr(first, last - first + 1));
}

// The pointer must not be null and the conversation must have a server id, because
// conversationID() dereferences the optional without a check.
ConversationRow::ConversationRow(std::shared_ptr<const models::Conversation> conversation, bool selected,
                                 bool identityWithPinState, models::Date now, long utcOffsetSeconds)
    : conversation_(std::move(conversation)),
      now_(now),
      utcOffsetSeconds_(utcOffsetSeconds),
      selected_(selected),
      identityWithPinState_(identityWithPinState) {}

std::string ConversationRow::title() const { return rowTitle(*conversation_); }

std::string ConversationRow::shownTitle() const { return withoutOuterAsterisks(title()); }

// The text is relative to the `now_` given at construction, so a row does not age; a fresher date
// needs a new row with a later time.
std::string ConversationRow::dateLine() const {
  return appui::relativeDisplayString(conversation_->lastActivity(), now_, utcOffsetSeconds_);
}

bool ConversationRow::hasAudio() const {
  const auto& types = conversation_->mediaTypes;
  return std::find(types.begin(), types.end(), "audio") != types.end();
}

// With the pin state included, starring a conversation changes its identity, for example from
// "c1false" to "c1true", so a list keyed by identity sees a different row.
std::string ConversationRow::identity() const {
  if (!identityWithPinState_) return localID();
  return localID() + (pinned() ? "true" : "false");
}

// The first test compares the stored members and avoids building any strings. When it fails, the
// shown texts decide: rows made at different times are still equal if their date lines read the
// same.
bool operator==(const ConversationRow& a, const ConversationRow& b) {
  if (a.conversation_ == b.conversation_ && a.now_ == b.now_ && a.utcOffsetSeconds_ == b.utcOffsetSeconds_ &&
      a.selected_ == b.selected_ && a.identityWithPinState_ == b.identityWithPinState_) {
    return true;
  }
  return a.localID() == b.localID() && a.conversationID() == b.conversationID() && a.title() == b.title() &&
         a.dateLine() == b.dateLine() && a.hasAudio() == b.hasAudio() && a.selected() == b.selected() &&
         a.pinned() == b.pinned() && a.identity() == b.identity();
}

// Both pointers must be set together, and each position must be a valid index into `list`; neither
// is checked here or on reading.
RowList::RowList(ConversationsSnapshot list, Positions positions, std::optional<std::string> selectedLocalID,
                 models::Date now, long utcOffsetSeconds, bool identityWithPinState)
    : list_(std::move(list)),
      positions_(std::move(positions)),
      selectedLocalID_(std::move(selectedLocalID)),
      now_(now),
      utcOffsetSeconds_(utcOffsetSeconds),
      identityWithPinState_(identityWithPinState) {}

// `i` must be below size(). With positions 0 and 2, index 1 reads the list's element 2.
ConversationRow RowList::operator[](std::size_t i) const {
  const models::Conversation& c = (*list_)[(*positions_)[i]];
  const bool selected = selectedLocalID_.has_value() && *selectedLocalID_ == c.localID;
  // The aliasing shared_ptr points at one conversation but shares ownership of the whole list, so
  // no conversation is copied and the row keeps the list alive.
  return ConversationRow(std::shared_ptr<const models::Conversation>(list_, &c), selected, identityWithPinState_,
                         now_, utcOffsetSeconds_);
}

// Compares what the rows show, so lists over different snapshots or positions can be equal. Two
// empty lists are equal whatever their time or selection.
bool operator==(const RowList& a, const RowList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

namespace {

// The positions in `list` of the conversations that take a row.
RowList::Positions rowPositions(const std::vector<models::Conversation>& list) {
  std::vector<std::uint32_t> at;
  at.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (takesRow(list[i])) at.push_back(static_cast<std::uint32_t>(i));
  }
  return std::make_shared<const std::vector<std::uint32_t>>(std::move(at));
}

}  // namespace

// Leaves companion conversations and repeated server ids in; that filtering belongs to
// SidebarListing. A null snapshot gives no rows.
RowList conversationRows(const ConversationsSnapshot& conversations, const std::optional<std::string>& selectedLocalID,
                         models::Date now, long utcOffsetSeconds, bool identityWithPinState) {
  if (!conversations) return {};
  return RowList(conversations, rowPositions(*conversations), selectedLocalID, now, utcOffsetSeconds,
                 identityWithPinState);
}

RowList conversationRows(std::vector<models::Conversation> conversations,
                         const std::optional<std::string>& selectedLocalID, models::Date now, long utcOffsetSeconds,
                         bool identityWithPinState) {
  return conversationRows(std::make_shared<const std::vector<models::Conversation>>(std::move(conversations)),
                          selectedLocalID, now, utcOffsetSeconds, identityWithPinState);
}

namespace {

// The server ids already listed, each held as its position in the list
// beside 32 bits of its hash: eight bytes a conversation, so that a long
// history's set stays in the nearer caches while the list streams past, and
// two ids are compared only when those bits agree.
struct ListedID {
  // Folded from the full hash by listedID; equal ids give equal bits, but equal bits do not prove
  // equal ids.
  std::uint32_t hash;
  std::uint32_t at;
};
// Returns the stored bits, so the set does not have to read the id string again to hash an entry.
struct ListedIDHash {
  std::size_t operator()(const ListedID& id) const { return id.hash; }
};
// Reads the ids through `list`, which must outlive the set. Both entries must stand for
// conversations with a server id, since the optionals are dereferenced unchecked.
struct ListedIDEqual {
  const std::vector<models::Conversation>* list;
  bool operator()(const ListedID& a, const ListedID& b) const {
    return a.hash == b.hash && *(*list)[a.at].conversationID == *(*list)[b.at].conversationID;
  }
};
using ListedIDs = boost::unordered_flat_set<ListedID, ListedIDHash, ListedIDEqual>;

// Folds the upper half of the hash into the lower so that both halves count: 0x0000000100000003
// becomes 3 ^ 1 = 2.
ListedID listedID(std::string_view conversationID, std::uint32_t at) {
  const std::size_t h = boost::hash<std::string_view>()(conversationID);
  return {static_cast<std::uint32_t>(h ^ (h >> 32)), at};
}

RowList::Positions shared(std::vector<std::uint32_t> positions) {
  return std::make_shared<const std::vector<std::uint32_t>>(std::move(positions));
}

}  // namespace

// A null list is replaced by an empty one, so list_ is never null and the accessors can
// dereference it freely.
SidebarListing::SidebarListing(ConversationsSnapshot list, const std::vector<models::FriendConversation>& friends)
    : list_(list ? std::move(list) : std::make_shared<const std::vector<models::Conversation>>()) {
  const std::vector<models::Conversation>& all = *list_;
  // The views point into the strings of `friends`, which is enough because the set lives no longer
  // than this constructor.
  boost::unordered_flat_set<std::string_view> companionIDs;
  for (const auto& f : friends) companionIDs.insert(f.conversationID);
  ListedIDs seen(all.size(), ListedIDHash{}, ListedIDEqual{&all});
  std::vector<std::uint32_t> rows, unstarred, starred;
  listed_.reserve(all.size());
  rows.reserve(all.size());
  unstarred.reserve(all.size());
  // Example: a (unstarred), b (a companion's), a again, one unsaved and unstarred, c (starred).
  // listed_ becomes 0, 3, 4; the rows are 0, 4, split into unstarred 0 and starred 4.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const models::Conversation& c = all[i];
    const auto at = static_cast<std::uint32_t>(i);
    if (c.conversationID) {
      if (!companionIDs.empty() && companionIDs.contains(*c.conversationID)) continue;
      // A page that repeats a listed conversation (the history moved on the
      // server between two pages) lists it once, where it was first.
      if (!seen.insert(listedID(*c.conversationID, at)).second) continue;
    }
    listed_.push_back(at);
    // Set before the takesRow test, so an unsaved or temporary conversation also counts as
    // unstarred.
    if (!c.starred) hasUnstarred_ = true;
    if (!takesRow(c)) continue;
    rows.push_back(at);
    (c.starred ? starred : unstarred).push_back(at);
  }
  rows_ = shared(std::move(rows));
  unstarredRows_ = shared(std::move(unstarred));
  starredRows_ = shared(std::move(starred));
}

// The sizes must match before std::equal runs, as it reads `b` for as long as `a` lasts. Last
// activity is compared as a date, not as text, because a listing has no current time to make the
// text from.
bool operator==(const SidebarListing& a, const SidebarListing& b) {
  if (a.size() != b.size()) return false;
  if (a.list_ == b.list_ && a.listed_ == b.listed_) return true;
  auto audio = [](const models::Conversation& c) {
    return std::find(c.mediaTypes.begin(), c.mediaTypes.end(), "audio") != c.mediaTypes.end();
  };
  return std::equal(a.begin(), a.end(), b.begin(), [&](const models::Conversation& x, const models::Conversation& y) {
    return x.localID == y.localID && x.conversationID == y.conversationID && x.isTemporary == y.isTemporary &&
           x.starred == y.starred && x.lastActivity() == y.lastActivity() && audio(x) == audio(y) &&
           rowTitle(x) == rowTitle(y);
  });
}

// A null listing gives the defaults: no rows and displayedEmpty true. History rows carry the pin
// state in their identity and pinned rows do not, so c1 is "c1false" in the history and "c1" when
// pinned.
SidebarRowLists sidebarRowLists(const std::shared_ptr<const SidebarListing>& listing, bool pinnedChatsEnabled,
                                const std::optional<std::string>& selectedLocalID, models::Date now,
                                long utcOffsetSeconds) {
  SidebarRowLists out;
  if (!listing) return out;
  out.hasConversations = listing->hasConversations();
  if (pinnedChatsEnabled) {
    out.rows = RowList(listing->list(), listing->unstarredRows(), selectedLocalID, now, utcOffsetSeconds, true);
    out.pinned = RowList(listing->list(), listing->starredRows(), selectedLocalID, now, utcOffsetSeconds, false);
    // Asks about listed conversations, not rows: one unsaved unstarred conversation leaves `rows`
    // empty but displayedEmpty false.
    out.displayedEmpty = !listing->hasUnstarred();
  } else {
    out.rows = RowList(listing->list(), listing->rows(), selectedLocalID, now, utcOffsetSeconds, true);
    out.displayedEmpty = listing->empty();
  }
  return out;
}

// Filters the whole list again on each call; for repeated draws of one list, keep a listing and
// use the other overload.
SidebarRowLists sidebarRowLists(const ConversationsSnapshot& storeList,
                                const std::vector<models::FriendConversation>& friends, bool pinnedChatsEnabled,
                                const std::optional<std::string>& selectedLocalID, models::Date now,
                                long utcOffsetSeconds) {
  return sidebarRowLists(std::make_shared<const SidebarListing>(storeList, friends), pinnedChatsEnabled,
                         selectedLocalID, now, utcOffsetSeconds);
}

LazyRows lazyConversationRows(ConversationsSnapshot conversations, const std::optional<std::string>& selectedLocalID,
                              models::Date now, long utcOffsetSeconds) {
  RowList rows = conversationRows(conversations, selectedLocalID, now, utcOffsetSeconds);
  // Read before `rows` is moved into the function, which from then on owns the row list and keeps
  // the conversations alive.
  const std::size_t count = rows.size();
  return {count, [rows = std::move(rows)](std::size_t i) { return rows[i]; }};
}

std::string searchResultsHeader(const std::string& query, std::size_t count) {
  if (count == 0) return "No results for '" + query + "'";
  if (count == 1) return "1 result for '" + query + "'";
  return std::to_string(count) + " results for '" + query + "'";
}

bool pagingFooterShown(const chat::ConversationsFetchState& state, bool displayedEmpty, bool searchShown) {
  return state.is(chat::ConversationsFetchState::Case::fetchedSome) && !displayedEmpty && !searchShown;
}

// The order matters: existing conversations win over the fetch state, so fetching again does not
// replace the list with the loading area. Without them, characters keep the list up if the loaded
// bundle version matches exactly; an absent version never matches.
MainArea mainArea(bool hasConversations, bool enableCharacters,
                  const std::optional<std::string>& assetBundleVersionLoaded,
                  const chat::ConversationsFetchState& state) {
  if (hasConversations) return MainArea::list;
  if (enableCharacters && assetBundleVersionLoaded == std::string(kCurrentAssetBundleVersion)) return MainArea::list;
  return state.is(chat::ConversationsFetchState::Case::startedFetching) ? MainArea::loading : MainArea::emptyState;
}

namespace {
// Accepts the error in two forms: a message from which the kind can be detected, or one that
// already is the user text for that kind.
bool isUnconfirmedEmail(const Error& error) {
  if (error.domain() != "backend") return false;
  const auto kind = backend::detectBackendErrorKind(error.message());
  return (kind && *kind == backend::BackendErrorKind::unconfirmedEmail) ||
         error.message() == backend::errorKindUserMessage(backend::BackendErrorKind::unconfirmedEmail);
}
}  // namespace

// One notice is chosen: a lost connection hides an email or other error. The button looks at the
// error alone, so being disconnected with an error shows noConnection together with "Retry".
EmptyStateContent emptyStateContent(const chat::ConversationsFetchState& state,
                                    const std::optional<backend::RecoverableAuthState>& status, bool showButton) {
  EmptyStateContent content;
  const Error* error = state.error();
  const bool emailFlag = error && isUnconfirmedEmail(*error);
  if (status == backend::RecoverableAuthState::disconnected) {
    content.notice = EmptyStateContent::Notice::noConnection;
  } else if (emailFlag) {
    content.notice = EmptyStateContent::Notice::emailVerification;
  } else if (error) {
    content.notice = EmptyStateContent::Notice::error;
    content.errorText = "An error occurred. " + error->message();
  }
  content.retries = error != nullptr;
  if (showButton) content.buttonTitle = content.retries ? "Retry" : "Chat with Zorb";
  return content;
}

std::string bottomBarName(const std::optional<models::UserProfile>& profile) {
  return profile ? profile->fullName() : "Guest";
}

bool debugMenuAvailable(bool customEnvironmentInUse, bool debugGateOn, const std::string& email,
                        std::string_view staffDomain) {
  if (customEnvironmentInUse) return true;
  if (!debugGateOn) return false;
  const auto at = email.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  const std::string_view domain = std::string_view(email).substr(at + 1);
  return domain.size() == staffDomain.size() &&
         std::equal(domain.begin(), domain.end(), staffDomain.begin(), [](char a, char b) {
           // The casts are needed because std::tolower is undefined for negative values other than
           // EOF, which a plain char can hold.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Driven by `visible`, so its order is kept, and a stored conversation whose companion is not
// visible adds nothing.
std::vector<SidebarCompanion> companionsWithConversations(const std::vector<SidebarCompanion>& visible,
                                                          const std::vector<models::FriendConversation>& friends) {
  std::vector<SidebarCompanion> out;
  for (const auto& c : visible) {
    const bool talked = std::any_of(friends.begin(), friends.end(),
                                    [&](const models::FriendConversation& f) { return f.avatarID == c.id; });
    if (talked) out.push_back(c);
  }
  return out;
}

double visibilityProgress(double shownPercent, double start, double end) {
  return std::clamp((shownPercent - start) / (end - start), 0.0, 1.0);
}

// Stretches 0.18 to 1 over 0 to 1, then fades in over the last 0.3 of that, so the strip's fade
// starts near 0.754 shown. At 0.877 the remapped value is 0.85 and the opacity 0.5.
double companionStripFadeOpacity(double sidebarShownPercent) {
  const double remapped = (sidebarShownPercent - 0.18) / 0.82;
  if (remapped < 0.7) return 0;
  return std::min(1.0, (remapped - 0.7) / 0.3);
}

// Above 0.1 shown, a touch at any x is taken; at or below it, x must lie left of the sidebar's
// width.
bool passthroughTakesTouch(double sidebarShownPercent, double x, double sidebarWidth) {
  return sidebarShownPercent > 0.1 || x < sidebarWidth;
}

// With the bar's lower edge at 100, a probe at 94 shows the background and one at exactly 95 does
// not.
bool headerBackgroundShown(double probeMinY, double topBarMaxY) { return probeMinY + 5 < topBarMaxY; }

bool companionShowsProgress(bool isDownloading, const std::optional<std::string>& loadingFromDeepLink,
                            const std::string& avatarID, double downloadProgress,
                            bool isLoadingAllRequiredResources) {
  if (!isDownloading && (!loadingFromDeepLink || *loadingFromDeepLink != avatarID)) return false;
  // Written as negated comparisons so that NaN is turned away too, along with 0 and 1 themselves.
  if (!(downloadProgress > 0) || !(downloadProgress < 1)) return false;
  return isLoadingAllRequiredResources;
}

}  // namespace zorb::sidebar
