// New conversations, server ids, streamed titles and pins; the small text
// operations of replies.
#include <algorithm>
#include <utility>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"

namespace zorb::chat {

using models::Conversation;
using telemetry::LogLevel;

// Reuses the front conversation if it has no server ID and no messages, so repeated calls do not
// pile up empty ones: a list of 3 saved conversations grows to 4, and the next call leaves it at
// 4.
void ConversationsManager::startNewConversation() {
  context_->assertOnLoop();
  const auto current = list_->conversations().value();
  if (current->empty() || current->front().conversationID || !current->front().messages.empty()) {
    std::vector<Conversation> next{context_->makeEmptyConversation()};
    next.insert(next.end(), current->begin(), current->end());
    list_->replaceConversations(std::move(next));
  }
  // Read again after the possible insertion, so it is the new or the reused conversation, and
  // copied so that later list changes do not affect the signals.
  const Conversation first = list_->conversations().value()->front();
  list_->select(first.localID);
  list_->announceSelectedConversation(first);
  switchedToNewConversation_.send(first);
  const auto& services = context_->services();
  if (services.clearLastConversationId) services.clearLastConversationId();
  context_->logEvent("new_conversation_started", std::nullopt, std::nullopt, telemetry::allTrackers());
}

void ConversationsManager::setEmptyConversationID(const std::string& localID, const std::string& conversationID,
                                                  bool isTemporary) {
  context_->assertOnLoop();
  // Edits a copy and hands it back whole, so the change reaches the list through
  // replaceConversations.
  std::vector<Conversation> list = *list_->conversations().value();
  auto it = std::find_if(list.begin(), list.end(), [&](const Conversation& c) { return c.localID == localID; });
  // An ID is assigned once only; a conversation that already has one is refused and keeps it.
  if (it == list.end() || it->conversationID) {
    context_->log("Empty conversation " + localID + " does not exist.", LogLevel::error);
    return;
  }
  it->conversationID = conversationID;
  it->isTemporary = isTemporary;
  list_->replaceConversations(std::move(list));
}

void ConversationsManager::applyStreamedTitle(const std::string& conversationID, const std::string& title) {
  context_->assertOnLoop();
  std::vector<Conversation> list = *list_->conversations().value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  // A title for a conversation no longer listed is dropped silently.
  if (it == list.end()) return;
  it->title = title;
  list_->replaceConversations(std::move(list));
}

// The star changes only after the server has accepted the pin, so a failed request needs no
// rollback.
runtime::Task<void> ConversationsManager::setPinned(std::string conversationID, bool pinned) {
  context_->assertOnLoop();
  auto api = context_->backend();
  if (!api) co_return;
  std::weak_ptr<ConversationsManager> weak = weak_from_this();
  auto outcome = co_await api->conversations().updateConversationFromStore(conversationID, pinned);
  // Members may be touched after the wait only once this lock succeeds; it also keeps the store
  // alive to the end.
  auto self = weak.lock();
  if (!self) co_return;
  if (!outcome.ok()) {
    context_->log(std::string("Failed to set pin: ") + (pinned ? "true" : "false") + " conversation by ID " +
                      conversationID + ": " + backend::defaultDescription(outcome.error()),
                  LogLevel::error);
    co_return;
  }
  // Read after the request, so list changes made meanwhile are kept.
  std::vector<Conversation> list = *list_->conversations().value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it == list.end()) co_return;
  it->starred = pinned;
  list_->replaceConversations(std::move(list));
}

// ---- Request and reply text ----

std::string ConversationsManager::cleanCompanionReplyText(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  // Drops bracketed parts with their brackets: "Hi [waves] there" first becomes "Hi", two spaces,
  // "there", and the second pass closes the gap. A bracket that is never closed drops the rest of
  // the text.
  bool skipping = false;
  for (char c : text) {
    if (skipping) {
      if (c == ']') skipping = false;
      continue;
    }
    if (c == '[') {
      skipping = true;
      continue;
    }
    kept.push_back(c);
  }
  // Runs of spaces and tabs become one space; line breaks stay.
  std::string out;
  out.reserve(kept.size());
  bool inRun = false;
  for (char c : kept) {
    // A lone tab also becomes a space. The ends are not trimmed, so a leading run leaves one
    // space.
    if (c == ' ' || c == '\t') {
      if (!inRun) out.push_back(' ');
      inRun = true;
    } else {
      out.push_back(c);
      inRun = false;
    }
  }
  return out;
}

}  // namespace zorb::chat
