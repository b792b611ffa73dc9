// AudioGenerationProcessor: turns reply speech, arriving in chunks of any
// size, into overlapping padded 15000 Hz batches for the animation models,
// announced on an event stream.
//
// Each chunk is resampled (AudioStreamResampler) and kept twice: resampled
// after 6000 silent samples (the padded buffer) and as received. Batches
// advance in whole steps of 4000 samples with 6000 samples of context before
// and 5000 after; the first batch of a speech waits for more audio than later
// ones (set by the voice speed). Finishing a speech pads its tail with
// silence and sends the rest as one last batch; interrupting it sends one
// batch of silence (27000 samples) from a job of its own, which a later
// reset cancels.
//
// Lives on its executor (the animation controller's): every method is called
// there; events may be read from any task.
//   AudioGenerationProcessor p(executor, 24000, 1.0f);
//   auto events = p.generationEventsStream();
//   p.appendAudio("s1", chunk, 24000, false);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/companions/animation/audio_stream_resampler.h"
#include "app/companions/animation/event_broadcast.h"
#include "platform/runtime/executor.h"

namespace zorb::companions {

struct AudioBatch {
  std::vector<float> originalAudio;
  std::int64_t originalSampleRate = 0;
  std::vector<float> audioData;
  bool isFirstGeneration = false;
  bool isLastGeneration = false;
  std::string speechID;
};

struct InterruptAudioGeneration {
  std::vector<float> audioData;
  bool isFirstGeneration = true;
  std::string speechID;
};

namespace audio_generation_event {
struct FinishBatch { std::string speechID; };
struct SkipBatch {};
}  // namespace audio_generation_event

using AudioGenerationEvent = std::variant<audio_generation_event::FinishBatch, AudioBatch, InterruptAudioGeneration,
                                          audio_generation_event::SkipBatch>;

class AudioGenerationProcessor {
 public:
  static constexpr std::int64_t sampleRate = 15000;
  static constexpr std::int64_t frameRate = 30;
  static constexpr std::int64_t samplesPerFrame = 500;
  static constexpr std::int64_t step = 4000;
  static constexpr std::int64_t leftContext = 6000;
  static constexpr std::int64_t rightContext = 5000;
  static constexpr std::int64_t tailFrames = 50;
  static constexpr std::int64_t interruptFrameCount = 26;

  // `inputSampleRate` must be at least 3000 Hz (else the error).
  static Result<std::unique_ptr<AudioGenerationProcessor>> make(runtime::Executor& executor,
                                                                std::int64_t inputSampleRate, float voiceSpeed);
  ~AudioGenerationProcessor();

  runtime::AsyncStream<AudioGenerationEvent> generationEventsStream() { return events_.subscribe(); }

  // One chunk of the current speech; a rate below 3000 Hz is refused.
  Result<void> appendAudio(const std::string& speechID, std::span<const float> samples, std::int64_t rate,
                           bool keepResampler);
  void finishAudio(const std::string& speechID);
  void reset();
  void interrupt(const std::string& speechID);

  float voiceSpeed = 1.0f;
  std::int64_t samplesCount() const { return samplesCount_; }
  std::int64_t nextSampleIndexStart() const { return nextSampleIndexStart_; }
  std::size_t paddedLength() const { return paddedAudioBuffer_.size(); }
  const AudioStreamResampler& resampler() const { return *resampler_; }

 private:
  AudioGenerationProcessor(runtime::Executor& executor, float speed) : voiceSpeed(speed), executor_(executor) {}
  void emitBatches(const std::string& speechID);
  void appendTailAlignment();

  runtime::Executor& executor_;
  EventBroadcast<AudioGenerationEvent> events_;
  std::int64_t samplesCount_ = 0;
  std::vector<float> originalAudioBuffer_;
  std::vector<float> paddedAudioBuffer_;
  std::int64_t nextSampleIndexStart_ = 0;
  std::shared_ptr<bool> interruptingTask_;  // the pending interrupt job's cancel flag
  std::unique_ptr<AudioStreamResampler> resampler_;
  bool allAudioReceived_ = false;
};

}  // namespace zorb::companions
