/*
 * Cuts a growing speech buffer into batches by moving one start index; nothing is erased until
 * reset. appendAudio and finishAudio both extend the padded buffer, then let emitBatches decide
 * whether enough has gathered. The tail alignment has to use the same step and context sizes as
 * emitBatches, so that finishing leaves no remainder. finishAudio and interrupt both go through
 * reset, which restores the leading silence and the filter state for the next speech.
 */
#include "app/companions/animation/audio_generation_processor.h"

#include <algorithm>
#include <cmath>

namespace zorb::companions {

namespace {

Result<std::unique_ptr<AudioStreamResampler>> makeResampler(std::int64_t rate) {
  return AudioStreamResampler::make(rate, AudioGenerationProcessor::sampleRate, 6, 0.99,
                                    AudioStreamResampler::Window::hann());
}

}  // namespace

Result<std::unique_ptr<AudioGenerationProcessor>> AudioGenerationProcessor::make(runtime::Executor& executor,
                                                                                  std::int64_t inputSampleRate,
                                                                                  float voiceSpeed) {
  auto resampler = makeResampler(inputSampleRate);
  if (!resampler) return resampler.error();
  std::unique_ptr<AudioGenerationProcessor> p(new AudioGenerationProcessor(executor, voiceSpeed));
  p->resampler_ = std::move(*resampler);
  p->paddedAudioBuffer_.reserve(4'000'000);
  p->paddedAudioBuffer_.assign(leftContext, 0.0f);
  p->originalAudioBuffer_.reserve(6'000'000);
  return p;
}

AudioGenerationProcessor::~AudioGenerationProcessor() {
  // The posted interrupt job holds a raw `this`, so the flag is raised here; the job then returns
  // without touching a member.
  if (interruptingTask_) *interruptingTask_ = true;
  events_.finish();
}

Result<void> AudioGenerationProcessor::appendAudio(const std::string& speechID, std::span<const float> samples,
                                                   std::int64_t rate, bool keepResampler) {
  // With keepResampler set, the rate is ignored and the chunk is filtered at the current input
  // rate. A failed rebuild returns before either buffer changes.
  if (!keepResampler && rate != resampler_->origFreq()) {
    auto rebuilt = makeResampler(rate);
    if (!rebuilt) return rebuilt.error();
    resampler_ = std::move(*rebuilt);
  }
  auto resampled = resampler_->process(samples);
  originalAudioBuffer_.insert(originalAudioBuffer_.end(), samples.begin(), samples.end());
  paddedAudioBuffer_.insert(paddedAudioBuffer_.end(), resampled.begin(), resampled.end());
  samplesCount_ += static_cast<std::int64_t>(resampled.size());
  emitBatches(speechID);
  return {};
}

void AudioGenerationProcessor::emitBatches(const std::string& speechID) {
  // b is a multiple of step. Resampled sample b sits at padded index b + 6000, which is where the
  // batch's new audio starts.
  const std::int64_t b = nextSampleIndexStart_;
  const auto c = static_cast<std::int64_t>(paddedAudioBuffer_.size());
  const std::int64_t available = c - b - (leftContext + rightContext);
  if (available < step) return;
  const std::int64_t steps = available / step;
  // At voice speed 1.0, e is 2: the first batch waits for 3 steps, so for 6000 + 12000 + 5000 =
  // 23000 padded samples, and later ones for 2 steps. Once all audio is in, one step is enough.
  const double e = 2.0 * voiceSpeed;
  const auto firstMinimum = static_cast<std::int64_t>(std::ceil(std::clamp(e, 3.0, 5.0)));
  const auto laterMinimum = static_cast<std::int64_t>(std::clamp(e, 2.0, 10.0));
  const bool cut = allAudioReceived_ || (steps >= laterMinimum && (b != 0 || steps >= firstMinimum));
  if (!cut) return;
  const std::int64_t end = b + leftContext + steps * step + rightContext;
  AudioBatch batch;
  batch.audioData.assign(paddedAudioBuffer_.begin() + b, paddedAudioBuffer_.begin() + end);
  nextSampleIndexStart_ = b + steps * step;
  const auto orig = static_cast<float>(resampler_->origFreq());
  // The original audio is cut without context: b = 12000 with 2 steps at 24000 Hz gives samples
  // 19200 to 32000. The cap matters for the last batch, whose steps run on into the added silence.
  const auto start = static_cast<std::int64_t>(static_cast<float>(b) / 15000.0f * orig);
  const auto stop = std::min(static_cast<std::int64_t>(static_cast<float>(b + steps * step) / 15000.0f * orig),
                             static_cast<std::int64_t>(originalAudioBuffer_.size()));
  if (start < stop) batch.originalAudio.assign(originalAudioBuffer_.begin() + start, originalAudioBuffer_.begin() + stop);
  batch.originalSampleRate = resampler_->origFreq();
  batch.isFirstGeneration = b == 0;
  batch.isLastGeneration = allAudioReceived_;
  batch.speechID = speechID;
  events_.send(std::move(batch));
}

void AudioGenerationProcessor::appendTailAlignment() {
  const auto length = static_cast<std::int64_t>(paddedAudioBuffer_.size());
  // 15000 is both contexts plus one step. After 17000 resampled samples the padded length is
  // 53000, r is 2000, and 2000 zeros make 55000: 11 whole steps besides the contexts.
  const std::int64_t r = (length - 15000) % step;
  if (r > 0) paddedAudioBuffer_.insert(paddedAudioBuffer_.end(), step - r, 0.0f);
}

void AudioGenerationProcessor::finishAudio(const std::string& speechID) {
  if (samplesCount_ > 0) {
    paddedAudioBuffer_.insert(paddedAudioBuffer_.end(), tailFrames * samplesPerFrame, 0.0f);
    paddedAudioBuffer_.insert(paddedAudioBuffer_.end(), rightContext, 0.0f);
    appendTailAlignment();
  }
  // Set before emitBatches, which then takes all that is left and marks it last, and before reset,
  // which would otherwise send SkipBatch.
  allAudioReceived_ = true;
  emitBatches(speechID);
  reset();
  events_.send(audio_generation_event::FinishBatch{speechID});
}

void AudioGenerationProcessor::reset() {
  if (!allAudioReceived_ && samplesCount_ > 0) events_.send(audio_generation_event::SkipBatch{});
  if (interruptingTask_) {
    *interruptingTask_ = true;
    interruptingTask_.reset();
  }
  paddedAudioBuffer_.clear();
  paddedAudioBuffer_.insert(paddedAudioBuffer_.end(), leftContext, 0.0f);
  originalAudioBuffer_.clear();
  samplesCount_ = 0;
  nextSampleIndexStart_ = 0;
  allAudioReceived_ = false;
  resampler_->reset();
}

void AudioGenerationProcessor::interrupt(const std::string& speechID) {
  // Comes first because it cancels the job of an earlier interrupt.
  reset();
  auto cancelled = std::make_shared<bool>(false);
  interruptingTask_ = cancelled;
  executor_.post([this, cancelled, speechID] {
    if (*cancelled) return;
    // 26 × 500 + 11000 = 24000, so r is 1000 and 3000 more zeros give four whole steps besides the
    // contexts.
    std::int64_t length = interruptFrameCount * samplesPerFrame + leftContext + rightContext;
    const std::int64_t r = (length - 15000) % step;
    if (r > 0) length += step - r;
    InterruptAudioGeneration batch{std::vector<float>(static_cast<std::size_t>(length), 0.0f), true, speechID};
    if (*cancelled) return;
    events_.send(std::move(batch));
  });
}

}  // namespace zorb::companions
