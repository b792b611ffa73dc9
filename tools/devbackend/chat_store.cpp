#include "tools/devbackend/chat_store.h"

#include <google/protobuf/util/time_util.h>

#include <algorithm>

namespace zorb::devbackend {

using google::protobuf::util::TimeUtil;

static google::protobuf::Timestamp currentTime() {
  return TimeUtil::NanosecondsToTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
}

void ChatStore::touch(Entry& e) {
  *e.conversation.mutable_modify_time() = currentTime();
  e.change = ++changes_;
}

zorb_api::Conversation ChatStore::createConversation(const std::string& owner, bool temporary) {
  std::lock_guard lock(mutex_);
  Entry e;
  e.owner = owner;
  e.conversation.set_conversation_id("conv-" + std::to_string(next_++));
  e.conversation.set_title("New conversation");
  e.conversation.set_temporary(temporary);
  *e.conversation.mutable_create_time() = currentTime();
  *e.conversation.mutable_modify_time() = e.conversation.create_time();
  e.change = ++changes_;
  auto copy = e.conversation;
  entries_[copy.conversation_id()] = std::move(e);
  return copy;
}

std::optional<zorb_api::Conversation> ChatStore::conversation(const std::string& owner,
                                                              const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner != owner) return std::nullopt;
  return it->second.conversation;
}

std::vector<zorb_api::Conversation> ChatStore::conversations(const std::string& owner,
                                                             const std::string& query) const {
  std::lock_guard lock(mutex_);
  std::vector<const Entry*> matches;
  for (const auto& [id, e] : entries_) {
    if (e.owner != owner || e.conversation.temporary()) continue;
    if (!query.empty() && e.conversation.title().find(query) == std::string::npos) continue;
    matches.push_back(&e);
  }
  std::sort(matches.begin(), matches.end(),
            [](const Entry* a, const Entry* b) { return a->change > b->change; });
  std::vector<zorb_api::Conversation> out;
  for (const Entry* e : matches) out.push_back(e->conversation);
  return out;
}

std::optional<zorb_api::Conversation> ChatStore::update(const std::string& owner,
                                                        const std::string& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<bool>& starred) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner != owner) return std::nullopt;
  if (title) it->second.conversation.set_title(*title);
  if (starred) it->second.conversation.set_starred(*starred);
  touch(it->second);
  return it->second.conversation;
}

bool ChatStore::remove(const std::string& owner, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner != owner) return false;
  entries_.erase(it);
  return true;
}

std::optional<Turn> ChatStore::beginTurn(const std::string& owner,
                                         const std::string& conversationId,
                                         const std::string& prompt,
                                         const std::string& parentResponseId,
                                         const std::string& model) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(conversationId);
  if (it == entries_.end() || it->second.owner != owner) return std::nullopt;
  Turn turn;
  turn.conversationId = conversationId;
  turn.prompt = prompt;
  turn.model = model;
  turn.parentResponseId = parentResponseId;
  if (turn.parentResponseId.empty() && !it->second.responses.empty()) {
    turn.parentResponseId = it->second.responses.back().response_id();
  }
  const int n = next_++;
  turn.userResponseId = "resp-" + std::to_string(n) + "-user";
  turn.modelResponseId = "resp-" + std::to_string(n) + "-model";
  it->second.responses.push_back(userResponseOf(turn));
  touch(it->second);
  inflight_[turn.modelResponseId] = turn;
  return turn;
}

void ChatStore::endTurn(const Turn& turn, bool completed) {
  std::lock_guard lock(mutex_);
  if (!inflight_.erase(turn.modelResponseId)) return;
  stopped_.erase(turn.modelResponseId);
  auto it = entries_.find(turn.conversationId);
  if (it == entries_.end()) return;  // deleted meanwhile
  it->second.responses.push_back(modelResponseOf(turn, !completed));
  touch(it->second);
}

std::optional<Turn> ChatStore::inflightTurn(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  auto it = inflight_.find(responseId);
  if (it == inflight_.end()) return std::nullopt;
  return it->second;
}

void ChatStore::stopInflight(const std::string& conversationId) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, turn] : inflight_) {
    if (turn.conversationId == conversationId) stopped_.insert(id);
  }
}

bool ChatStore::isStopped(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  return stopped_.count(responseId) > 0;
}

std::vector<zorb_api::Response> ChatStore::responses(const std::string& owner,
                                                     const std::string& conversationId) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(conversationId);
  if (it == entries_.end() || it->second.owner != owner) return {};
  return it->second.responses;
}

std::vector<zorb_api::InflightResponse> ChatStore::inflight(const std::string& conversationId) const {
  std::lock_guard lock(mutex_);
  std::vector<zorb_api::InflightResponse> out;
  for (const auto& [id, turn] : inflight_) {
    if (turn.conversationId != conversationId) continue;
    zorb_api::InflightResponse r;
    r.set_response_id(id);
    r.set_parent_response_id(turn.userResponseId);
    *r.mutable_create_time() = currentTime();
    out.push_back(r);
  }
  return out;
}

std::string ChatStore::newFileId() {
  std::lock_guard lock(mutex_);
  return "file-" + std::to_string(next_++);
}

}  // namespace zorb::devbackend
