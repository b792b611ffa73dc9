// MessageTree: every message of one conversation with the maps that make the
// shown root-to-leaf path (the trail) cheap to compute. Every edit of a user
// message and every regeneration adds a sibling under the same parent.
//
// A plain value: copied, changed and stored back by its conversation. Two
// trees are equal when their `allMessages` lists are equal; the maps are an
// index over them and `idToMessage` may hold newer values (see `add`).
//
//   MessageTree tree(messages);
//   tree.add(reply);
//   auto shown = tree.currentTrail();
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/models/message.h"

namespace zorb::models {

class MessageTree {
 public:
  MessageTree() = default;
  explicit MessageTree(std::vector<Message> messages);
  // Defined in the source: a copy copies every message twice over.
  MessageTree(const MessageTree&);
  MessageTree(MessageTree&&) noexcept;
  MessageTree& operator=(const MessageTree&);
  MessageTree& operator=(MessageTree&&) noexcept;
  ~MessageTree();

  // Inserts a new message, or replaces the mapped value of a known id (the
  // stored list then keeps the earlier value).
  void add(const Message& message);
  // Takes a message out; its children keep their entries.
  void remove(const std::string& id);

  std::optional<Message> message(const std::string& id) const;
  const Message* find(const std::string& id) const;
  // Root down to the message; none when the message or one of its parent
  // links is unknown.
  std::optional<std::vector<Message>> trail(const std::string& id) const;
  // The trail to the newest leaf (latest creation time, first in `leaves` on
  // a tie), else to the last leaf, else empty.
  std::vector<Message> currentTrail() const;
  // The messages below `id` taking the newest child at each level, without
  // the message itself.
  std::vector<Message> latestDescendants(const std::string& id) const;

  std::string debugDescription() const;

  const std::vector<Message>& allMessages() const { return allMessages_; }
  // The stored list, for the edit that changes a message in place; the caller
  // keeps the maps in step.
  std::vector<Message>& mutableAllMessages() { return allMessages_; }
  void setMappedMessage(const Message& message);

  const std::unordered_map<std::string, std::vector<std::string>>& idToChildren() const {
    return idToChildren_;
  }
  const std::unordered_map<std::string, std::string>& idToParent() const { return idToParent_; }
  const std::unordered_map<std::string, Message>& idToMessage() const { return idToMessage_; }
  const std::vector<std::string>& leaves() const { return leaves_; }

  friend bool operator==(const MessageTree& a, const MessageTree& b);

 private:
  std::vector<Message> allMessages_;
  std::unordered_map<std::string, std::vector<std::string>> idToChildren_;
  std::unordered_map<std::string, std::string> idToParent_;
  std::unordered_map<std::string, Message> idToMessage_;
  std::vector<std::string> leaves_;
};

}  // namespace zorb::models
