// MainViewModelDependencies: what the app hands the main view model when it
// makes it: the loop, the stores and managers it shares with the other
// screens, and the hooks into the layers above the main screen (the chat,
// the voice session, the session model, analytics). A hook left empty does
// nothing; the comment at each says what its absence means.
//
//   MainViewModelDependencies d;
//   d.loop = &loop;
//   d.userManager = users;
//   auto main = MainViewModel::create(std::move(d));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/session/show_age_verification_options.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/view_model.h"
#include "app/telemetry/log_level.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::voice {
class VoiceManager;
}  // namespace zorb::voice

namespace zorb::shell {

// What the main screen asks of the image generation engine; an empty hook
// does nothing.
struct MainImageGeneration {
  std::function<void()> reloadData;
  // Clears the image feed.
  std::function<void()> reset;
  std::function<void(std::int64_t)> setCameraRollLimit;
  std::function<void(bool)> setHasCreatedAVideo;
};

struct MainViewModelDependencies {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> userManager;
  // The conversation store; none where the screen is drawn without one.
  std::shared_ptr<chat::ConversationsManager> conversationsManager;
  // The app-wide window model: its feature-value and personality signals;
  // none: neither arrives.
  ViewModel* viewModel = nullptr;
  // The feature-flag client (gates, dynamic configs, parameter stores);
  // none: every gate off, every config and parameter at its default.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // The chat screen's temporary-chat flag (temporary chats are never
  // remembered); none reads as false.
  std::function<bool()> isTemporaryChat;
  // Ends the chat screen's temporary chat.
  std::function<void()> endTemporaryChat;
  // The voice session, made on its first call; none (or a null result): no
  // voice mode.
  std::function<voice::VoiceManager*()> voiceManager;
  // The voice session's companion objects; none or null while there are
  // none.
  std::function<MainCompanions*()> companions;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Whether the session is a signed-in account's (not anonymous).
  std::function<bool()> isSignedIn;
  // The app's version ("1.2.3"), for the what's-new ranges; none reads as
  // "0.0.0".
  std::optional<std::string> appVersion;
  MainImageGeneration imageGeneration;
  // The chat's notice of each newly mirrored user turn.
  std::function<void(const models::Message&)> sentUserMessage;
  // The session model's birth-year prompt requests; none: no prompt can
  // be shown.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>* showAgeVerification = nullptr;
  // Asks the session to reload (the companions switch changed).
  std::function<void()> requestReload;
  // Records the time the user was active (closing voice mode).
  std::function<void()> logUserActiveTime;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
};

}  // namespace zorb::shell
