/*
 * Removes a companion's conversation from the server first and from the stored list second, and
 * reports how far it got. The conversation id found by the first lookup links the two steps: it
 * names what the backend deletes and picks the entries dropped afterwards.
 */
#include "app/voice/screen/companion_conversation_eraser.h"

#include <algorithm>
#include <vector>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"

namespace zorb::voice {

// The parameters are taken by value so that the coroutine's frame owns them while the delete is
// awaited; the reference to log inside say points into that frame.
runtime::Task<CompanionEraseOutcome> eraseCompanionConversation(
    std::shared_ptr<chat::UserManager> userManager, std::string companionID,
    std::shared_ptr<backend::ZorbBackendProtocol> backend,
    std::function<void(std::string_view, telemetry::LogLevel)> log) {
  auto say = [&log](const std::string& line, telemetry::LogLevel level) {
    if (log) log(line, level);
  };
  if (!userManager) co_return CompanionEraseOutcome::noEntry;
  const auto entries = userManager->get(chat::keys::friendsConversations);
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const models::FriendConversation& f) { return f.avatarID == companionID; });
  if (entry == entries.end()) co_return CompanionEraseOutcome::noEntry;
  const std::string conversationID = entry->conversationID;
  // Tested after the lookup, so a missing backend with nothing stored gives noEntry and logs
  // nothing.
  if (!backend) {
    say("Unable to erase the companion conversation: no backend", telemetry::LogLevel::error);
    co_return CompanionEraseOutcome::failed;
  }
  auto outcome = co_await backend->conversations().deleteConversation(conversationID);
  if (!outcome.ok()) {
    // The entry stays: the conversation still exists on the server.
    say("Failed to erase the companion conversation: " + backend::readableDescription(outcome.error()),
        telemetry::LogLevel::error);
    co_return CompanionEraseOutcome::failed;
  }
  // Read again: the list may have changed while the request ran.
  auto remaining = userManager->get(chat::keys::friendsConversations);
  // The match is by conversation, not by companion: with entries (ara, c1) and (ara, c2), c1 is
  // deleted and the c2 entry stays.
  std::erase_if(remaining, [&](const models::FriendConversation& f) { return f.conversationID == conversationID; });
  userManager->set(chat::keys::friendsConversations, remaining);
  co_return CompanionEraseOutcome::erased;
}

}  // namespace zorb::voice
