// ConversationList: the conversations the app knows, in the order the
// history shows them, which one is selected, and the two primitives every
// edit of a conversation or a message goes through.
//
// The list is published as an immutable snapshot: reading it copies a
// pointer, and every change builds the next snapshot and publishes it whole
// on `conversations()`. A snapshot once published never changes. Message
// edits are announced on `messageChangedBuffer()`, which reaches
// `messageChanged()` throttled (0.1 s and, side by side, 0.5 s, each keeping
// the latest); edits of the selected conversation are announced on
// `selectedConversationChangedBuffer()`, which reaches
// `selectedConversationChanged()` throttled to 0.1 s while that conversation
// is still selected.
//
// Threading: lives on the main loop. Reads and subscriptions work from any
// thread; every change runs on the main loop (checked in builds with checks
// on). Throttled outputs arrive on the main loop.
// Ownership: a part of the conversation store, which makes it and hands it
// out by reference; the store's other parts share it.
//
//   const auto list = store.list().conversations().value();   // a pointer copy
//   store.list().applyConversationChange(localID, [](Conversation& c) { c.title = "Trip"; });
//   auto sub = store.list().messageChanged().sink([&](const Message& m) { redraw(m); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/friend_conversation.h"
#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/lifetime_guard.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

class StoreContext;

// One published state of the list; never null.
using ConversationListSnapshot = std::shared_ptr<const std::vector<models::Conversation>>;

class ConversationList {
 public:
  explicit ConversationList(std::shared_ptr<const StoreContext> context);
  ~ConversationList();

  ConversationList(const ConversationList&) = delete;
  ConversationList& operator=(const ConversationList&) = delete;

  // ---- Reads ----

  // The list; starts with the process's initial conversation.
  const runtime::CurrentValuePublisher<ConversationListSnapshot>& conversations() const { return conversations_; }
  // The first listed conversation with this local id, or with this server id.
  std::optional<models::Conversation> conversation(const std::string& localID) const;
  std::optional<models::Conversation> conversationWithServerID(const std::string& conversationID) const;

  const runtime::CurrentValuePublisher<std::string>& selectedConversationLocalID() const {
    return selectedConversationLocalID_;
  }
  // The selected id with consecutive repeats removed.
  const runtime::CurrentValuePublisher<std::optional<std::string>>& uniqueSelectedConversationLocalID() const {
    return uniqueSelectedConversationLocalID_;
  }
  // The selected conversation, never missing: the listed one with the
  // selected id, else the search result with it, else the unsaved new
  // conversation; else a fresh empty conversation that a queued job puts
  // first in the list and selects.
  models::Conversation selectedConversation();
  // The conversations the history search found; the selection looks there
  // too. Main loop.
  const std::vector<models::Conversation>& searchResults() const { return searchResults_; }
  // The companion of the open companion chat; none in ordinary chat.
  const runtime::CurrentValuePublisher<std::optional<std::string>>& selectedCompanionID() const {
    return selectedCompanionID_;
  }
  // The user manager's companion conversation of the selected companion.
  std::optional<models::FriendConversation> selectedCompanionFriendConversation() const;

  // Every message edit, as it happens, and its throttled delivery.
  const runtime::Publisher<models::Message>& messageChangedBuffer() const { return messageChangedBuffer_; }
  const runtime::Publisher<models::Message>& messageChanged() const { return messageChanged_; }
  // Every edit of the selected conversation, as it happens; its throttled
  // delivery while still selected, and the selection changes themselves.
  const runtime::Publisher<models::Conversation>& selectedConversationChangedBuffer() const {
    return selectedConversationChangedBuffer_;
  }
  const runtime::Publisher<models::Conversation>& selectedConversationChanged() const {
    return selectedConversationChanged_;
  }
  // The same changes, at the same times, each as one value that every
  // subscriber shares: the listed conversation itself where the list holds
  // it as sent (keeping that version of the list alive while it is held),
  // else one copy. For subscribers that keep the conversation, which a long
  // one's messages would otherwise be copied for, once each.
  const runtime::Publisher<std::shared_ptr<const models::Conversation>>& sharedSelectedConversationChanged() const {
    return sharedSelectedConversationChanged_;
  }

  // ---- Selection (main loop) ----

  // Selects the conversation with this local id.
  void select(const std::string& localID);
  // Tells the screens at once, unthrottled, that the selected conversation
  // changed or was replaced.
  void announceSelectedConversation(const models::Conversation& conversation);

  void setSearchResults(std::vector<models::Conversation> results);
  void selectCompanion(std::optional<std::string> companionID);

  // ---- Edits (main loop) ----

  // Applies `change` to the conversation in the next snapshot, publishes it
  // and, when the conversation is the selected one, announces it on
  // `selectedConversationChangedBuffer`. False, with a warning, when no
  // conversation has the id.
  bool applyConversationChange(const std::string& conversationLocalID,
                               const std::function<void(models::Conversation&)>& change);
  // Applies `change` to the message through the conversation's message edit
  // (announced on `messageChangedBuffer`), then publishes as above. False
  // when the conversation is missing (warning); a missing message logs
  // "Edit failed for <id>" at the error level.
  bool applyMessageChange(const std::string& conversationLocalID, const std::string& messageLocalID,
                          const models::MessageChange& change);
  // Lists `conversation` again, in front, and selects it, when the list no
  // longer holds it: a history page replaced the list after a turn was
  // sent into it (the page keeps no empty conversation). A fresh
  // conversation still waiting to be listed is listed as it is.
  void keepListed(const models::Conversation& conversation);
  // Replaces the whole list: a page merged in, a conversation added or
  // removed, the history cleared.
  void replaceConversations(std::vector<models::Conversation> conversations);
  // Shows the conversation's trail down to `messageLocalID` (the conversation
  // stays as it is when its tree has no such trail) and publishes the list,
  // also when no conversation has the id. Nothing is announced.
  void showTrailTo(const std::string& conversationLocalID, const std::string& messageLocalID);
  // Puts the list in its one order (`sortConversationsByRecency`) and
  // publishes it.
  void sortByRecency();
  // The list's one order: conversations without a server id first, the rest
  // by last activity (`modifyTime`, else `createTime`), latest first; equals
  // keep their order.
  static void sortConversationsByRecency(std::vector<models::Conversation>& list);
  // Announces a message on `messageChangedBuffer`, as an edit would (a
  // reloaded message shown again).
  void announceMessageEdit(const models::Message& message);

 private:
  // Sends `conversation` on both selection publishers; `list` is the list it
  // was read from, when it was.
  void sendSelectedConversation(const models::Conversation& conversation, const ConversationListSnapshot& list);
  void publish(std::vector<models::Conversation> list);
  // Selects and lists the fresh conversation `selectedConversation` gave
  // for a selection that was gone; nothing when it is listed already.
  void listFreshSelection();

  std::shared_ptr<const StoreContext> context_;
  runtime::CurrentValueSubject<ConversationListSnapshot> conversations_;
  runtime::CurrentValueSubject<std::string> selectedConversationLocalID_;
  runtime::CurrentValueSubject<std::optional<std::string>> uniqueSelectedConversationLocalID_{std::nullopt};
  std::vector<models::Conversation> searchResults_;
  // The fresh conversation given for a selection that was gone, until it is
  // listed (on the loop's next turn, or by the first edit addressed to it).
  std::optional<models::Conversation> freshSelection_;
  runtime::CurrentValueSubject<std::optional<std::string>> selectedCompanionID_{std::nullopt};
  runtime::PassthroughSubject<models::Message> messageChangedBuffer_;
  runtime::PassthroughSubject<models::Message> messageChanged_;
  runtime::PassthroughSubject<models::Conversation> selectedConversationChangedBuffer_;
  runtime::PassthroughSubject<models::Conversation> selectedConversationChanged_;
  runtime::PassthroughSubject<std::shared_ptr<const models::Conversation>> sharedSelectedConversationChanged_;
  runtime::CancellableSet cancellables_;
  runtime::LifetimeGuard guard_;
};

}  // namespace zorb::chat
