// AnimationReviewController: turns the end of a companion conversation into
// a shareable clip. It keeps the last minute of the user's microphone audio
// in a ring; when the share screen opens it fetches the character's speech
// from the engine's review, lines the two tracks up at their ends, asks the
// SpeechCompressor for a waveform and a default trim, lets the screen trim,
// scrub and play the review, and exports the trimmed part through the engine
// manager's recording, optionally with the user's voice mixed in and
// captions burnt in.
//
// Mixing the user's voice adds only the microphone samples the ring holds
// (a scene change may have emptied it); no read goes past its end.
//
// Lives on the main loop, except `appendMicrophoneAudio`, which the capture
// thread calls.
//   AnimationReviewController review(loop, manager, compressorExecutor, defaults);
//   co_await review.prepareReview();
//   co_await review.exportVideo(nullptr);
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "app/companions/animation/circular_buffer.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/speech_compressor.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/task_handle.h"

namespace zorb::foundation {
class UserDefaults;
}

namespace zorb::companions {

// Burns captions into a finished clip (the companion screens' caption burner).
class ClipCaptioner {
 public:
  virtual ~ClipCaptioner() = default;
  // Replaces the clip at `clip` with its captioned copy; `progress` 0…1.
  virtual runtime::Task<Result<void>> burn(std::filesystem::path clip, std::function<void(float)> progress) = 0;
};

class AnimationReviewController {
 public:
  enum class ShareState { review, videoPreparing, videoReady };
  struct Playback {
    std::uint32_t startFrame = 0;
    std::uint32_t totalFrames = 0;
    std::shared_ptr<audio::PcmBuffer> character;
    std::shared_ptr<audio::PcmBuffer> user;
  };

  static constexpr double maxDurationInSec = 60.0;
  static constexpr std::int64_t micSampleRate = 24000;
  static constexpr const char* kExportUserAudioKey = "exportUserAudio";

  AnimationReviewController(runtime::MainLoop& loop, RenderingEngineManager& manager,
                            runtime::Executor& compressorExecutor, foundation::UserDefaults* defaults = nullptr);
  ~AnimationReviewController();

  void restartEventListener();
  // 16-bit little-endian mono PCM at 24000 Hz; an odd last byte is ignored.
  void appendMicrophoneAudio(std::span<const std::uint8_t> bytes);
  CircularBuffer& micBuffer() { return micBuffer_; }

  // Fails with "busy" when a review is open or the engine view is not ready.
  runtime::Task<Result<void>> prepareReview();
  void setTrim(double start, double end);
  void seek(double to);
  Playback resumeReviewPlayback();
  void returnToReview();
  void endReview();
  runtime::Task<void> exportVideo(ClipCaptioner* captioner);

  ShareState shareState() const { return shareState_; }
  bool isShareMode() const { return isShareMode_; }
  double reviewProgress() const { return reviewProgress_; }
  double startNormalized() const { return startNormalized_; }
  double endNormalized() const { return endNormalized_; }
  double videoExportProgress() const { return videoExportProgress_; }
  const std::optional<std::filesystem::path>& videoURL() const { return videoURL_; }
  const std::optional<SpeechCompressedData>& compressedSpeechData() const { return compressedSpeechData_; }
  // The open review's two voices from the recording's start (the companion's
  // and the microphone's, lined up at their ends); none while no review is open.
  const std::shared_ptr<audio::PcmBuffer>& characterAudioBuffer() const { return characterAudioBuffer_; }
  const std::shared_ptr<audio::PcmBuffer>& userAudioBuffer() const { return userAudioBuffer_; }
  bool exportUserAudio() const;
  void setExportUserAudio(bool on);

 private:
  runtime::Task<void> followEngine(runtime::AsyncStream<EngineEvents> stream);
  void updateExportProgress();
  void stopPreparing();

  runtime::MainLoop& loop_;
  RenderingEngineManager& manager_;
  foundation::UserDefaults* defaults_;
  runtime::TaskHandle<void> renderEngineEventListener_;
  std::atomic<bool> isShareMode_{false};
  std::shared_ptr<audio::PcmBuffer> characterAudioBuffer_;
  std::shared_ptr<audio::PcmBuffer> userAudioBuffer_;
  double reviewProgress_ = 0;
  bool isReviewPaused_ = false;
  ShareState shareState_ = ShareState::review;
  std::optional<std::filesystem::path> videoURL_;
  CircularBuffer micBuffer_;
  std::optional<std::vector<float>> characterAudioSamples_;
  std::optional<SpeechCompressedData> compressedSpeechData_;
  double startNormalized_ = 0;
  double endNormalized_ = 1;
  bool exportUserAudioFallback_ = false;
  double videoExportProgress_ = 0;
  bool areCaptionsEnabled_ = false;
  double captionBurningProgress_ = 0;
  double videoRecordingProgress_ = 0;
  audio::AudioFormat characterAudioFormat_{24000, 1};
  audio::AudioFormat micAudioFormat_{24000, 1};
  SpeechCompressor speechCompressor_;
  std::vector<std::int16_t> tmpMicInt_;
  std::vector<float> tmpMicFloat_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
