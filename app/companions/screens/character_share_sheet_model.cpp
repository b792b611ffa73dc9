/*
 * Holds the share sheet's state and runs its flows by calling out through the services. Callbacks
 * are tested before use, since calling an empty std::function throws, and review operations also
 * require the review controller. Save turns a render into a prepared video, whose presence
 * presents the export sheet; that sheet's appear and dismiss calls then finish what Save began.
 * The audio set-up and the close work on a copy of the services, so that they do not depend on the
 * model after a wait.
 */
#include "app/companions/screens/character_share_sheet_model.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

CharacterShareSheetModel::CharacterShareSheetModel(CharacterShareSheetServices services)
    : services_(std::move(services)) {}

std::string CharacterShareSheetModel::companion() const {
  auto id = services_.companionId ? services_.companionId() : std::nullopt;
  return id.value_or("none");
}

void CharacterShareSheetModel::report(const std::string& name, telemetry::AnalyticsProperties properties) const {
  if (services_.analytics) services_.analytics(name, properties);
}

// A finished render ends the busy state although loading is still set: loading with videoReady
// gives false, loading without a review controller gives true.
bool CharacterShareSheetModel::isBusy() const {
  const bool ready = services_.hasReviewController && services_.shareState &&
                     services_.shareState() == AnimationReviewController::ShareState::videoReady;
  return isLoading_ && !ready;
}

std::optional<AnimationReviewController::ShareState> CharacterShareSheetModel::shareState() const {
  if (!services_.hasReviewController || !services_.shareState) return std::nullopt;
  return services_.shareState();
}

std::optional<double> CharacterShareSheetModel::exportProgress() const {
  if (!services_.hasReviewController || !services_.exportProgress) return std::nullopt;
  return services_.exportProgress();
}

void CharacterShareSheetModel::playbackChanged(bool isPlaying) {
  ZORB_ASSERT_UI_THREAD();
  if (isLoading_) return;
  if (isPlaying) {
    if (services_.hasReviewController && services_.resumePlayback) services_.resumePlayback();
    return;
  }
  if (services_.hasReviewController && services_.pauseReview) services_.pauseReview();
  if (services_.stopAudio) services_.stopAudio();
}

void CharacterShareSheetModel::positionChanged(double position, bool dragging) {
  ZORB_ASSERT_UI_THREAD();
  currentPosition_ = position;
  if (dragging && services_.hasReviewController && services_.seekReview) services_.seekReview(position);
  if (services_.updateVisibleCaption) services_.updateVisibleCaption(position);
}

void CharacterShareSheetModel::open() {
  ZORB_ASSERT_UI_THREAD();
  const auto range = services_.hasReviewController && services_.speechRange ? services_.speechRange() : std::nullopt;
  if (range) {
    // The trim bar takes the speech's range; each bound that moves is a
    // change of the bar, the end's first one not moving the play head.
    if (range->first != start_) trimStartChanged(range->first);
    // For a first range of 0.2 to 0.8, the start change moves the head to 0.2 and this end change
    // leaves it there, using up the one end change that does not move it.
    if (range->second != end_) trimEndChanged(range->second);
    currentPosition_ = range->first;
  } else {
    currentPosition_ = 0;
  }
  if (services_.hasReviewController && services_.exportUserAudio) exportUserMic_ = services_.exportUserAudio();
  applyMicrophoneChoice();
  if (services_.hasReviewController && services_.handAudioToCaptions) services_.handAudioToCaptions();
  objectWillChange();
}

runtime::Task<void> CharacterShareSheetModel::prepareAudio() {
  ZORB_ASSERT_UI_THREAD();
  if (!services_.hasReviewController) co_return;
  isAudioReady_ = false;
  objectWillChange();
  // The model can be destroyed during the sleep or the set-up callback. The weak pointer expires
  // with it, so it is tested after both, before a member is touched.
  std::weak_ptr<bool> alive = alive_;
  CharacterShareSheetServices s = services_;
  auto slept = co_await runtime::sleep(std::chrono::milliseconds(500));
  if (alive.expired()) co_return;
  // A failed sleep counts as a failed set-up and skips the audio; with no set-up callback the
  // result is a success.
  Result<void> ready = !slept ? Result<void>(slept.error()) : s.setUpAudio ? s.setUpAudio() : Result<void>();
  if (alive.expired()) co_return;
  if (!ready) {
    if (s.logError) s.logError("Failed to setup character audio player: " + ready.error().message());
    co_return;
  }
  isAudioReady_ = true;
  objectWillChange();
}

// Save reuses a clip when both the file and its still are present, so both are dropped here and
// the next Save renders again. A clip already prepared for the export sheet is left alone.
void CharacterShareSheetModel::discardRenderedVideo() {
  videoURL_.reset();
  renderedPreview_.reset();
  localVideoIdentifier.reset();
}

void CharacterShareSheetModel::applyMicrophoneChoice() {
  if (services_.hasReviewController && services_.setExportUserAudio) services_.setExportUserAudio(exportUserMic_);
  if (services_.setUserVolume) services_.setUserVolume(exportUserMic_ ? 1.0f : 0.0f);
}

void CharacterShareSheetModel::trimStartChanged(double start) {
  ZORB_ASSERT_UI_THREAD();
  discardRenderedVideo();
  start_ = start;
  currentPosition_ = start;
  if (services_.hasReviewController && services_.setTrim) services_.setTrim(start_, end_);
  objectWillChange();
}

void CharacterShareSheetModel::trimEndChanged(double end) {
  ZORB_ASSERT_UI_THREAD();
  discardRenderedVideo();
  end_ = end;
  // Once the flag is used up, moving the end from 0.8 to 0.6 takes the head to 0.6.
  if (!isInitialEndSet_) currentPosition_ = end;
  isInitialEndSet_ = false;
  if (services_.hasReviewController && services_.setTrim) services_.setTrim(start_, end_);
  objectWillChange();
}

void CharacterShareSheetModel::captionsToggled() {
  ZORB_ASSERT_UI_THREAD();
  if (services_.toggleCaptions) services_.toggleCaptions();
  // Captions are burned into the picture, so a clip rendered under the other setting no longer
  // fits.
  discardRenderedVideo();
  objectWillChange();
}

void CharacterShareSheetModel::microphoneToggled() {
  ZORB_ASSERT_UI_THREAD();
  exportUserMic_ = !exportUserMic_;
  applyMicrophoneChoice();
  objectWillChange();
}

runtime::Task<void> CharacterShareSheetModel::save() {
  ZORB_ASSERT_UI_THREAD();
  isLoading_ = true;
  objectWillChange();
  report("avatar_share_to_sheet", {{"avatar_id", companion()}});
  report("share_audio_started");
  if (services_.stopAudio) services_.stopAudio();
  if (services_.hasReviewController && services_.pauseReview) services_.pauseReview();
  if (videoURL_ && renderedPreview_) {
    // Nothing changed since the last render.
    preparedVideo_ = PreparedVideo{*videoURL_, *renderedPreview_};
    // Loading stays set here; the export sheet clears it on appearing.
    objectWillChange();
    co_return;
  }
  // Captured before the first wait, so that the sheet can cover the engine with the still while
  // the clip renders.
  renderedPreview_ = services_.capturePreview ? services_.capturePreview() : std::nullopt;
  std::shared_ptr<ClipCaptioner> captioner;
  if (services_.makeCaptioner) captioner = co_await services_.makeCaptioner(start_);
  // Dropped before the export, so that a render that yields nothing cannot leave an older file to
  // be shared.
  videoURL_.reset();
  if (services_.hasReviewController && services_.exportVideo) videoURL_ = co_await services_.exportVideo(captioner);
  // If either part is missing, no export sheet will appear to clear the loading flag, so it is
  // cleared here and Save can be tried again.
  if (videoURL_ && renderedPreview_) {
    preparedVideo_ = PreparedVideo{*videoURL_, *renderedPreview_};
  } else {
    isLoading_ = false;
  }
  objectWillChange();
}

void CharacterShareSheetModel::exportSheetAppeared() {
  ZORB_ASSERT_UI_THREAD();
  telemetry::AnalyticsProperties properties{{"avatar_id", companion()}};
  if (services_.hasReviewController) {
    // The duration is a double here, -1 when there is no callback to ask; without a review
    // controller it is sent as the integer 0.
    properties["duration"] = services_.trimmedSeconds ? services_.trimmedSeconds() : -1.0;
  } else {
    properties["duration"] = std::int64_t{0};
  }
  report("avatar_share_to_sheet_opened", properties);
  isSharing_ = true;
  isLoading_ = false;
  objectWillChange();
}

void CharacterShareSheetModel::exportSheetDisappeared() {
  ZORB_ASSERT_UI_THREAD();
  report("avatar_share_to_sheet_dismissed", {{"avatar_id", companion()}});
}

void CharacterShareSheetModel::exportSheetDismissed() {
  ZORB_ASSERT_UI_THREAD();
  if (services_.hasReviewController && services_.restoreReviewAfterExport) services_.restoreReviewAfterExport();
  // Clearing this closes the export sheet, whose visibility follows it. The file and the still are
  // kept for the next Save.
  preparedVideo_.reset();
  isSharing_ = false;
  objectWillChange();
}

void CharacterShareSheetModel::sheetDisappeared() { report("avatar_share_dismissed", {{"avatar_id", companion()}}); }

runtime::Task<void> CharacterShareSheetModel::close() {
  ZORB_ASSERT_UI_THREAD();
  // The steps below use this copy and no member. Their order matters: the review ends and the
  // voices stop before the audio session is switched, and the call starts last.
  CharacterShareSheetServices s = services_;
  if (s.hasReviewController && s.endReview) co_await s.endReview();
  if (s.stopAudio) s.stopAudio();
  // The call restarts even when the audio session cannot be switched.
  if (s.setCallAudioSession && !s.setCallAudioSession() && s.logError) {
    s.logError("Failed to set audio session category");
  }
  if (s.analytics) s.analytics("voice_mode_start_call", {{"source", std::string("characterShareSheet_onSheetExit")}});
  if (s.startVoiceSession) s.startVoiceSession();
}

}  // namespace zorb::companions
