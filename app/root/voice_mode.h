// The app program's voice mode: one voice session over the realtime voice
// socket (made at the first start, on the device's virtual microphone and
// loudspeaker) and its layers around the chat, shown while voice mode is
// presented: the camera canvas (under the chat, which is clear, with the
// camera gate on and no companion presented; over it otherwise) and the
// voice-mode screen over the chat, which keeps clear of the voice bar and
// takes only the touches its own controls take. The voice bar with its
// controls is the chat toolbar's (its environment comes from `environment`).
//
// The main screen's requests arrive here: `start` presents voice mode and
// begins the conversation (after 0.3 s for the input bar and a companion,
// as the main screen does), `close` ends it. With the main screen's own
// start handed in (`startNewAudioConversation`), `start` is that: the
// conversation begins for the selected conversation, a new one without a
// server id, never the one the session spoke in last. The session is the
// app's one (`sharedVoice`, the companion calls' session) when one is
// handed in.
//
// Runs on the main loop. The parts' subjects and the user manager must
// outlive it; layers hold it weakly.
//
//   auto voice = std::make_shared<AppVoiceMode>(parts);
//   screen->startVoice = [voice](VoiceModeEntryPoint e) { voice->start(e); };
//   auto layer = voice->makeLayer();
//   host->setRoot(layer->node());
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/input_bar_layout.h"
#include "app/session/credentials.h"
#include "app/chat/user/user_manager.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/foundation/json_fwd.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::camera {
class CameraSystem;
class FrameFeed;
}  // namespace zorb::camera
namespace zorb::voice {
class VoiceManager;
class CameraModel;
}  // namespace zorb::voice
namespace zorb::models {
struct VoicePersonality;
}

namespace zorb::root {

struct AppVoiceModeParts {
  runtime::MainLoop* loop = nullptr;
  std::function<std::optional<session::Credentials>()> credentials;
  std::function<bool(std::string_view gate)> checkGate;
  // The dynamic config "voice_mode_config"; none: the empty configuration.
  std::function<std::optional<foundation::Json>()> voiceModeConfig;
  std::shared_ptr<chat::UserManager> users;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const std::optional<telemetry::AnalyticsProperties>&, const telemetry::Trackers&)>
      logEvent;
  // The main screen: its subjects and the selected conversation.
  runtime::CurrentValueSubject<bool>* isVoicePresented = nullptr;
  runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  runtime::CurrentValueSubject<bool>* isVoiceSettingsPresented = nullptr;
  std::function<std::optional<std::string>()> selectedCompanionID;
  std::function<std::optional<std::string>()> selectedConversationID;
  // Whether the selected conversation has no messages (read when a layer
  // is drawn and whenever the session sends or receives a message).
  std::function<bool()> isMessagesEmpty;
  // The device's microphone and loudspeaker, for a session of its own.
  audio::VirtualAudioDevices audio;
  // The device's cameras and what they film; none: a phone's cameras
  // filming a test pattern.
  std::shared_ptr<camera::CameraSystem> cameras;
  std::shared_ptr<const camera::FrameFeed> cameraFeed;
  // Brings the main screen back to its middle page.
  std::function<void()> showMiddlePage;
  // The main screen's start of a voice conversation (presenting voice mode
  // and beginning the session for the selected conversation); none: `start`
  // begins the session itself, in the conversation it holds.
  std::function<void(voice::VoiceModeEntryPoint)> startNewAudioConversation;
  // The app's one voice session when another part of the app makes it (the
  // companion calls); none, or null: this voice mode makes its own.
  std::function<voice::VoiceManager*()> sharedVoice;
  // The session's backend, for erasing a companion conversation; none:
  // nothing is erased.
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
};

class AppVoiceMode : public std::enable_shared_from_this<AppVoiceMode> {
 public:
  explicit AppVoiceMode(AppVoiceModeParts parts);
  ~AppVoiceMode();
  AppVoiceMode(const AppVoiceMode&) = delete;
  AppVoiceMode& operator=(const AppVoiceMode&) = delete;

  // The session, made at the first use.
  voice::VoiceManager& voice();
  void start(voice::VoiceModeEntryPoint entryPoint);
  // Ends the conversation while voice mode is presented.
  void close(bool companion);
  // The camera, the microphone and the speech permissions (granted).
  permissions::PermissionStore& permissions() { return permissions_; }

  // An environment over this session with the main screen's parts (the
  // session, its permission flow, the user's settings, the voice toggle's
  // start and close); the toolbar's sources are left for the caller.
  std::shared_ptr<voice::VoiceScreenEnvironment> environment();

  // One layer over the chat with its own environment (one per window).
  class Layer {
   public:
    // The canvas and the screen in one node; each of them alone.
    ui::Node node();
    ui::Node canvasNode();
    ui::Node contentNode();
    const std::shared_ptr<voice::VoiceScreenEnvironment>& environment() const { return env_; }
    // The voice bar's touch regions, in window coordinates.
    const std::map<std::string, ui::Rect>& hitTest() const { return hitTest_; }

   private:
    friend class AppVoiceMode;
    ui::Node layerNode(bool withCanvas, bool withContent);
    std::weak_ptr<AppVoiceMode> owner_;
    std::shared_ptr<voice::VoiceScreenEnvironment> env_ = std::make_shared<voice::VoiceScreenEnvironment>();
    std::map<std::string, ui::Rect> hitTest_;
    runtime::CurrentValueSubject<std::optional<ui::Size>> barSize_{std::nullopt};
    runtime::CurrentValueSubject<bool> transcribing_{false}, temporary_{false}, ttsOpen_{false};
    runtime::CurrentValueSubject<std::optional<models::Typeaheads>> typeaheads_{std::nullopt};
    runtime::TextSubject composerText_;
    runtime::CurrentValueSubject<std::vector<std::string>> generating_{{}};
    runtime::CurrentValueSubject<std::string> selected_{"voice"};
    runtime::CurrentValueSubject<input::CredentialsKind> credentials_{input::CredentialsKind::authed};
  };
  // `barSize`: the toolbar's measured voice bar, which the layer keeps
  // clear of; null: its own (never measured) size.
  std::unique_ptr<Layer> makeLayer(const runtime::CurrentValueSubject<std::optional<ui::Size>>* barSize = nullptr);

  // `content` with one layer's canvas and screen around it, in a
  // controller of its own; both show only while voice mode is presented.
  std::shared_ptr<ui::ViewController> wrap(std::shared_ptr<ui::ViewController> content,
                                           const runtime::CurrentValueSubject<std::optional<ui::Size>>* barSize = nullptr);

  // A settings sheet over this session, drawn on its own (the render review
  // and the scene); the companion mode follows `isCharacterPresented`.
  ui::Node settingsSheet(Layer& layer);

 private:
  void build();
  std::unique_ptr<voice::CameraModel> makeCamera();

  // Every environment's voice controls row size is the one the session's
  // screens share: the row in the toolbar measures it, the voice-mode
  // screen over the chat lines its camera flip up with it.
  void shareControlsSize(const std::shared_ptr<voice::VoiceScreenEnvironment>& env);

  AppVoiceModeParts parts_;
  permissions::PermissionStore permissions_;
  runtime::CurrentValueSubject<std::optional<ui::Size>> controlsSize_{std::nullopt};
  struct ControlsSizeRelay {
    std::weak_ptr<voice::VoiceScreenEnvironment> env;
    runtime::Cancellable toEnvironment, fromEnvironment;
  };
  std::vector<ControlsSizeRelay> controlsSizeRelays_;
  struct Session;
  std::unique_ptr<Session> session_;
  runtime::Cancellable presentedFollow_;
};

// What a voice session reads of the user: the custom personalities in the
// user's settings, and the full name of the user's profile (empty once the
// user manager is gone).
std::function<std::vector<models::VoicePersonality>()> customVoicePersonalities(std::weak_ptr<chat::UserManager> users);
std::function<std::string()> userFullName(std::weak_ptr<chat::UserManager> users);

}  // namespace zorb::root
