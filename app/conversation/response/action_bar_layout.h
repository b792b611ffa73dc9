// ActionBarLayout: which children the action bar under a reply shows, and
// in what order, from the reply, the selected conversation, voice mode and
// two gates; and the entries of its more-actions menu. Kept apart from the
// view so that every combination can be checked as a table.
//
// Pure; any thread.
//
//   ActionBarLayout bar = ActionBarLayout::compute(inputs);
//   if (bar.has(ActionBarChild::shareLink)) ...
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"

namespace zorb::conversation::reply {

enum class ActionBarChild {
  copy,
  download,
  shareLink,
  feedback,
  regenerate,
  bigRetry,
  moreActions,
};

enum class ActionBarRightItem { none, switcher, timeToFirstToken };

struct ActionBarInputs {
  const models::Message* message = nullptr;
  std::vector<std::string> levelMessageIDs;
  bool isVoicePresented = false;
  std::optional<std::string> conversationID;
  std::optional<std::string> shareLinkID;
  bool isSharedConversationView = false;
  // Feature-flag gates; read only when needed.
  std::function<bool(const std::string&)> checkGate;
  // The "Post to Vane" conditions beyond shareable and the conversation id:
  // a profile with a Vane name and an app that opens "quillet://".
  bool canPostToVane = false;
};

struct ActionBarLayout {
  // Conditions.
  bool copy = false;
  bool download = false;
  bool switcher = false;
  bool referencedChats = false;
  bool shareable = false;
  bool actions = false;
  // The save-images button carries the reply's analytics properties.
  bool downloadWithAnalytics = true;

  std::vector<ActionBarChild> left;
  ActionBarRightItem right = ActionBarRightItem::none;
  // Formatted time to the first token ("1.23s") when `right` shows it.
  std::string timeToFirstToken;

  bool has(ActionBarChild child) const;
  static ActionBarLayout compute(const ActionBarInputs& in);
};

// The more-actions menu's entries, in order, each under its condition.
enum class MoreActionsEntry { copyPlaintext, copyConversationID, referencedChats, postToVane };
std::vector<MoreActionsEntry> moreActionsEntries(const ActionBarLayout& bar, bool hasConversationID,
                                                 bool canPostToVane);
// An entry's title ("Copy Plaintext") and the symbol beside it.
const char* moreActionsEntryTitle(MoreActionsEntry entry);
const char* moreActionsEntrySymbol(MoreActionsEntry entry);

// The Quillet post address carrying `shareURL` as the one value of the
// "message" query key (every reserved character encoded); none when the
// result is no valid address.
std::optional<std::string> vanePostURL(const std::string& shareURL);

}  // namespace zorb::conversation::reply
