// New conversations, server ids, streamed titles and pins; the reported
// state change of a message; the small text operations of replies.
#include <algorithm>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/conversations_manager.h"
#include "app/models/message_changes.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;

void ConversationsManager::startNewConversation() {
  loop_.assertCurrent();
  auto list = conversations.value();
  if (list.empty() || list.front().conversationID || !list.front().messages.empty()) {
    list.insert(list.begin(), makeEmptyConversation());
    conversations.send(list);
  }
  const Conversation first = list.front();
  selectedConversationLocalID.send(first.localID);
  selectedConversationChanged.send(first);
  switchedToNewConversation.send(first);
  if (services_.clearLastConversationId) services_.clearLastConversationId();
  logEvent("new_conversation_started", std::nullopt, std::nullopt, telemetry::allTrackers());
}

void ConversationsManager::setEmptyConversationID(const std::string& localID, const std::string& conversationID,
                                                  bool isTemporary) {
  auto list = conversations.value();
  auto it = std::find_if(list.begin(), list.end(), [&](const Conversation& c) { return c.localID == localID; });
  if (it == list.end() || it->conversationID) {
    log("Empty conversation " + localID + " does not exist.", LogLevel::error);
    return;
  }
  it->conversationID = conversationID;
  it->isTemporary = isTemporary;
  conversations.send(std::move(list));
}

void ConversationsManager::applyStreamedTitle(const std::string& conversationID, const std::string& title) {
  loop_.assertCurrent();
  auto list = conversations.value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it == list.end()) return;
  it->title = title;
  conversations.send(std::move(list));
}

runtime::Task<void> ConversationsManager::setPinned(std::string conversationID, bool pinned) {
  auto api = backend();
  if (!api) co_return;
  auto outcome = co_await api->updateConversationFromStore(conversationID, pinned);
  if (!outcome.ok()) {
    log(std::string("Failed to set pin: ") + (pinned ? "true" : "false") + " conversation by ID " + conversationID +
            ": " + backend::defaultDescription(outcome.error()),
        LogLevel::error);
    co_return;
  }
  auto list = conversations.value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it == list.end()) co_return;
  it->starred = pinned;
  conversations.send(std::move(list));
}

void ConversationsManager::setMessageStateWithReport(const std::string& conversationLocalID,
                                                     const std::string& messageLocalID, Message::State state,
                                                     const std::string& conversationID) {
  auto onFailed = [this, conversationID](Message& message) {
    const Error* error = message.state.error();
    if (!error) return;
    log("reached message error: " + error->describe(), LogLevel::error);
    const bool connection = error->domain() == kConnectionErrorDomain;
    logEvent(connection ? "chat_message_client_error" : "chat_message_error", std::nullopt,
             telemetry::AnalyticsProperties{{"error", error->describe()}, {"conversationId", conversationID}},
             telemetry::allTrackers());
  };
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setState(std::move(state), onFailed));
}

// ---- Request and reply text ----

std::string ConversationsManager::cleanCompanionReplyText(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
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

std::string ConversationsManager::dynamicConfigString(const std::string& config, const std::string& key,
                                                      const std::string& defaultValue) const {
  return configText(config, key, defaultValue);
}

}  // namespace zorb::chat
