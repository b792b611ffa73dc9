/*
 * Turns scroll updates into batched loads of message bodies. visibleFrameChanged picks the rows,
 * marks them in `messages` and spawns load, which later replaces those marks with messages or an
 * error. The map is both the result and the guard: an id with any entry is not picked again, so a
 * failed id is not retried until reset() clears the map.
 */
#include "app/chat/hydration_manager.h"

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

std::string listNotation(const std::vector<std::string>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + ids[i] + "\"";
  }
  return out + "]";
}

HydrationManager::HydrationManager(runtime::MainLoop& loop, ChatViewModelHost& host, BackendProvider backend)
    : loop_(loop), host_(host), backend_(std::move(backend)) {}

void HydrationManager::visibleFrameChanged(ui::Rect visibleFrame) {
  loop_.assertCurrent();
  if (!conversationID) {
    host_.log("Calling HydrationManager.visibleFrameChanged without setting conversation ID", LogLevel::warning);
    return;
  }
  const double top = visibleFrame.origin.y;
  const double bottom = visibleFrame.origin.y + visibleFrame.size.height;
  std::vector<std::string> ids;
  for (const auto& [id, frame] : placeholderMessageIDToFrame) {
    const double mid = frame.origin.y + frame.size.height / 2;
    // A row at y 100 with height 50 has its midpoint at 125: a frame from 0 to 125 leaves it out,
    // one from 0 to 126 takes it.
    if (top < mid && mid < bottom && !messages.contains(id)) ids.push_back(id);
  }
  if (ids.empty()) return;
  // Marked before the load is spawned, so the next scroll update skips these ids while the request
  // is still running.
  for (const auto& id : ids) messages[id] = Hydrating{};
  runtime::spawnDetached(loop_, load(*conversationID, std::move(ids)));
}

void HydrationManager::reset() {
  loop_.assertCurrent();
  conversationID.reset();
  placeholderMessageIDToFrame.clear();
  messages.clear();
}

// Both arguments are taken by value, so reset() may clear the member while the load waits.
runtime::Task<void> HydrationManager::load(std::string conversationID, std::vector<std::string> ids) {
  loop_.assertCurrent();
  // Keeps the manager for the load, as the chat view model may go meanwhile.
  auto self = shared_from_this();
  auto backend = backend_ ? backend_() : nullptr;
  if (!backend) {
    Error error("chat", "No backend to load the messages with.");
    host_.log("Could not load messages. ConversationID: " + conversationID + ", idsToHydrate: " +
                  listNotation(ids) + " -> " + error.describe(),
              LogLevel::error);
    for (const auto& id : ids) messages[id] = error;
    co_return;
  }
  auto loaded = co_await backend->conversations().loadResponses(conversationID, ids);
  if (loaded.ok()) {
    auto& found = loaded.value();
    std::vector<std::string> localIDs;
    for (const auto& m : found) localIDs.push_back(m.localID);
    host_.log("Hydrated " + std::to_string(found.size()) + " messages in " + conversationID +
                  ". Message IDs: " + listNotation(localIDs),
              LogLevel::success);
    // A listener that reads `messages` during this send still finds the old entries, since the map
    // is filled afterwards.
    didHydrateMessages.send({conversationID, found});
    for (const auto& m : found) messages[m.localID] = m;
    co_return;
  }
  const auto& failure = loaded.error();
  const std::string description = backend::readableDescription(failure);
  Error error("chat", description);
  host_.log("Could not load messages. ConversationID: " + conversationID + ", idsToHydrate: " + listNotation(ids) +
                " -> " + description,
            LogLevel::error);
  for (const auto& id : ids) messages[id] = error;
}

}  // namespace zorb::chat
