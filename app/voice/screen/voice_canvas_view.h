// VoiceCanvasView: the full-screen camera layer of the chat screen in voice
// mode. While the camera is on it shows the live preview filling the screen
// (full strength with a 270-point dark gradient along the bottom when the
// gate "ios_camera_ui_improvements_enabled" is on, at 0.4 without it), or,
// while the companions page is shown, a 72 x 108 preview 12 points from
// the leading edge and 140 above the bottom. It owns the voice camera model
// and lends it to the voice session (and the voice screens) while it is on
// screen, and presents the camera permission sheet; the sheet's close turns
// the camera on when access was granted ("voice_mode_camera_authorized")
// and only records "voice_mode_camera_denied" otherwise. The canvas is
// drawn only while voice mode is presented, but keeps its model either way.
//
// Declarative node; main loop. The environment's session, subjects and the
// permission store must outlive the node.
//
//   Node canvas = VoiceCanvasView(env, makeCameraModel, permissionStore);
#pragma once

#include <functional>
#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::permissions {
class PermissionStore;
}

namespace zorb::voice {

class CameraModel;

// The small preview beside the companion: its size and its place from the
// bottom-leading corner.
inline constexpr double kSmallPreviewWidth = 72;
inline constexpr double kSmallPreviewHeight = 108;
inline constexpr double kSmallPreviewLeading = 12;
inline constexpr double kSmallPreviewRaise = 140;
inline constexpr double kCanvasGradientHeight = 270;

ui::Node VoiceCanvasView(std::shared_ptr<VoiceScreenEnvironment> environment,
                         std::function<std::unique_ptr<CameraModel>()> makeCameraModel,
                         permissions::PermissionStore& permissionStore);

}  // namespace zorb::voice
