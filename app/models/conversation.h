// Conversation: one chat conversation in memory: its client and server
// identity, title, flags and times, the whole tree of its messages, and the
// branch that is shown (`messages`, root first).
//
// A plain value kept in the conversation store's list. `messages` stays in
// step with the tree through three operations only: every constructor sets it
// to the tree's current trail, `trailForSibling` replaces it by the trail
// through the chosen sibling, and `editMessage` replaces the edited message's
// copy. Each message in `messages` equals the tree's mapped message of the
// same id.
//
//   Conversation c({.title = "Trip"}, messages);
//   std::string shown = c.trailForSibling(reply.localID, /*forward=*/true);
//   c.editMessage(shown, announce, MessageChanges::setPartial(), log);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/date.h"
#include "app/models/message.h"
#include "app/models/message_tree.h"
#include "app/models/model_logger.h"

namespace zorb::models {

// Announces a changed message to the conversation store's subscribers.
using MessageAnnouncer = std::function<void(const Message&)>;

// One change of a message, applied in place by `Conversation::editMessage`.
// Most changes leave the announcement to the edit; a change that announces
// the message itself sets `announcesItself` and calls the announcer.
struct MessageChange {
  std::function<void(Message&, const MessageAnnouncer&)> apply;
  bool announcesItself = false;
};

struct Conversation {
  // The stored fields a new conversation starts from; the defaults are those
  // of a conversation the user has just begun.
  struct Fields {
    std::optional<std::string> localID;  // a new UUID when absent
    std::optional<std::string> conversationID;
    bool forceKeepConversation = false;
    std::optional<std::string> shareLinkID;
    std::string title;
    bool starred = false;
    std::optional<Date> createTime;  // required unless given below
    std::optional<Date> modifyTime;
    std::optional<std::string> systemPromptName;
    std::optional<std::string> lastResponseID;
    bool isTemporary = false;
    std::vector<std::string> mediaTypes;
  };

  // Builds the tree from `messages` and shows its current trail.
  // `now` is the creation time used when `fields.createTime` is absent.
  Conversation(Fields fields, std::vector<Message> messages, Date now);
  // Copying and destroying a conversation copies and destroys its whole
  // message tree; they are defined once, in the source, not in every user.
  Conversation(const Conversation&);
  Conversation(Conversation&&) noexcept;
  Conversation& operator=(const Conversation&);
  Conversation& operator=(Conversation&&) noexcept;
  ~Conversation();

  std::string localID;
  std::optional<std::string> conversationID;
  bool forceKeepConversation = false;
  std::optional<std::string> shareLinkID;
  std::string title;
  bool starred = false;
  Date createTime;
  std::optional<Date> modifyTime;
  std::optional<std::string> systemPromptName;
  std::optional<std::string> lastResponseID;
  bool isTemporary = false;
  std::vector<std::string> mediaTypes;
  MessageTree messageTree;
  std::vector<Message> messages;

  const std::string& id() const { return localID; }

  // The first 100 characters of the first shown message when it has no
  // attachments, else "New conversation".
  std::string previewTitle() const;

  // Shows the next (or previous) sibling of a message with its newest branch
  // below it; returns the id now shown, or `localID` unchanged when there is
  // no sibling that way.
  std::string trailForSibling(const std::string& localID, bool forward);

  // Applies `change` to the first stored message with this id, announces it
  // once, stores it back in the tree, and refreshes its copy on the shown
  // branch. An unknown id logs "Edit failed for <id>" and changes nothing.
  void editMessage(const std::string& messageLocalID, const MessageAnnouncer& announce,
                   const MessageChange& change, const ModelLogger& log);

  // When the conversation was last active: `modifyTime`, else `createTime`.
  Date lastActivity() const { return modifyTime.value_or(createTime); }

  friend bool operator==(const Conversation&, const Conversation&);
};

// The store's message edit: finds the conversation by local id in its list
// and runs `editMessage` on that element. When no conversation has the id it
// logs "[edit message] no conversation for <id>" at level 1 and returns null;
// otherwise it returns the edited conversation, which the store publishes.
Conversation* editMessageInList(std::vector<Conversation>& conversations,
                                const std::string& conversationLocalID,
                                const std::string& messageLocalID, const MessageAnnouncer& announce,
                                const MessageChange& change, const ModelLogger& log);

// The list order of conversations: unsaved ones (no server id) first, then
// saved ones by last activity, latest first. A strict weak ordering.
bool conversationPrecedes(const Conversation& a, const Conversation& b);

}  // namespace zorb::models
