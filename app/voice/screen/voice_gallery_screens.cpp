/*
 * Puts the camera permission sheet, the viewfinder and the clip trim bar into fixed states, and
 * lists them with the companion screens as named samples. The models behind the sheets and bars
 * sit in rigs held by function statics, so they outlast the nodes that use them. A permission rig
 * is shared by every build for the same status, while each trim bar gets a new rig, so playing one
 * leaves the others as they are.
 */
#include "app/voice/screen/voice_gallery_screens.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/voice/camera/camera_permission_view.h"
#include "app/voice/playback/playback_controls_view.h"
#include "app/voice/screen/voice_bar_gallery_screens.h"
#include "app/voice/screen/voice_mode_gallery_screens.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// A camera model whose camera never starts: the sheets only read its access.
struct SheetRig {
  // Members are destroyed in reverse order, so loop and store must stay above model, which is
  // given pointers to both.
  runtime::MainLoop loop;
  permissions::PermissionStore store;
  std::unique_ptr<voice::CameraModel> model;

  explicit SheetRig(permissions::PermissionStatus status) {
    // Set before the model is made, so that the model finds the status already in place.
    store.setStatus(permissions::Permission::camera, status);
    voice::Camera::Services s;
    s.system = std::make_shared<camera::CameraSystem>(std::vector<camera::DevicePointer>{});
    s.permissions = &store;
    s.mainLoop = &loop;
    // The main loop and all three queues are the rig's single loop, so no separate queue has to be
    // kept alive for the model.
    s.sessionQueue = &loop;
    s.videoQueue = &loop;
    s.workQueue = &loop;
    model = std::make_unique<voice::CameraModel>(loop, s);
  }
};

ui::Node permissionSheet(permissions::PermissionStatus status) {
  static std::map<permissions::PermissionStatus, std::unique_ptr<SheetRig>> rigs;
  // A status seen for the first time gets a null slot. The reference points into the map, so the
  // assignment below fills that slot and the next call for the status finds the rig.
  auto& rig = rigs[status];
  if (!rig) rig = std::make_unique<SheetRig>(status);
  return voice::CameraPermissionView(*rig->model, rig->store, {});
}

struct TrimRig {
  runtime::MainLoop loop;
  // The initializer takes loop, which therefore has to be declared first.
  voice::PlaybackControlsViewModel model{loop, std::nullopt, nullptr};
};

ui::Node trimBar(const char* caption, double start, double end, double position, bool playing, bool enabled) {
  static std::vector<std::unique_ptr<TrimRig>> rigs;
  // Each rig is its own allocation, so models keep their addresses when the vector grows and bars
  // built earlier can go on using theirs.
  rigs.push_back(std::make_unique<TrimRig>());
  voice::PlaybackControlsViewModel& model = rigs.back()->model;
  // An end of 1 means an untrimmed clip: the model keeps its initial state, and start and position
  // are ignored.
  if (end < 1) {
    std::vector<float> bars;
    // A made-up waveform with heights from 0.2 to 1: i = 0 gives 0.2, and i = 4 gives almost 1,
    // since sin(1.6) is about 0.9996.
    for (int i = 0; i < 48; ++i) bars.push_back(0.2F + 0.8F * static_cast<float>(std::fabs(std::sin(i * 0.4))));
    model.duration.send(270);
    model.setTrimRange(bars, start, end);
    // The playhead is placed by a drag on a track 1000 wide, so a position of 0.4 becomes a drag
    // to 400.
    model.dragPlayhead(position * 1000, 1000);
    model.endDrag();
  }
  // One toggle starts playback because the model is new; on a reused model it could stop it
  // instead.
  if (playing) model.togglePlayback();
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
                {Text(caption).font(ui::Font::preferred(ui::TextStyle::footnote)),
                 voice::PlaybackControlsView(model, {}, enabled)});
}

}  // namespace

ui::Node cameraPermissionScreen() { return permissionSheet(permissions::PermissionStatus::undetermined); }

ui::Node cameraPermissionDeniedScreen() { return permissionSheet(permissions::PermissionStatus::denied); }

ui::Node cameraViewfinderScreen() {
  // One frame is made and bound as a constant, so the picture stands still.
  const ui::Image frame =
      camera::FrameFeed::pattern(1280, 720).frame(40, camera::CaptureDevice(camera::CameraSystem::defaultDevices()[0]));
  return voice::ViewfinderView(ui::Binding<std::optional<ui::Image>>::constant(frame)).clipped();
}

ui::Node trimBarScreen() {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 24},
                {trimBar("Loaded", 0, 1, 0, false, true), trimBar("Trimmed", 0.2, 0.6, 0.4, false, true),
                 trimBar("Playing", 0.2, 0.6, 0.45, true, true), trimBar("Disabled", 0.2, 0.6, 0.4, false, false)})
      .padding(16);
}

// The entries hold functions, not nodes, so making the list builds no screen and no rig.
std::vector<ui::SampleScreen> voiceSampleScreens() {
  return {
      {"voice-mode-companion-camera", voice::voiceModeCompanionCameraScreen,
       "a companion call with the camera on: the gallery's call runs without a camera"},
      {"voice-bar-companion-text", voice::voiceBarCompanionTextScreen,
       "the companion's voice bar in its text chat, on scripted sockets"},
      {"voice-bar-companion-call", voice::voiceBarCompanionCallScreen,
       "the companion's voice bar in a call, on scripted sockets"},
      {"camera-permission", voice::cameraPermissionScreen,
       "the camera permission sheet: the program's device has granted the camera"},
      {"camera-permission-denied", voice::cameraPermissionDeniedScreen,
       "camera access denied: the program's device has granted the camera"},
      {"camera-viewfinder", voice::cameraViewfinderScreen,
       "the viewfinder alone over the test pattern"},
      {"trim-bar", voice::trimBarScreen,
       "the clip trim bar in each of its states at once"},
  };
}

}  // namespace zorb::voice
