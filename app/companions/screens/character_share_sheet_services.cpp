/*
 * Builds the share sheet's table of callbacks out of whichever parts are present. Each block tests
 * one part's pointer and sets the callbacks that need it, so a null part leaves them as the
 * default-constructed services have them; resuming playback and handing audio to the captions need
 * two parts at once. The lambdas copy the pointers and sizes, not `parts`, so that struct may be a
 * temporary while the objects it points to may not.
 */
#include "app/companions/screens/character_share_sheet_services.h"

#include <utility>

#include "app/companions/animation/video_recorder.h"

namespace zorb::companions {

namespace {

// Frames per second used to turn a buffer's frame count into seconds. It has to agree with the
// 24000 passed to setUpEngine below, or the reported length drifts from what is heard.
constexpr double kReviewRate = 24000;

}  // namespace

CharacterShareSheetServices reviewShareSheetServices(const ReviewShareSheetParts& parts) {
  CharacterShareSheetServices s;
  s.loop = parts.loop;
  s.hasReviewController = parts.review != nullptr;
  s.companionId = parts.companionId;
  s.analytics = parts.analytics;
  s.logError = parts.logError;
  s.startVoiceSession = parts.startVoiceSession;
  if (AnimationReviewController* review = parts.review) {
    s.shareState = [review] { return review->shareState(); };
    s.speechRange = [review]() -> std::optional<std::pair<double, double>> {
      const auto& speech = review->compressedSpeechData();
      if (!speech) return std::nullopt;
      return std::pair<double, double>(speech->speechStartValue, speech->speechEndValue);
    };
    s.setTrim = [review](double start, double end) { review->setTrim(start, end); };
    s.seekReview = [review](double position) { review->seek(position); };
    s.exportProgress = [review]() -> std::optional<double> { return review->videoExportProgress(); };
    // The captioner is a by-value coroutine parameter, so the coroutine frame keeps it alive
    // across the await while the review controller works with the bare pointer. The URL is read
    // only after the export has ended.
    s.exportVideo = [review](std::shared_ptr<ClipCaptioner> captioner)
        -> runtime::Task<std::optional<std::filesystem::path>> {
      co_await review->exportVideo(captioner.get());
      co_return review->videoURL();
    };
    s.restoreReviewAfterExport = [review] { review->returnToReview(); };
    s.endReview = [review]() -> runtime::Task<void> {
      review->endReview();
      co_return;
    };
    s.exportUserAudio = [review] { return review->exportUserAudio(); };
    s.setExportUserAudio = [review](bool on) { review->setExportUserAudio(on); };
    // Length of the trimmed stretch, or -1 when there is no character audio to measure. Trim ends
    // are fractions of the whole buffer: 0.25 to 0.75 of 240000 frames gives 0.5 * 240000 / 24000
    // = 5 seconds.
    s.trimmedSeconds = [review] {
      const auto& character = review->characterAudioBuffer();
      if (!character || character->frameLength() == 0) return -1.0;
      return (review->endNormalized() - review->startNormalized()) * character->frameLength() / kReviewRate;
    };
  }
  if (RenderingEngineManager* engine = parts.engine) {
    s.pauseReview = [engine] { engine->renderingImplementation().pauseReview(); };
    const int width = parts.previewWidth, height = parts.previewHeight;
    s.capturePreview = [engine, width, height]() -> std::optional<ui::Image> {
      auto drawn = captureDrawablePixelBuffer(&engine->renderingImplementation(), width, height);
      // A failed capture and a failed conversion both end as no preview.
      auto pixels = drawn ? makeImage(*drawn) : std::nullopt;
      if (!pixels) return std::nullopt;
      return ui::Image::fromPixels(std::move(*pixels), 1, "clip-preview");
    };
  }
  if (CharacterShareAudioPlayer* player = parts.audioPlayer) {
    if (AnimationReviewController* review = parts.review) {
      // The review resumes first because its answer holds the frame range and buffers to schedule.
      // Without a character buffer nothing is scheduled, though the review has resumed.
      s.resumePlayback = [review, player] {
        AnimationReviewController::Playback playback = review->resumeReviewPlayback();
        if (playback.character) {
          player->scheduleReview(playback.startFrame, playback.totalFrames, playback.character, playback.user);
        }
      };
    }
    s.stopAudio = [player] { player->stopReview(); };
    s.setUserVolume = [player](float volume) {
      // With no user node the volume change is dropped.
      if (audio::AudioPlayerNode* user = player->userNode()) user->setVolume(volume);
    };
    audio::AudioSession* session = parts.audioSession;
    // The order matters: deactivate, change the category, reactivate, then start the engine. The
    // first error ends the sequence and is returned, so a failure after the first step leaves the
    // session inactive as far as this code goes. A null session skips straight to the engine.
    s.setUpAudio = [player, session]() -> Result<void> {
      if (session) {
        if (auto off = session->setActive(false); !off) return off.error();
        if (auto set = session->setCategory("playback", "default", audio::AudioSession::kMixWithOthers); !set) {
          return set.error();
        }
        if (auto on = session->setActive(true); !on) return on.error();
      }
      return player->setUpEngine({24000, 1}, {24000, 1});
    };
  }
  if (audio::AudioSession* session = parts.audioSession) {
    // Only success or failure is passed on; the error's details are dropped here.
    s.setCallAudioSession = [session] {
      return session
          ->setCategory("playAndRecord", "voiceChat",
                        audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker |
                            audio::AudioSession::kAllowBluetoothA2DP)
          .ok();
    };
  }
  if (CaptionController* captions = parts.captions) {
    if (AnimationReviewController* review = parts.review) {
      s.handAudioToCaptions = [review, captions] {
        captions->setCharacterAudioBuffer(review->characterAudioBuffer());
        captions->setUserAudioBuffer(review->userAudioBuffer());
      };
    }
    s.toggleCaptions = [captions] { captions->toggleCaptions(); };
    s.updateVisibleCaption = [captions](double position) { captions->updateVisibleCaption(position); };
    s.makeCaptioner = [captions](double start) -> runtime::Task<std::shared_ptr<ClipCaptioner>> {
      co_return co_await captions->makeCaptioner(start);
    };
  }
  return s;
}

}  // namespace zorb::companions
