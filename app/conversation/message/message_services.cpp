/*
 * Settles at call time where each need of the message views is met. Events, the main loop and the
 * store's two publishers come from the field set on the struct, else from the chat view model;
 * with neither, an event is dropped and the rest come back empty. Log lines go the other way
 * round, to the chat view model's host before `logLine`.
 */
#include "app/conversation/message/message_services.h"

#include "app/chat/conversations_manager.h"
#include "app/telemetry/app_log.h"

namespace zorb::conversation::message {

void MessageServices::log(std::string_view line, telemetry::LogLevel level) const {
  if (chat) return chat->host().log(line, level);
  if (logLine) return logLine(line, level);
  // Without a host, the app's own log, which keeps its filter.
  telemetry::logMessage(line, level);
}

void MessageServices::logEvent(const std::string& name, const foundation::Json& properties,
                               const telemetry::Trackers& trackers) const {
  if (eventLogger) return eventLogger(name, properties, trackers);
  if (chat) chat->host().logEvent(name, properties, trackers);
}

runtime::Executor* MessageServices::mainLoop() const {
  if (loop) return loop;
  return chat ? &chat->loop() : nullptr;
}

std::optional<runtime::Publisher<models::Message>> MessageServices::messageChanges() const {
  if (messageChanged) return messageChanged;
  if (chat) return chat->conversationsManager()->list().messageChanged();
  return std::nullopt;
}

// The router is built on the first call that finds a source and is then kept, so a source set
// afterwards is not picked up. Without a source nothing is kept, and the next call tries again.
std::optional<runtime::Publisher<models::Message>> MessageServices::messageChangesOf(const std::string& localID) const {
  if (!router_) {
    auto source = messageChanges();
    if (!source) return std::nullopt;
    router_ = std::make_shared<MessageChangeRouter>(*source);
  }
  return router_->changes(localID);
}

std::optional<runtime::Publisher<models::Conversation>> MessageServices::selectedConversationChanges() const {
  if (selectedConversationChanged) return selectedConversationChanged;
  if (chat) return chat->conversationsManager()->list().selectedConversationChanged();
  return std::nullopt;
}

}  // namespace zorb::conversation::message
