// The sidebar's decisions as pure functions: which conversations it lists
// and where, what each row shows, which area and notices the column shows,
// and the small numeric rules of its fades and hit test. The views and the
// controller call these; the tests check them as tables.
//
// Pure functions over immutable values; any thread.
//
//   auto listing = std::make_shared<const SidebarListing>(snapshot, friends);  // once a list
//   auto rows = sidebarRowLists(listing, /*pinnedChatsEnabled=*/true, selectedLocalID, now, utcOffset);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/iterator/permutation_iterator.hpp>

#include "api/backend/auth_status.h"
#include "app/chat/conversations_fetch_state.h"
#include "app/models/conversation.h"
#include "app/models/friend_conversation.h"
#include "app/models/user_profile.h"

namespace zorb::sidebar {

struct SearchResults;

// A companion character as the sidebar's companion strip shows it.
struct SidebarCompanion {
  std::string id;
  std::string name;
  std::string imageName;
  std::optional<std::string> bubbleText;
  std::optional<bool> nsfw;
  friend bool operator==(const SidebarCompanion&, const SidebarCompanion&) = default;
};

// The store's list without companion conversations (their server id is
// among the stored companion conversations) and without repeats of a server
// id already listed. Unsaved ones stay.
std::vector<models::Conversation> withoutCompanionConversations(const std::vector<models::Conversation>& list,
                                                                const std::vector<models::FriendConversation>& friends);

// A conversation takes a row: it has a server id and is not temporary.
bool takesRow(const models::Conversation& conversation);

// The history and pinned lists, in the list's order: with pinning on, the
// starred conversations go to `pinned` only; with it off, `pinned` is empty.
struct SidebarLists {
  std::vector<models::Conversation> displayed;
  std::vector<models::Conversation> pinned;
  bool hasConversations = false;  // some conversation takes a row
};
SidebarLists sidebarLists(const std::vector<models::Conversation>& conversations, bool pinnedChatsEnabled);

// The store's list as one immutable shared value; rows share it.
using ConversationsSnapshot = std::shared_ptr<const std::vector<models::Conversation>>;

// What a row shows. A row is small: it shares its conversation with the
// list it was made from (keeping that list alive) and works out its texts
// when asked; as a published list never changes, they are the texts of the
// conversation when the row was made.
class ConversationRow {
 public:
  // `conversation` takes a row (see `takesRow`).
  ConversationRow(std::shared_ptr<const models::Conversation> conversation, bool selected, bool identityWithPinState,
                  models::Date now, long utcOffsetSeconds);

  const std::string& localID() const { return conversation_->localID; }
  const std::string& conversationID() const { return *conversation_->conversationID; }
  std::string title() const;       // stored title (or preview title), asterisks kept
  std::string shownTitle() const;  // without leading and trailing "*"
  std::string dateLine() const;    // relative date of the last change
  bool hasAudio() const;
  bool selected() const { return selected_; }
  bool pinned() const { return conversation_->starred; }
  std::string identity() const;  // local id, then "true"/"false" for the pin state

  // Rows are equal when they show the same.
  friend bool operator==(const ConversationRow& a, const ConversationRow& b);

 private:
  std::shared_ptr<const models::Conversation> conversation_;
  models::Date now_;
  long utcOffsetSeconds_ = 0;
  bool selected_ = false;
  bool identityWithPinState_ = true;
};

// The stored title, else the preview title.
std::string rowTitle(const models::Conversation& conversation);
// The title without every leading and trailing "*".
std::string withoutOuterAsterisks(std::string_view title);

// Rows made as they are read: conversations of a shared list, given by
// their positions in it, with what every row of the section has in common.
// Copying one copies two pointers and the selected id.
class RowList {
 public:
  using Positions = std::shared_ptr<const std::vector<std::uint32_t>>;

  RowList() = default;  // no rows
  RowList(ConversationsSnapshot list, Positions positions, std::optional<std::string> selectedLocalID,
          models::Date now, long utcOffsetSeconds, bool identityWithPinState);

  std::size_t size() const { return positions_ ? positions_->size() : 0; }
  bool empty() const { return size() == 0; }
  ConversationRow operator[](std::size_t i) const;
  ConversationRow front() const { return (*this)[0]; }
  void clear() { *this = RowList(); }

  // Reads the rows in order, each made as it is reached.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = ConversationRow;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ConversationRow;
    const_iterator() = default;
    const_iterator(const RowList* rows, std::size_t at) : rows_(rows), at_(at) {}
    ConversationRow operator*() const { return (*rows_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

   private:
    const RowList* rows_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Lists are equal when their rows are.
  friend bool operator==(const RowList& a, const RowList& b);

 private:
  ConversationsSnapshot list_;
  Positions positions_;
  std::optional<std::string> selectedLocalID_;
  models::Date now_;
  long utcOffsetSeconds_ = 0;
  bool identityWithPinState_ = true;
};

// One row per conversation that takes a row, in order.
RowList conversationRows(const ConversationsSnapshot& conversations, const std::optional<std::string>& selectedLocalID,
                         models::Date now, long utcOffsetSeconds, bool identityWithPinState = true);
// The same over a list of its own, which the rows then share.
RowList conversationRows(std::vector<models::Conversation> conversations,
                         const std::optional<std::string>& selectedLocalID, models::Date now, long utcOffsetSeconds,
                         bool identityWithPinState = true);

// The sidebar's model of one published store list: the list itself,
// shared, and which of its conversations the sidebar lists (companion
// conversations and repeats of a listed server id left out, unsaved ones
// kept) and in which section, as positions in the list. It is worked out
// once for each list the store publishes, so that a draw of the column
// only hands out sections of it. Reading it gives the listed conversations.
class SidebarListing {
 public:
  SidebarListing(ConversationsSnapshot list, const std::vector<models::FriendConversation>& friends);

  const ConversationsSnapshot& list() const { return list_; }
  // The listed conversations, in order.
  std::size_t size() const { return listed_.size(); }
  bool empty() const { return listed_.empty(); }
  const models::Conversation& operator[](std::size_t i) const { return (*list_)[listed_[i]]; }
  auto begin() const { return boost::make_permutation_iterator(list_->begin(), listed_.begin()); }
  auto end() const { return boost::make_permutation_iterator(list_->begin(), listed_.end()); }

  // Some listed conversation takes a row.
  bool hasConversations() const { return !rows_->empty(); }
  // Some listed conversation is not starred.
  bool hasUnstarred() const { return hasUnstarred_; }
  // The listed conversations that take a row; of them the unstarred and
  // the starred ones.
  const RowList::Positions& rows() const { return rows_; }
  const RowList::Positions& unstarredRows() const { return unstarredRows_; }
  const RowList::Positions& starredRows() const { return starredRows_; }

  // The column shows the same for either listing: the same conversations
  // listed in the same order, each with the same row (ids, title, pin,
  // last activity, audio mark), whatever else changed inside them (a
  // reply's text).
  friend bool operator==(const SidebarListing& a, const SidebarListing& b);

 private:
  ConversationsSnapshot list_;
  std::vector<std::uint32_t> listed_;
  RowList::Positions rows_;
  RowList::Positions unstarredRows_;
  RowList::Positions starredRows_;
  bool hasUnstarred_ = false;
};

// The history and pinned rows of a listing: with pinning on, the starred
// conversations go to `pinned` only; with it off, `pinned` is empty. Hands
// out sections of the listing; no row is made until it is read.
struct SidebarRowLists {
  RowList rows;
  RowList pinned;
  bool hasConversations = false;
  bool displayedEmpty = true;  // no conversation (with or without a row) in the history list
};
SidebarRowLists sidebarRowLists(const std::shared_ptr<const SidebarListing>& listing, bool pinnedChatsEnabled,
                                const std::optional<std::string>& selectedLocalID, models::Date now,
                                long utcOffsetSeconds);
// The same straight from a store list, through its listing.
SidebarRowLists sidebarRowLists(const ConversationsSnapshot& storeList,
                                const std::vector<models::FriendConversation>& friends, bool pinnedChatsEnabled,
                                const std::optional<std::string>& selectedLocalID, models::Date now,
                                long utcOffsetSeconds);

// Rows built on demand: `count` rows, row i made by `at(i)`. A search
// result's rows are made this way, so that applying a long result builds
// only the rows the list shows.
struct LazyRows {
  std::size_t count = 0;
  std::function<ConversationRow(std::size_t)> at;
};
LazyRows lazyConversationRows(ConversationsSnapshot conversations, const std::optional<std::string>& selectedLocalID,
                              models::Date now, long utcOffsetSeconds);

// "No results for 'q'", "1 result for 'q'", "N results for 'q'".
std::string searchResultsHeader(const std::string& query, std::size_t count);

// Whether the paging footer (and with it the next-page request) shows.
bool pagingFooterShown(const chat::ConversationsFetchState& state, bool displayedEmpty, bool searchShown);

// What the root view shows in its main area.
enum class MainArea { list, loading, emptyState };
inline constexpr const char* kCurrentAssetBundleVersion = "f1cfb4d30";
MainArea mainArea(bool hasConversations, bool enableCharacters,
                  const std::optional<std::string>& assetBundleVersionLoaded, const chat::ConversationsFetchState& state);

// The empty state's notice and button.
struct EmptyStateContent {
  enum class Notice { none, noConnection, emailVerification, error };
  Notice notice = Notice::none;
  std::string errorText;          // "An error occurred. " + message, for `error`
  std::optional<std::string> buttonTitle;  // "Retry" or "Chat with Zorb" when shown
  bool retries = false;           // the button checks the session again
};
EmptyStateContent emptyStateContent(const chat::ConversationsFetchState& state,
                                    const std::optional<backend::RecoverableAuthState>& status, bool showButton);

// The name line of the bottom bar: "Guest" until a profile arrived.
std::string bottomBarName(const std::optional<models::UserProfile>& profile);
// The debug button shows with a custom environment in use, or with the
// gate on for an address whose domain is exactly the staff domain
// (case ignored).
inline constexpr const char* kStaffEmailDomain = "zorb.ai";
bool debugMenuAvailable(bool customEnvironmentInUse, bool debugGateOn, const std::string& email,
                        std::string_view staffDomain = kStaffEmailDomain);

// The companions with a stored text conversation, in the characters' order.
std::vector<SidebarCompanion> companionsWithConversations(const std::vector<SidebarCompanion>& visible,
                                                          const std::vector<models::FriendConversation>& friends);

// Content progress of the sliding sidebar: 0 below `start`, 1 above `end`.
double visibilityProgress(double shownPercent, double start = 0.18, double end = 0.3);
// Opacity at the trailing end of the companion strip for the sidebar's
// shown fraction: 0 until the remapped value reaches 0.7, 1 when fully shown.
double companionStripFadeOpacity(double sidebarShownPercent);
// Whether the sidebar's container takes a touch at x.
bool passthroughTakesTouch(double sidebarShownPercent, double x, double sidebarWidth);
// Whether the top bar draws its background: the list's probe has moved
// more than 5 points under the bar.
bool headerBackgroundShown(double probeMinY, double topBarMaxY);

// The companion tile's progress ring.
bool companionShowsProgress(bool isDownloading, const std::optional<std::string>& loadingFromDeepLink,
                            const std::string& avatarID, double downloadProgress, bool isLoadingAllRequiredResources);

}  // namespace zorb::sidebar
