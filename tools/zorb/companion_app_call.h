// The app program's companion calls: the voice session of the main screen
// with its companion objects (the session model, the call's controller and
// games over the 3D engine plug-in and the on-demand resources), started
// when the main screen is asked for a companion call, and the companion
// prompt of a text chat with a companion.
//
// Files live under the app home's "companion" folder: the on-demand
// resource store (the shipped resource set copied in on first use), the
// pictures and music the games fetch and the call's played audio. The
// companion dialogue service's base address is the ZORB_COMPANION_SERVICE
// environment variable (none: the games send nothing); the realtime voice
// address comes from the "voice_mode_config" flag as for every voice call.
//
// Runs on the main loop. Made once with the main screen's model; borrows
// the flags, which must outlive it.
//
//   auto calls = std::make_shared<AppCompanionCalls>();
//   services.companionSystemPrompt = calls->systemPromptHook();
//   calls->make({...});
//   screen->startCompanion = calls->starter();
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/conversations_manager.h"
#include "app/companions/characters/game_services.h"
#include "app/models/companion_models.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/view_model.h"
#include "app/telemetry/log_level.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/runtime/result.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"

namespace zorb::voice {
class VoiceManager;
}
namespace zorb::companions {
class CompanionCall;
}
namespace zorb::shell {
class MainViewModel;
}

namespace zorb::tools {

// Copies the shipped companion resources (asset bundles and animation
// models) into an on-demand resource store folder, replacing what was there,
// with the version file of the resource version the app asks for.
Result<void> stageCompanionResources(const std::filesystem::path& shipped, const std::filesystem::path& store);

// Waits on `loop` until `*ready` holds or `bound` passes; false at the bound.
// Takes the test by address: a callable made inside the co_await expression
// would be destroyed twice by g++ 12.
runtime::Task<bool> waitUntil(runtime::MainLoop* loop, const std::function<bool()>* ready, std::chrono::seconds bound);

// The games' services of a companion call, their files under `root`, their
// dialogue service at `serviceURL`; the scene and the haptics are the
// caller's to set.
struct CompanionGameParts {
  runtime::MainLoop* loop = nullptr;
  std::string serviceURL;
  std::function<std::optional<session::Credentials>()> credentials;
  std::function<void(std::string_view)> print;
  std::filesystem::path root;
};
companions::GameServices companionGameServices(const CompanionGameParts& parts, companions::AvatarViewModel& model,
                                               std::shared_ptr<companions::GameEventChannel> channel,
                                               std::shared_ptr<companions::MessagesStore> transcript,
                                               companions::CharacterVoiceSession& session);

struct AppCompanionParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  const featureflags::FeatureFlagClient* flags = nullptr;
  std::shared_ptr<shell::UserManager> users;
  std::shared_ptr<chat::ConversationsManager> store;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
  // The app-wide view model: its flag updates reload the companion
  // configuration; none: loaded when a call starts.
  shell::ViewModel* viewModel = nullptr;
  // The main view model the voice session reports to (closing voice mode,
  // the selected conversation); none: the session runs on its own.
  std::function<std::shared_ptr<shell::MainViewModel>()> mainViewModel;
};

class AppCompanionCalls : public std::enable_shared_from_this<AppCompanionCalls> {
 public:
  AppCompanionCalls();
  ~AppCompanionCalls();
  AppCompanionCalls(const AppCompanionCalls&) = delete;
  AppCompanionCalls& operator=(const AppCompanionCalls&) = delete;

  // Takes the parts; the voice session and the engine are built at the
  // first call, so that an app that never calls a companion loads no
  // engine. A second call does nothing. Without flags, a user manager or a
  // home folder the calls stay unavailable (logged at the first call).
  void make(AppCompanionParts parts);

  // Selects the companion, makes its resources ready, loads it and starts
  // the voice session; false when companions are unavailable or the
  // companion is unknown or did not load.
  runtime::Task<bool> start(std::string companionID);
  // The chat's hook: the text-chat prompt of the selected companion; none
  // before the first call.
  std::optional<std::string> systemPrompt(const std::string& companionID) const;

  // The hooks hold the calls weakly: once they are gone, no prompt and no call.
  std::function<std::optional<std::string>(const std::string&)> systemPromptHook();
  std::function<runtime::Task<bool>(std::string, std::optional<models::CompanionFollowup>)> starter();

  // The voice session, built now when it was not yet; null when calls are
  // unavailable.
  voice::VoiceManager* voiceManager();
  // The companion objects as the main view model uses them; null until the
  // voice session has built them.
  shell::MainCompanions* mainCompanions();

  voice::VoiceManager* voice() const;
  companions::CompanionCall* call() const;

  // The calls' own state (also what their companion adapter reads).
  struct State;

 private:
  void build();

  std::unique_ptr<State> state_;
};

// The path the environment variable `name` holds, or `fallback` when it is
// unset or empty: where the companion engine, bundle and resources are.
std::filesystem::path companionPathFromEnvironment(const char* name, const char* fallback);

}  // namespace zorb::tools
