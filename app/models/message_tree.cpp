/*
 * Keeps a flat message list together with maps from id to children, parent and value, plus a list
 * of leaves, and walks them to find the shown path. Reads go through the id map, so trails return
 * the mapped values even where the stored list holds older ones. Roots are filed under the parent
 * id "". Walks up follow the single parent link, while walks down take the last child added.
 */
#include "app/models/message_tree.h"

#include <algorithm>
#include <unordered_set>

#include "app/models/text_utils.h"

namespace zorb::models {

MessageTree::MessageTree(const MessageTree&) = default;
MessageTree::MessageTree(MessageTree&&) noexcept = default;
MessageTree& MessageTree::operator=(const MessageTree&) = default;
MessageTree& MessageTree::operator=(MessageTree&&) noexcept = default;
MessageTree::~MessageTree() = default;

MessageTree::MessageTree(std::vector<Message> messages) : allMessages_(std::move(messages)) {
  for (const auto& m : allMessages_) {
    // A message without an id stays in the list but gets no links, since "" is the key that groups
    // the roots.
    if (m.localID.empty()) continue;
    idToChildren_[m.parentLocalID].push_back(m.localID);
    idToParent_[m.localID] = m.parentLocalID;
    idToMessage_[m.localID] = m;
  }
  // Leaves need a second pass because a child may be listed after its parent, so the child map
  // must be complete first.
  for (const auto& m : allMessages_) {
    if (!idToChildren_.contains(m.localID)) leaves_.push_back(m.localID);
  }
}

void MessageTree::add(const Message& message) {
  // For a known id the links stay as they are: a different parentLocalID in the new value does not
  // move the message.
  if (auto it = idToMessage_.find(message.localID); it != idToMessage_.end()) {
    it->second = message;
    return;
  }
  allMessages_.push_back(message);
  idToParent_[message.localID] = message.parentLocalID;
  idToChildren_[message.parentLocalID].push_back(message.localID);
  idToMessage_[message.localID] = message;
  // The parent is no longer an end point. Adding b under leaf a turns the leaves from {a} into
  // {b}; adding c under a then gives {b, c}.
  std::erase(leaves_, message.parentLocalID);
  leaves_.push_back(message.localID);
}

void MessageTree::setMappedMessage(const Message& message) {
  // An id without a parent entry gets a value but no links, and trail() returns none for it.
  idToMessage_[message.localID] = message;
}

bool operator==(const MessageTree& a, const MessageTree& b) {
  return a.allMessages_ == b.allMessages_;
}

void MessageTree::remove(const std::string& id) {
  std::erase_if(allMessages_, [&](const Message& m) { return m.localID == id; });
  std::string parent;
  if (auto it = idToParent_.find(id); it != idToParent_.end()) {
    parent = it->second;
    idToParent_.erase(it);
  }
  if (auto it = idToChildren_.find(parent); it != idToChildren_.end()) {
    std::erase(it->second, id);
  }
  idToMessage_.erase(id);
  std::erase(leaves_, id);
}

// The pointer refers into the map and stays valid until that entry is erased or the map is
// destroyed or replaced.
const Message* MessageTree::find(const std::string& id) const {
  auto it = idToMessage_.find(id);
  return it == idToMessage_.end() ? nullptr : &it->second;
}

std::optional<Message> MessageTree::message(const std::string& id) const {
  if (const auto* m = find(id)) return *m;
  return std::nullopt;
}

std::optional<std::vector<Message>> MessageTree::trail(const std::string& id) const {
  const Message* start = find(id);
  if (!start) return std::nullopt;
  if (id.empty()) return std::vector<Message>{};
  std::vector<Message> path{*start};
  std::unordered_set<std::string> visited{id};
  std::string current = id;
  while (true) {
    auto parentIt = idToParent_.find(current);
    if (parentIt == idToParent_.end()) return std::nullopt;
    const std::string& parent = parentIt->second;
    const Message* parentMessage = find(parent);
    // A parent with no mapped message ends the walk and the path so far is kept; this is how a
    // root, whose parent is "", stops it. A repeated id ends it too, so looped links cannot run
    // forever.
    if (!parentMessage || visited.contains(parent)) break;
    visited.insert(parent);
    path.push_back(*parentMessage);
    current = parent;
    if (parent.empty()) break;
  }
  // The walk collects upwards, c, b, a, and the result is read from the root down.
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<Message> MessageTree::currentTrail() const {
  const Message* newest = nullptr;
  for (const auto& leaf : leaves_) {
    const Message* m = find(leaf);
    if (!m) continue;
    if (!newest) {
      newest = m;
      continue;
    }
    // A dated leaf beats an undated one, and an undated leaf never replaces the current choice.
    // For times none, 5, 5, 3 the second leaf wins.
    const bool later = m->createTime && (!newest->createTime || *m->createTime > *newest->createTime);
    if (later) newest = m;
  }
  if (newest) {
    if (auto path = trail(newest->localID)) return *path;
  }
  if (leaves_.empty()) return {};
  if (const Message* last = find(leaves_.back())) {
    if (auto path = trail(last->localID)) return *path;
  }
  return {};
}

std::vector<Message> MessageTree::latestDescendants(const std::string& id) const {
  std::vector<Message> result;
  if (!find(id)) return result;
  // The visited set stops the walk when parent links form a loop, which a
  // malformed server list can produce.
  std::unordered_set<std::string> visited{id};
  std::string current = id;
  while (!current.empty() && !idToChildren_.empty()) {
    auto it = idToChildren_.find(current);
    if (it == idToChildren_.end() || it->second.empty()) break;
    // Newest means last in insertion order; creation times are not compared here, unlike in
    // currentTrail().
    const std::string& child = it->second.back();
    const Message* m = find(child);
    if (!m || visited.contains(child)) break;
    visited.insert(child);
    result.push_back(*m);
    current = child;
  }
  return result;
}

std::string MessageTree::debugDescription() const {
  std::string items;
  for (std::size_t i = 0; i < allMessages_.size(); ++i) {
    const Message& m = allMessages_[i];
    if (i > 0) items += ", ";
    items += "(" + graphemePrefix(m.localID, 6) + ") ";
    // Lengths count graphemes, so a cut never splits a visible character. A text of exactly 50 is
    // printed whole.
    if (graphemeCount(m.message) > 50) {
      items += graphemePrefix(m.message, 50) + "...";
    } else {
      items += m.message;
    }
  }
  return "{ " + std::to_string(allMessages_.size()) + " messages: " + items + " }";
}

}  // namespace zorb::models
