// CaptionController: the state behind the captions switch of the clip share
// sheet. It holds the recording's two speech buffers (the companion's and the
// user's, both from the recording's start), asks for the speech-recognition
// permission when the switch goes on, recognises both buffers in a main-loop
// task (the companion's first, so the user's captions win where both speak),
// groups the words into captions of about 30 characters and builds the
// caption map at the companion engine's 30 steps a second. It shows the
// caption due at the playback position and makes the renderer an export
// burns in.
//
// Captions once generated stay when the switch goes off: switching on again
// reuses them. Switching off cancels a running generation.
//
// Threading: lives on the main loop; every method is called there.
// Ownership: borrows the loop, the background executor (recognition) and
// the permission store; shares the fonts with the renderers it makes.
//
//   CaptionController controller(loop, pool, permissions, fonts);
//   controller.setCharacterAudioBuffer(companionSpeech);
//   controller.toggleCaptions();
//   auto renderer = co_await controller.makeRenderer();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/companions/screens/caption_burner.h"
#include "app/companions/screens/caption_map.h"
#include "app/companions/screens/caption_renderer.h"
#include "app/companions/screens/speech_recognizer.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::companions {

class CaptionController final : public ui::ObservableObject {
 public:
  static constexpr int kMaxCaptionLength = 30;
  static constexpr int kTimescale = 30;  // the companion engine's frame rate

  CaptionController(runtime::MainLoop& loop, runtime::Executor& background,
                    permissions::PermissionStore& permissions,
                    std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts, std::string locale = "en_US",
                    SpeechRecognizer::Models models = {});
  ~CaptionController() override;

  bool isCaptionsAlertVisible() const { return isCaptionsAlertVisible_; }
  void setCaptionsAlertVisible(bool visible);
  bool areCaptionsEnabled() const { return areCaptionsEnabled_; }
  const std::optional<std::string>& visibleCaption() const { return visibleCaption_; }
  double audioDuration() const { return audioDuration_; }
  // The generated captions; the sheet sets their start point before export.
  std::optional<CaptionMap>& captions() { return captions_; }
  bool isGenerating() const { return generation_.has_value() && !generation_->isDone(); }
  // Switched on while the permission prompt is open.
  bool isWaitingForPermission() const { return permissionRequest_.isValid() && !permissionRequest_.isDone(); }
  // How many generations have started (each one recognises the buffers).
  int generationCount() const { return generationCount_; }

  const audio::SharedPcmBuffer& characterAudioBuffer() const { return characterAudioBuffer_; }
  // Also sets the audio duration (0 without a buffer).
  void setCharacterAudioBuffer(audio::SharedPcmBuffer buffer);
  const audio::SharedPcmBuffer& userAudioBuffer() const { return userAudioBuffer_; }
  void setUserAudioBuffer(audio::SharedPcmBuffer buffer);

  // The captions switch.
  void toggleCaptions();
  // Starts a generation when captions are on and none exist.
  void generateCaptionsIfNeeded();
  // Waits for a running generation, then a renderer over the captions as
  // they are (start point included), or none when captions are off or none
  // were made.
  runtime::Task<std::shared_ptr<CaptionRendering>> makeRenderer();
  // What the export burns in: the captions from `trimStart` (a fraction of
  // the recording) on, through a burner re-encoding on `background`; none
  // when captions are off or none were made.
  runtime::Task<std::shared_ptr<ClipCaptioner>> makeCaptioner(double trimStart);
  // `progress` is the playback position, a fraction of the recording.
  void updateVisibleCaption(double progress);
  // The app's page in the system settings.
  void openSettings();

 private:
  runtime::Task<Result<void>> generateCaptions();
  void setEnabled(bool on);
  void notifyIf(bool changed);

  runtime::MainLoop& loop_;
  runtime::Executor& background_;
  permissions::PermissionStore& permissions_;
  std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts_;
  std::string locale_;
  SpeechRecognizer::Models models_;

  bool isCaptionsAlertVisible_ = false;
  bool areCaptionsEnabled_ = false;
  std::optional<std::string> visibleCaption_;
  double audioDuration_ = 0;
  std::optional<CaptionMap> captions_;
  std::optional<runtime::TaskHandle<void>> generation_;
  runtime::TaskHandle<void> permissionRequest_;
  int generationCount_ = 0;
  audio::SharedPcmBuffer characterAudioBuffer_;
  audio::SharedPcmBuffer userAudioBuffer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
