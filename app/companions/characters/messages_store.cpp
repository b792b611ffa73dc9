/*
 * Keeps the transcript in one vector and hands out copies, so a reader's list stays unchanged
 * while other threads append.
 */
#include "app/companions/characters/messages_store.h"

#include <utility>

namespace zorb::companions {

void MessagesStore::appendMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  // A user turn in between ends the joining: assistant text after it starts a new message.
  if (!messages_.empty() && messages_.back().role == "assistant") {
    messages_.back().content += text;
  } else {
    messages_.push_back({"assistant", text});
  }
}

void MessagesStore::append(ZorbMessage message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

std::vector<ZorbMessage> MessagesStore::recentMessages(std::size_t count) const {
  std::lock_guard lock(mutex_);
  if (count >= messages_.size()) return messages_;
  // With five messages and count 2 this copies the last two; the check above keeps the start from
  // falling before begin().
  return {messages_.end() - static_cast<std::ptrdiff_t>(count), messages_.end()};
}

std::vector<ZorbMessage> MessagesStore::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void MessagesStore::clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace zorb::companions
