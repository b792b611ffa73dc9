/*
 * Works in two passes: `compute` first derives flags from the reply, then turns them into the
 * ordered `left` list and one `right` item. The flags have to be complete before the lists,
 * because `compute` hands the half-built bar to `moreActionsEntries` to learn whether the menu
 * would be empty. The view calls that function again with the finished bar to build the menu, so
 * the button and its entries follow the same conditions.
 */
#include "app/conversation/response/action_bar_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"

namespace zorb::conversation::reply {

namespace {

// The parameter is unsigned because `std::isspace` is undefined for negative values, which UTF-8
// bytes can be as plain `char`. Empty text gives false, as does " \n".
bool hasNonBlankText(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
}

}  // namespace

bool ActionBarLayout::has(ActionBarChild child) const {
  return std::find(left.begin(), left.end(), child) != left.end();
}

// `in.message` must not be null; it is dereferenced without a check.
ActionBarLayout ActionBarLayout::compute(const ActionBarInputs& in) {
  using Case = models::Message::State::Case;
  const models::Message& m = *in.message;
  // A missing `checkGate` counts as a closed gate.
  auto gate = [&](const char* name) { return in.checkGate && in.checkGate(name); };
  ActionBarLayout bar;
  const bool hasImages = !m.generatedImages.empty();
  const bool finished = m.state.is(Case::finished);
  // Voice mode offers copy even for blank or image replies.
  bar.copy = (!hasImages && hasNonBlankText(m.message)) || in.isVoicePresented;
  bar.download = hasImages && finished;
  bar.switcher = in.levelMessageIDs.size() >= 2 && !in.isVoicePresented;
  bar.referencedChats = !m.memoryReferences.empty() && gate("show_memories_in_chat");
  bar.shareable = finished || (m.state.is(Case::cancelled) && !hasImages);
  // A loading reply with blank text, no siblings and no voice mode fails all four, which leads to
  // `bigRetry` below instead of regenerate.
  bar.actions = bar.shareable || bar.copy || bar.download || bar.switcher;

  // `all_of` is true for an empty range, so without `hasImages` a plain text reply would count as
  // moderated and lose its buttons.
  const bool allModerated =
      hasImages && std::all_of(m.generatedImages.begin(), m.generatedImages.end(),
                               [](const models::GeneratedImage& i) { return i.moderated; });
  if (in.shareLinkID) {
    if (bar.copy) bar.left.push_back(ActionBarChild::copy);
    if (bar.download) bar.left.push_back(ActionBarChild::download);
    bar.downloadWithAnalytics = false;
  } else if (!allModerated) {
    if (bar.copy) bar.left.push_back(ActionBarChild::copy);
    if (bar.download) bar.left.push_back(ActionBarChild::download);
    // The view dereferences the conversation id for this child, so it must not be added without
    // one.
    if (bar.shareable && in.conversationID) bar.left.push_back(ActionBarChild::shareLink);
    if (bar.actions && !in.isSharedConversationView) bar.left.push_back(ActionBarChild::feedback);
    if (!in.isVoicePresented) {
      if (bar.actions) {
        if (!in.isSharedConversationView) bar.left.push_back(ActionBarChild::regenerate);
      } else {
        bar.left.push_back(ActionBarChild::bigRetry);
      }
      // The menu is left out when none of its entries applies.
      if (bar.actions && !moreActionsEntries(bar, in.conversationID.has_value(), in.canPostToVane).empty()) {
        bar.left.push_back(ActionBarChild::moreActions);
      }
    }
  }

  // The switcher takes precedence over the timing, and the gate is asked last, after the other
  // tests pass.
  if (bar.switcher) {
    bar.right = ActionBarRightItem::switcher;
  } else if (auto first = m.firstTokenDate(); first && m.createTime && !hasImages &&
                                                gate("ios_show_time_to_first_any_token")) {
    const double seconds = first->timeIntervalSinceReferenceDate() - m.createTime->timeIntervalSinceReferenceDate();
    // Equal or reversed timestamps leave the right side empty; 1.234 seconds becomes "1.23s".
    if (seconds > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2fs", seconds);
      bar.right = ActionBarRightItem::timeToFirstToken;
      bar.timeToFirstToken = text;
    }
  }
  return bar;
}

const char* moreActionsEntryTitle(MoreActionsEntry entry) {
  switch (entry) {
    case MoreActionsEntry::copyPlaintext: return "Copy Plaintext";
    case MoreActionsEntry::copyConversationID: return "Copy Conversation ID";
    case MoreActionsEntry::referencedChats: return "Referenced Chats";
    case MoreActionsEntry::postToVane: return "Post to Vane";
  }
  return "";
}

const char* moreActionsEntrySymbol(MoreActionsEntry entry) {
  switch (entry) {
    case MoreActionsEntry::copyPlaintext: return "square.on.square";
    case MoreActionsEntry::copyConversationID: return "number";
    case MoreActionsEntry::referencedChats: return "book.closed";
    case MoreActionsEntry::postToVane: return "arrow.up.forward";
  }
  return "";
}

std::vector<MoreActionsEntry> moreActionsEntries(const ActionBarLayout& bar, bool hasConversationID,
                                                 bool canPostToVane) {
  std::vector<MoreActionsEntry> out;
  if (bar.copy) out.push_back(MoreActionsEntry::copyPlaintext);
  if (bar.copy && hasConversationID) out.push_back(MoreActionsEntry::copyConversationID);
  if (bar.referencedChats) out.push_back(MoreActionsEntry::referencedChats);
  if (bar.shareable && hasConversationID && canPostToVane) out.push_back(MoreActionsEntry::postToVane);
  return out;
}

// A link tail "?a=1&b=2" becomes "%3Fa%3D1%26b%3D2", which a query parser reads back as one value.
std::optional<std::string> vanePostURL(const std::string& shareURL) {
  // One query value: "&", "=", "+", "?" and "#" of the link must not end
  // or split the "message" value, so only unreserved characters stay.
  std::string url = "quillet://post?message=" +
                    foundation::percentEncode(shareURL, foundation::UrlCharacterSet::unreserved());
  if (!foundation::Url::parse(url)) return std::nullopt;
  return url;
}

}  // namespace zorb::conversation::reply
