/*
 * Turns the camera switch into three effects: a vision update to the server, the start or stop of
 * capture, and timers whose ticks read and send frames. setCameraEnabled makes these changes in a
 * fixed order, and stop reuses it before cancelling what may be left. Highlighting follows the
 * stored setting and the camera switch through subscriptions that share one flag. A frame passes
 * from a tick through a posted step to the connection, and the camera switch is checked at both
 * points.
 */
#include "app/voice/session/voice_camera_feed.h"

#include <chrono>
#include <memory>

#include "app/voice/session/voice_connection.h"
#include "app/voice/session/voice_session_context.h"
#include "app/voice/session/voice_session_settings.h"

namespace zorb::voice {

VoiceCameraFeed::VoiceCameraFeed(VoiceSessionContext& context, VoiceConnection& connection,
                                 VoiceSessionSettings& settings)
    : context_(context), connection_(connection), settings_(settings) {
  setUpSubscriptions();
}

VoiceCameraFeed::~VoiceCameraFeed() {
  // The subscriptions and timers hold a bare this, so they end before the members go.
  cancellables_.clear();
  frameTimer_.cancel();
  cameraFrameCaptureTimer_.cancel();
}

void VoiceCameraFeed::setUpSubscriptions() {
  auto* defaults = context_.defaults();
  if (!defaults) return;
  // Nothing arrives until the setting changes once; from then on every
  // change of the setting or of the camera.
  auto highlightingSeen = std::make_shared<bool>(false);
  // The flag is shared because both callbacks outlive this function. The setting is read inside
  // the posted step, so the update uses its value at that time, not the one that triggered the
  // callback.
  defaults->observe("objectsHighlightingEnabled", [this, alive = context_.alive(), highlightingSeen](const auto&) {
    context_.loop().async([this, alive, highlightingSeen] {
      if (!*alive) return;
      *highlightingSeen = true;
      updateObjectHighlighting(context_.boolSetting("objectsHighlightingEnabled"),
                               context_.switches().enableCamera().value());
    });
  }).store(cancellables_);
  context_.switches()
      .enableCamera()
      .dropFirst()
      .sink([this, highlightingSeen](bool camera) {
        if (*highlightingSeen) updateObjectHighlighting(context_.boolSetting("objectsHighlightingEnabled"), camera);
      })
      .store(cancellables_);
}

void VoiceCameraFeed::updateObjectHighlighting(bool setting, bool camera) {
  if (!context_.gate(kObjectsHighlightingGate)) {
    context_.switches().objectHighlightingEnabled().send(false);
    return;
  }
  context_.switches().objectHighlightingEnabled().send(setting && camera);
  // The server gets the setting alone while the switch needs the camera too: setting true with the
  // camera off leaves the switch false but sends enable_vlm_bbox true.
  if (!context_.isCompanionSelected()) settings_.sendPartialUpdate(RealtimeSession{.enable_vlm_bbox = setting});
}

void VoiceCameraFeed::sendVisionUpdate(bool enabled) {
  settings_.sendPartialUpdate(RealtimeSession{
      .enable_vision = enabled, .enable_vlm_bbox = context_.switches().objectHighlightingEnabled().value()});
  // The capture ticks only while vision is on: with the camera off each
  // tick would find no frame to send.
  if (!enabled) {
    cameraFrameCaptureTimer_.cancel();
    return;
  }
  cameraFrameCaptureTimer_ =
      context_.loop().scheduleTimer(std::chrono::seconds(1), true, [this] { sendCameraFrameTick(); });
  context_.logEvent("voice_mode_camera_enabled");
}

void VoiceCameraFeed::setCameraEnabled(std::optional<bool> value) {
  context_.loop().assertCurrent();
  auto& switches = context_.switches();
  if (camera_) {
    switch (camera_->authorization()) {
      case VoiceCamera::Authorization::notDetermined:
      case VoiceCamera::Authorization::denied:
        // No value counts as a wish to turn on. Showing the sheet does not change the switch here,
        // so the camera stays off in the session.
        if (!switches.enableCamera().value() && value.value_or(true)) camera_->presentPermissionSheet();
        break;
      case VoiceCamera::Authorization::restricted:
        break;
      case VoiceCamera::Authorization::authorized: {
        const bool newValue = value.value_or(!switches.enableCamera().value());
        const bool highlight = context_.gate(kObjectsHighlightingGate) &&
                               context_.boolSetting("objectsHighlightingEnabled") && newValue &&
                               !context_.selectedCompanion().has_value();
        // Sent before sendVisionUpdate, which reads this switch to fill enable_vlm_bbox.
        switches.objectHighlightingEnabled().send(highlight);
        switches.enableCamera().send(newValue);
        // Frames encoded before a stop belong to an older generation and are dropped.
        if (!newValue) ++cameraGeneration_;
        sendVisionUpdate(newValue);
        // The model can be withdrawn within the 100 ms, so camera_ is tested again when the step
        // runs.
        context_.loop().asyncAfter(std::chrono::milliseconds(100), [this, alive = context_.alive(), newValue] {
          if (*alive && camera_) camera_->setCameraRunning(newValue);
        });
        if (newValue) {
          frameTimer_ = context_.loop().scheduleTimer(std::chrono::seconds(1), true, [this] { sendCameraFrameTick(); });
        } else {
          frameTimer_.cancel();
        }
        break;
      }
    }
  }
  context_.logEvent("voice_mode_camera_tapped");
}

void VoiceCameraFeed::stop() {
  setCameraEnabled(false);
  if (isTogglingScreenshare_) {
    context_.log("Toggle screenshare operation already in progress", LogLevel::warning);
  } else {
    // Screen sharing off: only the vision update while the camera is off.
    isTogglingScreenshare_ = true;
    // Covers the case where setCameraEnabled changed nothing, such as no camera model: vision off
    // is still sent if the switch is off.
    if (!context_.switches().enableCamera().value()) {
      sendVisionUpdate(false);
      frameTimer_.cancel();
    }
    isTogglingScreenshare_ = false;
  }
  cameraFrameCaptureTimer_.cancel();
}

void VoiceCameraFeed::sendCameraFrameTick() {
  // No picture of the user goes out while the camera is off.
  if (!camera_ || !context_.switches().enableCamera().value()) return;
  auto frame = camera_->lastFrame();
  if (!frame || frame->empty()) return;
  const std::string image = foundation::base64Encode(*frame);
  // The generation is copied with the frame. If the camera goes off and on again before the step
  // runs, the switch reads true but the generation has moved, say from 3 to 4, so the old picture
  // is still dropped.
  context_.loop().async([this, alive = context_.alive(), image, generation = cameraGeneration_] {
    if (*alive && generation == cameraGeneration_ && context_.switches().enableCamera().value()) sendCameraFrame(image);
  });
}

void VoiceCameraFeed::sendCameraFrame(const std::string& image) {
  RealtimeEvent event = context_.makeEvent(EventType::input_image_update);
  event.image = image;
  connection_.send(event);
}

}  // namespace zorb::voice
