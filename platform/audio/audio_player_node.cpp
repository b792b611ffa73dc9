/*
 * Turns queued source buffers into mono samples at the output rate. `render` pulls about 10 ms of
 * source at a time, mixes it to one channel, passes it through the time-pitch unit and then the
 * rate converter, and collects the result in `ready_`. What one call does not need stays there for
 * the next. The control methods and `render` share this state under `mutex_`.
 */
#include "platform/audio/audio_player_node.h"

#include <algorithm>
#include <cmath>

namespace zorb::audio {

AudioPlayerNode::AudioPlayerNode(AudioFormat format, double outputSampleRate, std::function<void()> waking)
    : format_(format),
      outputRate_(outputSampleRate),
      waking_(std::move(waking)),
      timePitch_(std::make_unique<AudioTimePitch>(format.sampleRate, 1)) {
  // Without a converter `toOutput_` stays null and `render` adds nothing.
  if (auto converter = AudioConverter::make({format.sampleRate, 1}, {outputSampleRate, 1})) {
    toOutput_ = std::move(*converter);
  }
}

AudioPlayerNode::~AudioPlayerNode() = default;

void AudioPlayerNode::setFormat(AudioFormat format) {
  std::lock_guard lock(mutex_);
  if (format == format_) return;
  const double rate = timePitch_->rate();
  format_ = format;
  queue_.clear();
  ready_.clear();
  timePitch_ = std::make_unique<AudioTimePitch>(format.sampleRate, 1);
  timePitch_->setRate(rate);
  // Cleared first, so that a failed `make` leaves no converter for the old sample rate behind.
  toOutput_.reset();
  if (auto converter = AudioConverter::make({format.sampleRate, 1}, {outputRate_, 1})) {
    toOutput_ = std::move(*converter);
  }
}

bool AudioPlayerNode::scheduleBuffer(const SharedPcmBuffer& buffer, Completion playedBack) {
  if (!buffer || buffer->format() != format_ || !buffer->hasFloatData()) return false;
  // Runs before the lock is taken, so the hook may itself call the node.
  if (waking_) waking_();
  std::lock_guard lock(mutex_);
  queue_.push_back({buffer, 0, std::move(playedBack)});
  return true;
}

void AudioPlayerNode::play() {
  if (waking_) waking_();
  std::lock_guard lock(mutex_);
  playing_ = true;
  // From here the node reports a time, 0.0 at first, even if nothing is queued.
  hasPlayed_ = true;
}

void AudioPlayerNode::pause() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

void AudioPlayerNode::stop() {
  std::lock_guard lock(mutex_);
  playing_ = false;
  hasPlayed_ = false;
  queue_.clear();
  ready_.clear();
  framesPlayed_ = 0;
  // Drops the samples held in the stretcher, which would otherwise sound at the start of the next
  // buffer.
  timePitch_->reset();
}

bool AudioPlayerNode::isSilent() const {
  std::lock_guard lock(mutex_);
  // An empty queue is not enough: converted samples may still wait in `ready_`.
  return !playing_ || (queue_.empty() && ready_.empty());
}

bool AudioPlayerNode::isPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

void AudioPlayerNode::setVolume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioPlayerNode::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void AudioPlayerNode::setRate(double rate) {
  std::lock_guard lock(mutex_);
  timePitch_->setRate(rate);
}

double AudioPlayerNode::rate() const {
  std::lock_guard lock(mutex_);
  return timePitch_->rate();
}

void AudioPlayerNode::setPitch(double cents) {
  std::lock_guard lock(mutex_);
  timePitch_->setPitch(cents);
}

std::optional<double> AudioPlayerNode::playerTimeSeconds() const {
  std::lock_guard lock(mutex_);
  if (!hasPlayed_) return std::nullopt;
  // Counts source frames as they leave the queue, so 24000 frames at 24000 Hz are one second at
  // any playback rate.
  return static_cast<double>(framesPlayed_) / format_.sampleRate;
}

std::size_t AudioPlayerNode::queuedFrames() const {
  std::lock_guard lock(mutex_);
  std::size_t frames = 0;
  // Only the unread part of each buffer counts; frames already moved to `ready_` are left out.
  for (const auto& item : queue_) frames += item.buffer->frameLength() - item.offset;
  return frames;
}

void AudioPlayerNode::render(std::vector<float>& out, std::vector<Completion>& finished) {
  std::lock_guard lock(mutex_);
  if (!playing_ || !toOutput_) return;
  // Source frames for one 10 ms step at the current rate.
  const auto step = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::lround(format_.sampleRate * 0.01 * timePitch_->rate())));
  // Caps one call at 64 steps, so a stretcher that is still filling and returns nothing cannot
  // drain a long queue in one go.
  int guard = 0;
  while (ready_.size() < out.size() && !queue_.empty() && guard++ < 64) {
    std::vector<float> source;
    source.reserve(step);
    // A step may span several buffers, so consecutive buffers join without a gap.
    while (source.size() < step && !queue_.empty()) {
      auto& head = queue_.front();
      const auto samples = head.buffer->samples(0);
      const std::size_t n = std::min(step - source.size(), samples.size() - head.offset);
      const std::uint32_t channels = head.buffer->format().channelCount;
      if (channels <= 1) {
        source.insert(source.end(), samples.begin() + static_cast<long>(head.offset),
                      samples.begin() + static_cast<long>(head.offset + n));
      } else {
        for (std::size_t i = head.offset; i < head.offset + n; ++i) {
          float sum = 0;
          // Averaging rather than summing keeps the mix within the range of its channels: 0.5 and
          // 0.3 give 0.4.
          for (std::uint32_t c = 0; c < channels; ++c) sum += head.buffer->channel(c)[i];
          source.push_back(sum / static_cast<float>(channels));
        }
      }
      head.offset += n;
      framesPlayed_ += n;
      // An empty buffer also ends here, with its completion, so it cannot stall the queue.
      if (head.offset >= samples.size()) {
        // Handed to the caller instead of run here, because a completion that calls the node would
        // block on the lock held now.
        if (head.playedBack) finished.push_back(std::move(head.playedBack));
        queue_.pop_front();
      }
    }
    const std::vector<float> stretched = timePitch_->process(source);
    if (stretched.empty()) continue;
    auto converted = toOutput_->process(*PcmBuffer::mono(format_.sampleRate, stretched));
    if (!converted) continue;
    const auto samples = (*converted)->samples(0);
    ready_.insert(ready_.end(), samples.begin(), samples.end());
  }
  const std::size_t n = std::min(out.size(), ready_.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Adds to `out`, so what other sources have mixed in is kept. Volume is applied last and
    // therefore also affects samples converted before it changed.
    out[i] += ready_.front() * volume_;
    ready_.pop_front();
  }
}

}  // namespace zorb::audio
