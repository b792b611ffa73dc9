/*
 * Builds a voice-mode screen that runs on its own: a rig owns a virtual clock, a loop, scripted
 * sockets and a voice manager, and wires them into the environment the views read. voiceMode runs
 * `prepare`, then stacks the backdrop, the canvas and the content over that rig. Once the screen's
 * task starts, it runs `play`, starts the camera if it is switched on and moves the virtual time
 * forward.
 */
#include "app/voice/screen/voice_mode_gallery_screens.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/voice/camera/camera_model.h"
#include "app/voice/screen/voice_canvas_view.h"
#include "app/voice/screen/voice_content_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/camera/capture_device.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/clock.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// One voice session with the screen's environment around it.
struct VoiceModeRig {
  // Members are built top down and destroyed bottom up, so the clock exists before the loop that
  // refers to it, and the voice manager goes before the loop and sockets it was built from.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  websocket::ScriptedWebSockets sockets;
  permissions::PermissionStore store;
  std::unique_ptr<voice::VoiceManager> voice;
  std::shared_ptr<voice::VoiceScreenEnvironment> env = std::make_shared<voice::VoiceScreenEnvironment>();
  // Names of the gates that count as on; while the list is empty, checkGate answers false for
  // every name.
  std::vector<std::string> gates;
  std::optional<std::string> companion;
  runtime::CurrentValueSubject<bool> companionsPage{false};
  runtime::CurrentValueSubject<bool> presented{true};
  runtime::CurrentValueSubject<std::optional<ui::Size>> barSize{std::nullopt};
  std::optional<std::vector<models::VoicePreset>> presets;

  VoiceModeRig() {
    voice::VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.socketFactory = sockets.factory();
    // Captures `this`, as callbacks below do too, so a rig has to stay at one address for its
    // whole life.
    s.makeAudioEngine = [this] { return std::make_unique<audio::AudioEngine>(loop, audio::VirtualAudioDevices{}); };
    voice = std::make_unique<voice::VoiceManager>(loop, s);
    store.setStatus(permissions::Permission::camera, permissions::PermissionStatus::granted);
    env->voiceManager = voice.get();
    env->companions.selectedCompanionID = [this] { return companion; };
    env->mainScreen.companionsPageShown = &companionsPage;
    env->mainScreen.isVoicePresented = &presented;
    // One subject backs both flags, so a single send(true) on companionsPage shows the companions
    // page and marks a companion as presented.
    env->mainScreen.isCharacterPresented = &companionsPage;
    env->toolbar.voiceChatInputSize = &barSize;
    env->user.selectedPersonalityPresets = [this] { return presets; };
    env->checkGate = [this](std::string_view g) {
      for (const auto& name : gates) {
        if (name == g) return true;
      }
      return false;
    };
    env->companions.visibleCharacters = [] {
      return std::optional(std::vector<voice::VoiceCompanionCharacter>{{"ara", "Ara", "ara", false}});
    };
    barSize.send(ui::Size{390, 120});
  }

  // The rig's loop serves as the camera's main, session, video and work queue, so work posted to
  // any of them shares one loop and its virtual time. Each call makes its own capture devices,
  // while the permission store is the rig's.
  std::unique_ptr<voice::CameraModel> makeCamera() {
    voice::Camera::Services s;
    std::vector<camera::DevicePointer> devices;
    for (const auto& d : camera::CameraSystem::defaultDevices()) devices.push_back(std::make_shared<camera::CaptureDevice>(d));
    s.system = std::make_shared<camera::CameraSystem>(devices);
    s.permissions = &store;
    s.mainLoop = &loop;
    s.sessionQueue = &loop;
    s.videoQueue = &loop;
    s.workQueue = &loop;
    return std::make_unique<voice::CameraModel>(loop, s);
  }
};

// The screen over the canvas, over `backdrop`; `prepare` runs before it
// shows, `play` on the first turn after it appears.
ui::Node voiceMode(bool messagesEmpty, std::function<void(VoiceModeRig&)> prepare,
                   std::function<void(VoiceModeRig&)> play = {},
                   ui::Color backdrop = ui::Color::system(ui::SystemColor::systemBackground)) {
  // Each call adds a rig that stays until the program ends. The raw pointer taken below survives
  // growth of the vector, because only the unique_ptrs move, not the rigs.
  static std::vector<std::unique_ptr<VoiceModeRig>> rigs;
  rigs.push_back(std::make_unique<VoiceModeRig>());
  VoiceModeRig* rig = rigs.back().get();
  if (prepare) prepare(*rig);
  return ZStack({ColorNode(backdrop).ignoresSafeArea(),
                 voice::VoiceCanvasView(rig->env, [rig] { return rig->makeCamera(); }, rig->store),
                 voice::VoiceContentView(messagesEmpty, rig->env)})
      .task([rig, play] {
        // `play` has to come first, as it may turn on the camera switch that the next test reads.
        if (play) play(*rig);
        if (rig->env->shared.cameraModel && rig->voice->switches().enableCamera().value())
          rig->env->shared.cameraModel->setCameraRunning(true);
        // Comes last so that work queued by `play` or by starting the camera, with a delay of up
        // to 500 ms, falls due in this step.
        rig->loop.advance(std::chrono::milliseconds(500));
      });
}

}  // namespace

// The companion and the connected status are set in `prepare`, so the views are built with the
// call already up. The camera switch and the two messages wait for `play`.
ui::Node voiceModeCompanionCameraScreen() {
  return voiceMode(
      false,
      [](VoiceModeRig& rig) {
        rig.companion = "ara";
        rig.companionsPage.send(true);
        rig.voice->status().isConnected().send(true);
      },
      [](VoiceModeRig& rig) {
        rig.voice->switches().enableCamera().send(true);
        rig.voice->textMessages().sendTextMessage("Hi Ara");
        rig.voice->textMessages().sendTextMessage("Can you see me?");
      },
      // A call draws the companion's dark scene behind the screen, which is
      // drawn dark over it.
      ui::Color::fromRGB24(0x292e3d));
}

}  // namespace zorb::voice
