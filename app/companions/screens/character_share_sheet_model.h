// CharacterShareSheetModel: the clip share sheet's state and flows. The
// sheet replays the last stretch of a companion call through the review
// controller, plays its audio, lets the user trim it, turn captions and the
// microphone track on or off, and Save: the trimmed clip is rendered (with
// captions burned in when on) and handed to the export sheet. A rendered
// clip is kept until the trim or the captions change, so a second Save
// without changes reopens the export sheet with the same file; the
// microphone switch keeps it. Close ends the review and starts a new call.
//
// The review controller, the audio player, the caption controller and the
// engine's picture are reached through CharacterShareSheetServices (none of
// the review's operations when there is no review controller).
//
// Lives on the main loop; its tasks run there.
//
//   CharacterShareSheetModel sheet(services);
//   sheet.open();
//   sheet.trimEndChanged(0.8);
//   runtime::spawn(loop, sheet.save());
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/animation/animation_review_controller.h"
#include "app/telemetry/analytics_value.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

struct CharacterShareSheetServices {
  runtime::MainLoop* loop = nullptr;
  // The review controller: absent, every review operation is skipped.
  bool hasReviewController = false;
  std::function<AnimationReviewController::ShareState()> shareState;
  // The compressed speech's start and end (the initial trim), if any.
  std::function<std::optional<std::pair<double, double>>()> speechRange;
  std::function<void(double start, double end)> setTrim;
  std::function<void(double position)> seekReview;
  // Marks the review paused and pauses the engine's review.
  std::function<void()> pauseReview;
  // Resumes the review from its position and plays both voices from there
  // to the trim end.
  std::function<void()> resumePlayback;
  // The render's progress, 0 to 1; none without a review controller.
  std::function<std::optional<double>()> exportProgress;
  // Renders the trimmed clip (captions burned in when given); none when
  // nothing was written.
  std::function<runtime::Task<std::optional<std::filesystem::path>>(std::shared_ptr<ClipCaptioner>)> exportVideo;
  std::function<void()> restoreReviewAfterExport;
  std::function<runtime::Task<void>()> endReview;
  std::function<bool()> exportUserAudio;
  std::function<void(bool)> setExportUserAudio;
  // The trimmed length in seconds; -1 when the review holds no samples.
  std::function<double()> trimmedSeconds;
  // Sets the audio session up for playback and the audio player for the
  // recording's two formats; the error when either fails.
  std::function<Result<void>()> setUpAudio;
  // The audio player: stop both voices; the microphone voice's volume.
  std::function<void()> stopAudio;
  std::function<void(float)> setUserVolume;
  // A still of the engine's view; none when it cannot be captured.
  std::function<std::optional<ui::Image>()> capturePreview;
  // The caption controller; `handAudioToCaptions` gives it the review's
  // companion and microphone voices as the sheet opens.
  std::function<void()> handAudioToCaptions;
  std::function<void()> toggleCaptions;
  std::function<void(double position)> updateVisibleCaption;
  std::function<runtime::Task<std::shared_ptr<ClipCaptioner>>(double trimStart)> makeCaptioner;
  // Switches the audio session to the call's configuration; false when it
  // cannot (logged), the call starts anyway.
  std::function<bool()> setCallAudioSession;
  std::function<void()> startVoiceSession;
  // The selected companion's id; none: "none".
  std::function<std::optional<std::string>()> companionId;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)> analytics;
  std::function<void(const std::string& line)> logError;
};

class CharacterShareSheetModel : public ui::ObservableObject {
 public:
  struct PreparedVideo {
    std::filesystem::path url;
    ui::Image preview;
  };

  explicit CharacterShareSheetModel(CharacterShareSheetServices services);

  // The sheet came on screen: the trim bar's range, the microphone choice.
  void open();
  // The trim bar's changes.
  void trimStartChanged(double start);
  void trimEndChanged(double end);
  void captionsToggled();
  void microphoneToggled();
  // The trim bar's play state changed; ignored while a Save runs, so that
  // the Save's own pause is not undone.
  void playbackChanged(bool isPlaying);
  // The trim bar's play head is at `position`; `dragging`: the user moved
  // it there, and the review seeks to it. The caption line follows either
  // way. The bar pauses itself first when it was playing.
  void positionChanged(double position, bool dragging);
  // Half a second after opening, the audio set-up; the trim bar and the
  // switches take touches once it succeeded. A failure is logged and they
  // stay inert (Save still works).
  runtime::Task<void> prepareAudio();
  // The Save button: renders unless the last render still holds.
  runtime::Task<void> save();
  void exportSheetAppeared();
  void exportSheetDisappeared();
  void exportSheetDismissed();
  void sheetDisappeared();
  // The close button: ends the review, then starts a new call.
  runtime::Task<void> close();

  bool isLoading() const { return isLoading_; }
  bool isSharing() const { return isSharing_; }
  bool isAudioReady() const { return isAudioReady_; }
  bool exportUserMic() const { return exportUserMic_; }
  double trimStart() const { return start_; }
  double trimEnd() const { return end_; }
  double currentPosition() const { return currentPosition_; }
  const std::optional<std::filesystem::path>& videoURL() const { return videoURL_; }
  const std::optional<PreparedVideo>& preparedVideo() const { return preparedVideo_; }
  const std::optional<ui::Image>& renderedPreview() const { return renderedPreview_; }
  // The review controller's share state; none without one.
  std::optional<AnimationReviewController::ShareState> shareState() const;
  std::optional<double> exportProgress() const;
  std::optional<std::string> localVideoIdentifier;
  // "Exporting..." while loading and not yet ready, "Save" otherwise.
  bool isBusy() const;

 private:
  void discardRenderedVideo();
  void applyMicrophoneChoice();
  void report(const std::string& name, telemetry::AnalyticsProperties properties = {}) const;
  std::string companion() const;

  CharacterShareSheetServices services_;
  bool isLoading_ = false;
  bool isSharing_ = false;
  bool isAudioReady_ = false;
  bool isInitialEndSet_ = true;
  bool exportUserMic_ = false;
  double start_ = 0;
  double end_ = 1;
  double currentPosition_ = 0;
  std::optional<std::filesystem::path> videoURL_;
  std::optional<ui::Image> renderedPreview_;
  std::optional<PreparedVideo> preparedVideo_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
