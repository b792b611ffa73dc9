/*
 * Reads and writes one debug switch: the settings store answers whenever there is one, and the
 * member copy stands in only without it.
 */
#include "app/chat/hub/chat_conversation_manager.h"

#include "platform/foundation/user_defaults.h"

namespace zorb::chat {

bool ChatConversationManager::debugOverrideStreaming() const {
  return settings ? settings->boolValue(kDebugOverrideStreamingKey) : debugOverrideStreaming_;
}

void ChatConversationManager::setDebugOverrideStreaming(bool on) {
  debugOverrideStreaming_ = on;
  if (settings) settings->set(kDebugOverrideStreamingKey, on);
}

}  // namespace zorb::chat
