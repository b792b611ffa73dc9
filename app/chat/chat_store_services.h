// ChatStoreServices: what the conversation store reaches of the app around
// it besides the backend: the log, analytics, feature gates and dynamic
// configs, and the few hooks into the user manager, the scene, the chat view
// model and the image generation engine.
//
// The store itself runs with any member empty: a step that needs an empty
// one is skipped (the log falls back to the app log, gates read false,
// configs give the caller's default), so tests fill what they watch. The
// app fills every slot at start-up and checks so where it builds them
// (app/root's `requireAppStoreServices`): each carries a feature.
//
// Threading: members are called on the main loop unless noted.
//
//   ChatStoreServices services;
//   services.log = [&](std::string_view line, telemetry::LogLevel level) { lines.push_back(...); };
//   auto store = ConversationsManager::create(loop, [api] { return api; }, services);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/image_generation_hooks.h"
#include "app/models/friend_conversation.h"
#include "app/models/message.h"
#include "app/models/zorb_card.h"
#include "platform/runtime/result.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/telemetry/zorb_analytics.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::chat {

struct ChatStoreServices {
  // One log line; may be called from any thread. The app log when empty.
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  // One analytics event; may be called from any thread.
  std::function<void(const std::string& name, std::optional<double> value,
                     const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // The analytics timers of a reply's first and last token.
  std::function<void(telemetry::QueryType queryType, const std::string& responseID)> logFirstTokenTime;
  std::function<void()> logLastTokenTime;

  // A feature gate; false when empty.
  std::function<bool(const std::string& gate)> checkGate;
  // A dynamic config parameter; none when the config or parameter is absent.
  std::function<std::optional<std::int64_t>(const std::string& config, const std::string& key)> configInt;
  std::function<std::optional<std::string>(const std::string& config, const std::string& key)> configText;

  // The user manager: its stored companion conversations (none when there is
  // no user manager) and the reset of its last conversation id.
  std::function<std::optional<std::vector<models::FriendConversation>>()> friendsConversations;
  // Stores the user manager's companion conversations.
  std::function<void(std::vector<models::FriendConversation>)> setFriendsConversations;
  std::function<void()> clearLastConversationId;

  // Whether the app's scene is active; true when empty.
  std::function<bool()> isSceneActive;

  // The chat view model's received-message analytics for a finished reply.
  std::function<void(const models::Message& reply)> recordReceivedMessage;

  // The user manager's satisfaction points (a change by `delta`).
  std::function<void(int delta)> addUserSatisfactionPoints;
  // Whether the voice screen is presented (main view model); false when empty.
  std::function<bool()> isVoicePresented;

  // One card of a reply from its JSON text; cards are not shown when empty.
  std::function<Result<models::ZorbCard>(const std::string& json)> parseCard;

  // The image generation manager of the main view model; null (or empty)
  // while there is none.
  std::function<std::shared_ptr<ImageGenerationHooks>()> imageGenerationManager;

  // The character controller's system prompt for a companion (the voice
  // manager of the main view model); none when there is no controller.
  std::function<std::optional<std::string>(const std::string& companionID)> companionSystemPrompt;
  // The user manager's personality: whether customizing is on, and the
  // active personality prompt. Empty when there is no user manager.
  std::function<bool()> isCustomizeEnabled;
  std::function<std::optional<std::string>()> activePersonalityPrompt;
};

}  // namespace zorb::chat
