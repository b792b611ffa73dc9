// The app program's companion calls: the voice session of the main screen
// with its companion objects (the session model, the call's controller and
// games over the 3D engine plug-in and the on-demand resources), started
// when the main screen is asked for a companion call, and the companion
// prompt of a text chat with a companion.
//
// Files live under the app home's "companion" folder: the on-demand
// resource store (the shipped resource set copied in on first use), the
// pictures and music the games fetch and the call's played audio. The
// companion dialogue service's base address is the parts' `serviceURL`
// (none: the games send nothing); the realtime voice address comes from
// the "voice_mode_config" flag as for every voice call.
//
// Runs on the main loop. Made once with the main screen's model; borrows
// the flags, which must outlive it or its `close()`.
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

#include "app/models/companion_models.h"
#include "app/telemetry/log_level.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "app/root/companion_call_support.h"

namespace zorb::voice {
class VoiceManager;
}
namespace zorb::companions {
class AnimationReviewController;
class CompanionCall;
class RenderingEngineManager;
}
namespace zorb::session {
class ZorbModel;
}
namespace zorb::chat {
class ConversationsManager;
class UserManager;
}
namespace zorb::shell {
class MainCompanions;
class MainViewModel;
class ViewModel;
}

namespace zorb::root {

class AppCompanionShareSheet;

struct AppCompanionParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  const featureflags::FeatureFlagClient* flags = nullptr;
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<chat::ConversationsManager> store;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
  // The app-wide view model: its flag updates reload the companion
  // configuration; none: loaded when a call starts.
  shell::ViewModel* viewModel = nullptr;
  // The main view model the voice session reports to (closing voice mode,
  // the selected conversation); none: the session runs on its own.
  std::function<std::shared_ptr<shell::MainViewModel>()> mainViewModel;
  // The device's microphone and loudspeaker, which the voice session hears
  // and plays on; without a file of the loudspeaker's own, what plays goes
  // to "call.wav" in the companion folder.
  audio::VirtualAudioDevices audio;
  // The app's home folder, which holds the calls' "companion" folder;
  // empty: the calls stay unavailable.
  std::filesystem::path home;
  // The dialogue service's base address; empty: the games ask nothing.
  std::string serviceURL;
  // The rendering engine plug-in, the companions' bundle and their shipped
  // resources; each empty one: the one built with the app.
  CompanionPaths paths;
  // The device's photo library, which the share sheet saves clips to;
  // empty: "PhotoLibrary" in the home.
  std::filesystem::path photoLibrary;
  // The permissions the share sheet starts from.
  permissions::PermissionSettings permissions;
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
  // Ends the call while the flags are still there; from then on no call
  // starts and the voice session reads no flag. The app does this as it
  // goes, since a call start still in flight keeps these calls (through the
  // main view model) past the app and its flags.
  void close();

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
  // Whether the call's voice session was made.
  bool hasVoiceManager() const;
  voice::VoiceManager* voiceManager();
  // The companion objects as the main view model uses them; null until the
  // voice session has built them.
  shell::MainCompanions* mainCompanions();

  voice::VoiceManager* voice() const;
  companions::CompanionCall* call() const;
  // The 3D engine the calls' characters are drawn by; null before the
  // voice session is built.
  companions::RenderingEngineManager* engine() const;
  // The clip recorder of the calls and the share sheet over it; null before
  // the voice session is built.
  companions::AnimationReviewController* review() const;
  AppCompanionShareSheet* shareSheet() const;
  // Where the engine, bundle and resources are, the built ones for those
  // the parts leave empty (all of them before `make`).
  CompanionPaths paths() const;

  // The calls' own state (also what their companion adapter reads).
  struct State;

 private:
  void build();

  std::unique_ptr<State> state_;
};

}  // namespace zorb::root
