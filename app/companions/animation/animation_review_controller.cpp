#include "app/companions/animation/animation_review_controller.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "app/companions/animation/pcm_conversions.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::companions {

namespace {

Error busy() { return Error("animation_review", "busy"); }

}  // namespace

AnimationReviewController::AnimationReviewController(runtime::MainLoop& loop, RenderingEngineManager& manager,
                                                     runtime::Executor& compressorExecutor,
                                                     foundation::UserDefaults* defaults)
    : loop_(loop), manager_(manager), defaults_(defaults),
      micBuffer_(static_cast<std::int64_t>(maxDurationInSec * micSampleRate) + 2048, micSampleRate),
      speechCompressor_(compressorExecutor, micSampleRate) {
  std::weak_ptr<bool> alive = alive_;
  loop_.async([this, alive] {
    if (!alive.expired()) restartEventListener();
  });
}

AnimationReviewController::~AnimationReviewController() { *alive_ = false; }

bool AnimationReviewController::exportUserAudio() const {
  return defaults_ ? defaults_->boolValue(kExportUserAudioKey) : exportUserAudioFallback_;
}

void AnimationReviewController::setExportUserAudio(bool on) {
  loop_.assertCurrent();
  if (defaults_) {
    defaults_->set(kExportUserAudioKey, on);
  } else {
    exportUserAudioFallback_ = on;
  }
}

void AnimationReviewController::restartEventListener() {
  loop_.assertCurrent();
  renderEngineEventListener_ = runtime::spawn(loop_, followEngine(manager_.eventsStream()));
}

runtime::Task<void> AnimationReviewController::followEngine(runtime::AsyncStream<EngineEvents> stream) {
  while (auto event = co_await stream.next()) {
    if (co_await runtime::isCancelled()) co_return;
    if (std::holds_alternative<engine_event::CharacterSceneUnloaded>(*event) ||
        std::holds_alternative<engine_event::CharacterSceneLoaded>(*event)) {
      micBuffer_.clear();
    } else if (auto* review = std::get_if<engine_event::ReviewProgressUpdated>(&*event)) {
      reviewProgress_ = review->progress;
    } else if (auto* recording = std::get_if<engine_event::VideoRecordProgressUpdated>(&*event)) {
      videoRecordingProgress_ = recording->progress;
      std::weak_ptr<bool> alive = alive_;
      loop_.async([this, alive] {
        if (!alive.expired()) updateExportProgress();
      });
    }
  }
}

void AnimationReviewController::appendMicrophoneAudio(std::span<const std::uint8_t> bytes) {
  if (isShareMode_) return;
  const std::size_t count = bytes.size() / 2;
  if (tmpMicInt_.size() != count) tmpMicInt_.assign(count, 0);
  std::memcpy(tmpMicInt_.data(), bytes.data(), count * 2);
  if (tmpMicFloat_.size() != count) tmpMicFloat_.assign(count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) tmpMicFloat_[i] = static_cast<float>(tmpMicInt_[i]) * (1.0f / 32768.0f);
  micBuffer_.write(tmpMicFloat_);
}

runtime::Task<Result<void>> AnimationReviewController::prepareReview() {
  loop_.assertCurrent();
  if (isShareMode_ || !manager_.isUnityViewReady()) co_return busy();
  isShareMode_ = true;
  isReviewPaused_ = true;
  shareState_ = ShareState::review;
  auto& engine = manager_.renderingImplementation();
  if (manager_.isSceneUsable()) engine.startReview();
  auto samples = engine.getReviewAudioSamples();
  characterAudioBuffer_ = makePCMBuffer(samples, characterAudioFormat_);
  characterAudioSamples_ = samples;
  auto mic = micBuffer_.readAll();
  const std::size_t length = samples.size();
  if (mic.size() > length) {
    mic.erase(mic.begin(), mic.end() - static_cast<std::ptrdiff_t>(length));
  } else if (mic.size() < length) {
    mic.insert(mic.begin(), length - mic.size(), 0.0f);
  }
  micBuffer_.clear();
  micBuffer_.write(mic);
  auto compressing = speechCompressor_.compress(mic, samples, 50, 0.1f);
  auto compressed = co_await std::move(compressing);
  if (compressed) {
    compressedSpeechData_ = *compressed;
    setTrim(compressed->speechStartValue, compressed->speechEndValue);
  } else {
    compressedSpeechData_.reset();
  }
  userAudioBuffer_ = makePCMBuffer(mic, micAudioFormat_);
  co_return Result<void>{};
}

void AnimationReviewController::setTrim(double start, double end) {
  loop_.assertCurrent();
  double changed;
  if (start != startNormalized_) {
    changed = start;
  } else if (end != endNormalized_) {
    changed = end;
  } else {
    return;
  }
  isReviewPaused_ = true;
  manager_.renderingImplementation().pauseReview();
  startNormalized_ = start;
  endNormalized_ = end;
  seek(reviewProgress_);
  seek(changed);
}

void AnimationReviewController::seek(double to) {
  loop_.assertCurrent();
  if (!(to >= 0 && to <= 1) || to == reviewProgress_) return;
  to = std::clamp(to, startNormalized_, endNormalized_);
  reviewProgress_ = to;
  manager_.renderingImplementation().setReviewProgress(static_cast<float>(to));
}

AnimationReviewController::Playback AnimationReviewController::resumeReviewPlayback() {
  loop_.assertCurrent();
  auto& engine = manager_.renderingImplementation();
  if (std::abs(reviewProgress_ - endNormalized_) <= 0.001) seek(startNormalized_);
  isReviewPaused_ = false;
  float position = engine.getReviewProgress();
  if (position >= static_cast<float>(endNormalized_) || position < static_cast<float>(startNormalized_)) {
    engine.setReviewProgress(static_cast<float>(startNormalized_));
    position = static_cast<float>(startNormalized_);
  }
  engine.playReview();
  if (!characterAudioBuffer_) return {};
  auto character = extractSegment(*characterAudioBuffer_, position, endNormalized_);
  if (!character) return {};
  Playback playback;
  playback.character = std::move(character);
  if (userAudioBuffer_) playback.user = extractSegment(*userAudioBuffer_, position, endNormalized_);
  playback.totalFrames = characterAudioBuffer_->frameLength();
  playback.startFrame = static_cast<std::uint32_t>(std::floor(position * playback.totalFrames));
  return playback;
}

void AnimationReviewController::stopPreparing() {
  if (shareState_ != ShareState::videoPreparing) return;
  shareState_ = ShareState::review;
  auto& engine = manager_.renderingImplementation();
  engine.cancelVideoRecording();
  engine.pauseReview();
  engine.setReviewProgress(0);
}

void AnimationReviewController::returnToReview() {
  loop_.assertCurrent();
  if (!isShareMode_ || !manager_.isUnityViewReady() || !compressedSpeechData_) return;
  stopPreparing();
  isReviewPaused_ = true;
  shareState_ = ShareState::review;
}

void AnimationReviewController::endReview() {
  loop_.assertCurrent();
  stopPreparing();
  isShareMode_ = false;
  reviewProgress_ = 0;
  if (manager_.isSceneUsable()) manager_.renderingImplementation().stopReview();
  characterAudioBuffer_.reset();
  userAudioBuffer_.reset();
  characterAudioSamples_.reset();
  compressedSpeechData_.reset();
  startNormalized_ = 0;
  endNormalized_ = 1;
}

runtime::Task<void> AnimationReviewController::exportVideo(ClipCaptioner* captioner) {
  loop_.assertCurrent();
  if (!characterAudioSamples_) co_return;
  shareState_ = ShareState::videoPreparing;
  areCaptionsEnabled_ = captioner != nullptr;
  isReviewPaused_ = true;
  manager_.renderingImplementation().pauseReview();
  seek(startNormalized_);
  const auto& samples = *characterAudioSamples_;
  const auto n = static_cast<double>(samples.size());
  const auto from = static_cast<std::size_t>(std::floor(startNormalized_ * n));
  const auto to = std::max(from, static_cast<std::size_t>(std::floor(endNormalized_ * n)));
  std::vector<float> clip(samples.begin() + static_cast<std::ptrdiff_t>(from),
                          samples.begin() + static_cast<std::ptrdiff_t>(to));
  if (exportUserAudio()) {
    // Only the microphone samples the ring holds are mixed in.
    const auto mic = micBuffer_.readAll();
    for (std::size_t i = from; i < to && i < mic.size(); ++i) clip[i - from] += mic[i];
  }
  auto recording = manager_.recordVideo(std::move(clip));
  auto url = co_await std::move(recording);
  if (!url) {
    shareState_ = ShareState::review;
  } else {
    if (captioner) {
      std::weak_ptr<bool> alive = alive_;
      auto burning = captioner->burn(*url, [this, alive](float progress) {
        if (alive.expired()) return;
        captionBurningProgress_ = progress;
        loop_.async([this, alive] {
          if (!alive.expired()) updateExportProgress();
        });
      });
      auto burnt = co_await std::move(burning);
      if (!burnt) std::cerr << "AnimationReviewController: " << burnt.error().message() << "\n";
    }
    videoURL_ = *url;
    shareState_ = ShareState::videoReady;
  }
  isReviewPaused_ = true;
  manager_.renderingImplementation().pauseReview();
  captionBurningProgress_ = 0;
  videoRecordingProgress_ = 0;
  updateExportProgress();
}

void AnimationReviewController::updateExportProgress() {
  videoExportProgress_ = areCaptionsEnabled_ ? 0.3 * captionBurningProgress_ + 0.7 * videoRecordingProgress_
                                             : videoRecordingProgress_;
}

}  // namespace zorb::companions
