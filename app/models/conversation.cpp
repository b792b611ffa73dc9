/*
 * Builds a conversation from stored fields and keeps its shown branch in line with the message
 * tree. Switching siblings swaps in a newly assembled trail, while an edit goes to the stored
 * message, then the tree's mapped copy, then the shown copy. Edits made through the list find the
 * conversation first and then follow that same path.
 */
#include "app/models/conversation.h"

#include <algorithm>

#include "app/models/text_utils.h"

namespace zorb::models {

Conversation::Conversation(const Conversation&) = default;
// noexcept lets a std::vector of conversations move its elements when it grows, where it would
// otherwise copy whole message trees.
Conversation::Conversation(Conversation&&) noexcept = default;
Conversation& Conversation::operator=(const Conversation&) = default;
Conversation& Conversation::operator=(Conversation&&) noexcept = default;
Conversation::~Conversation() = default;

bool operator==(const Conversation&, const Conversation&) = default;

// Members initialise in declaration order, so messageTree must stay declared before messages,
// which reads its trail.
Conversation::Conversation(Fields fields, std::vector<Message> messagesGiven, Date now)
    : localID(fields.localID ? std::move(*fields.localID) : newUUIDString()),
      conversationID(std::move(fields.conversationID)),
      forceKeepConversation(fields.forceKeepConversation),
      shareLinkID(std::move(fields.shareLinkID)),
      title(std::move(fields.title)),
      starred(fields.starred),
      createTime(fields.createTime.value_or(now)),
      modifyTime(fields.modifyTime),
      systemPromptName(std::move(fields.systemPromptName)),
      lastResponseID(std::move(fields.lastResponseID)),
      isTemporary(fields.isTemporary),
      mediaTypes(std::move(fields.mediaTypes)),
      messageTree(std::move(messagesGiven)),
      messages(messageTree.currentTrail()) {}

std::string Conversation::previewTitle() const {
  if (!messages.empty() && messages.front().messageAttachments.empty()) {
    return graphemePrefix(messages.front().message, 100);
  }
  return "New conversation";
}

// Every early return leaves the shown branch untouched and gives back id. With siblings [A, B, C],
// forward from B has index 1 and picks C; forward from C stops because 2 + 1 reaches the size of
// 3. A message without a recorded parent counts as its own only sibling.
std::string Conversation::trailForSibling(const std::string& id, bool forward) {
  const auto& parents = messageTree.idToParent();
  const auto& children = messageTree.idToChildren();
  std::vector<std::string> siblings{id};
  if (auto parent = parents.find(id); parent != parents.end()) {
    if (auto list = children.find(parent->second); list != children.end()) {
      if (list->second.empty()) return id;
      siblings = list->second;
    }
  }
  auto position = std::find(siblings.begin(), siblings.end(), id);
  if (position == siblings.end()) return id;
  const auto index = static_cast<std::size_t>(position - siblings.begin());
  std::string target;
  if (forward) {
    if (index + 1 >= siblings.size()) return id;
    target = siblings[index + 1];
  } else {
    if (index == 0) return id;
    target = siblings[index - 1];
  }
  auto upper = messageTree.trail(target);
  if (!upper) return id;
  auto lower = messageTree.latestDescendants(target);
  upper->insert(upper->end(), lower.begin(), lower.end());
  messages = std::move(*upper);
  return target;
}

void Conversation::editMessage(const std::string& id, const MessageAnnouncer& announce,
                               const MessageChange& change, const ModelLogger& log) {
  auto& stored = messageTree.mutableAllMessages();
  auto it = std::find_if(stored.begin(), stored.end(),
                         [&](const Message& m) { return m.localID == id; });
  if (it != stored.end()) {
    change.apply(*it, announce);
    // The announcer runs while `it` is still in use, so it must not add or remove stored messages.
    // It also runs before the mapped and shown copies are refreshed.
    if (!change.announcesItself) announce(*it);
    messageTree.setMappedMessage(*it);
  } else if (log) {
    log(kLogError, "Edit failed for " + id);
  }
  auto shown = std::find_if(messages.begin(), messages.end(),
                            [&](const Message& m) { return m.localID == id; });
  if (shown != messages.end()) {
    if (const Message* current = messageTree.find(id)) *shown = *current;
  }
}

// The pointer refers to an element of the list, so adding, removing or sorting conversations can
// invalidate it. It is non-null even when the message id was not found.
Conversation* editMessageInList(std::vector<Conversation>& conversations,
                                const std::string& conversationLocalID,
                                const std::string& messageLocalID, const MessageAnnouncer& announce,
                                const MessageChange& change, const ModelLogger& log) {
  auto it = std::find_if(conversations.begin(), conversations.end(),
                         [&](const Conversation& c) { return c.localID == conversationLocalID; });
  if (it == conversations.end()) {
    if (log) log(kLogWarning, "[edit message] no conversation for " + conversationLocalID);
    return nullptr;
  }
  it->editMessage(messageLocalID, announce, change, log);
  return &*it;
}

bool conversationPrecedes(const Conversation& a, const Conversation& b) {
  const bool aSaved = a.conversationID.has_value();
  const bool bSaved = b.conversationID.has_value();
  if (aSaved != bSaved) return !aSaved;
  // Two unsaved conversations rank as equal, so only a stable sort keeps their relative order.
  if (!aSaved) return false;
  return a.lastActivity() > b.lastActivity();
}

}  // namespace zorb::models
