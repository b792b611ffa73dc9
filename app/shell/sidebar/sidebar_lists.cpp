#include "app/shell/sidebar/sidebar_lists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <boost/unordered/unordered_flat_set.hpp>

#include "api/backend/backend_error_kind.h"
#include "app/ui/relative_date_text.h"

namespace zorb::sidebar {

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

std::string withoutOuterAsterisks(std::string_view title) {
  const auto first = title.find_first_not_of('*');
  if (first == std::string_view::npos) return {};
  const auto last = title.find_last_not_of('*');
  return std::string(title.substr(first, last - first + 1));
}

namespace {

// The date lines of one list: a line depends only on the minute for today's
// dates and only on the day for earlier ones, so long histories format each
// day once.
class DateLines {
 public:
  DateLines(models::Date now, long utcOffsetSeconds) : now_(now), offset_(utcOffsetSeconds) {
    today_ = dayOf(now);
  }
  const std::string& line(models::Date date) {
    const long long day = dayOf(date);
    const long long key = day >= today_ ? minuteOf(date) * 2 : day * 2 + 1;
    // Neighbouring rows mostly share a day: the last line is reused as is.
    if (last_ && key == lastKey_) return *last_;
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, appui::relativeDisplayString(date, now_, offset_)).first;
    lastKey_ = key;
    last_ = &it->second;
    return it->second;
  }

 private:
  long long local(models::Date d) const {
    return static_cast<long long>(std::floor(d.timeIntervalSinceReferenceDate())) + offset_;
  }
  long long dayOf(models::Date d) const { return floorDiv(local(d), 86400); }
  long long minuteOf(models::Date d) const { return floorDiv(local(d), 60); }
  static long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

  models::Date now_;
  long offset_;
  long long today_ = 0;
  std::unordered_map<long long, std::string> cache_;  // nodes stay put as it grows
  long long lastKey_ = 0;
  const std::string* last_ = nullptr;
};

void fillRow(ConversationRow& row, const models::Conversation& c, const std::optional<std::string>& selectedLocalID,
             DateLines& dates, bool identityWithPinState) {
  row.localID = c.localID;
  row.conversationID = *c.conversationID;
  row.title = rowTitle(c);
  row.shownTitle = withoutOuterAsterisks(row.title);
  row.dateLine = dates.line(c.modifyTime.value_or(c.createTime));
  row.hasAudio = std::find(c.mediaTypes.begin(), c.mediaTypes.end(), "audio") != c.mediaTypes.end();
  row.selected = selectedLocalID.has_value() && *selectedLocalID == c.localID;
  row.pinned = c.starred;
  row.identity = c.localID;
  if (identityWithPinState) row.identity += c.starred ? "true" : "false";
}

ConversationRow makeRow(const models::Conversation& c, const std::optional<std::string>& selectedLocalID,
                        DateLines& dates, bool identityWithPinState) {
  ConversationRow row;
  fillRow(row, c, selectedLocalID, dates, identityWithPinState);
  return row;
}
}  // namespace

SidebarRowLists sidebarRowLists(const std::vector<models::Conversation>& storeList,
                                const std::vector<models::FriendConversation>& friends, bool pinnedChatsEnabled,
                                const std::optional<std::string>& selectedLocalID, models::Date now,
                                long utcOffsetSeconds) {
  // Open-addressing sets of views: the ids are neither copied nor held in
  // one node each, so a look-up costs the same in a long history as in a
  // short one.
  boost::unordered_flat_set<std::string_view> companionIDs;
  for (const auto& f : friends) companionIDs.insert(f.conversationID);
  SidebarRowLists out;
  DateLines dates(now, utcOffsetSeconds);
  out.rows.reserve(storeList.size());
  boost::unordered_flat_set<std::string_view> seen;
  seen.reserve(storeList.size());
  for (const auto& c : storeList) {
    if (c.conversationID && companionIDs.contains(*c.conversationID)) continue;
    if (c.conversationID && !seen.insert(*c.conversationID).second) continue;
    const bool pinned = pinnedChatsEnabled && c.starred;
    if (!pinned) out.displayedEmpty = false;
    if (!takesRow(c)) continue;
    out.hasConversations = true;
    // Each row is filled where it stays, with no move of a finished row.
    if (pinned) {
      fillRow(out.pinned.emplace_back(), c, selectedLocalID, dates, false);
    } else {
      fillRow(out.rows.emplace_back(), c, selectedLocalID, dates, true);
    }
  }
  return out;
}

std::vector<ConversationRow> conversationRows(const std::vector<models::Conversation>& conversations,
                                              const std::optional<std::string>& selectedLocalID, models::Date now,
                                              long utcOffsetSeconds, bool identityWithPinState) {
  std::vector<ConversationRow> rows;
  DateLines dates(now, utcOffsetSeconds);
  rows.reserve(conversations.size());
  for (const auto& c : conversations) {
    if (!takesRow(c)) continue;
    rows.push_back(makeRow(c, selectedLocalID, dates, identityWithPinState));
  }
  return rows;
}

LazyRows lazyConversationRows(std::shared_ptr<const std::vector<models::Conversation>> conversations,
                              const std::optional<std::string>& selectedLocalID, models::Date now,
                              long utcOffsetSeconds) {
  auto shown = std::make_shared<std::vector<const models::Conversation*>>();
  shown->reserve(conversations->size());
  for (const auto& c : *conversations) {
    if (takesRow(c)) shown->push_back(&c);
  }
  LazyRows rows;
  rows.count = shown->size();
  rows.at = [conversations, shown, selectedLocalID, now, utcOffsetSeconds](std::size_t i) {
    DateLines dates(now, utcOffsetSeconds);
    return makeRow(*(*shown)[i], selectedLocalID, dates, true);
  };
  return rows;
}

std::string searchResultsHeader(const std::string& query, std::size_t count) {
  if (count == 0) return "No results for '" + query + "'";
  if (count == 1) return "1 result for '" + query + "'";
  return std::to_string(count) + " results for '" + query + "'";
}

bool pagingFooterShown(const chat::ConversationsFetchState& state, bool displayedEmpty, bool searchShown) {
  return state.is(chat::ConversationsFetchState::Case::fetchedSome) && !displayedEmpty && !searchShown;
}

MainArea mainArea(bool hasConversations, bool enableCharacters,
                  const std::optional<std::string>& assetBundleVersionLoaded,
                  const chat::ConversationsFetchState& state) {
  if (hasConversations) return MainArea::list;
  if (enableCharacters && assetBundleVersionLoaded == std::string(kCurrentAssetBundleVersion)) return MainArea::list;
  return state.is(chat::ConversationsFetchState::Case::startedFetching) ? MainArea::loading : MainArea::emptyState;
}

namespace {
bool isUnconfirmedEmail(const Error& error) {
  if (error.domain() != "backend") return false;
  const auto kind = backend::detectBackendErrorKind(error.message());
  return (kind && *kind == backend::BackendErrorKind::unconfirmedEmail) ||
         error.message() == backend::errorKindUserMessage(backend::BackendErrorKind::unconfirmedEmail);
}
}  // namespace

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
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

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

double companionStripFadeOpacity(double sidebarShownPercent) {
  const double remapped = (sidebarShownPercent - 0.18) / 0.82;
  if (remapped < 0.7) return 0;
  return std::min(1.0, (remapped - 0.7) / 0.3);
}

bool passthroughTakesTouch(double sidebarShownPercent, double x, double sidebarWidth) {
  return sidebarShownPercent > 0.1 || x < sidebarWidth;
}

bool headerBackgroundShown(double probeMinY, double topBarMaxY) { return probeMinY + 5 < topBarMaxY; }

bool companionShowsProgress(bool isDownloading, const std::optional<std::string>& loadingFromDeepLink,
                            const std::string& avatarID, double downloadProgress,
                            bool isLoadingAllRequiredResources) {
  if (!isDownloading && (!loadingFromDeepLink || *loadingFromDeepLink != avatarID)) return false;
  if (!(downloadProgress > 0) || !(downloadProgress < 1)) return false;
  return isLoadingAllRequiredResources;
}

}  // namespace zorb::sidebar
