/*
 * Plays a sound file held as one mono buffer by queuing the part from a chosen position on an
 * engine node. File time is `offset_` plus the node's own time, so a seek stops the node, moves
 * `offset_` and queues the rest again. `mutex_` guards the position, the ended flag and the
 * generation count, which tells a current end-of-buffer completion from a stale one.
 */
#include "platform/audio/audio_file_player.h"

#include <algorithm>

#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_file.h"

namespace zorb::audio {

Result<std::unique_ptr<AudioFilePlayer>> AudioFilePlayer::make(AudioEngine& engine,
                                                               std::span<const std::uint8_t> bytes) {
  auto audio = AudioFile::readBytes(bytes);
  if (!audio) return audio.error();
  return std::unique_ptr<AudioFilePlayer>(new AudioFilePlayer(engine, std::move(*audio)));
}

// `node_` is initialised from `audio_`, so `audio_` must stay declared before it.
AudioFilePlayer::AudioFilePlayer(AudioEngine& engine, std::shared_ptr<PcmBuffer> audio)
    : engine_(engine), audio_(std::move(audio)), node_(engine.attachPlayer({audio_->format().sampleRate, 1})) {
  if (audio_->format().channelCount != 1) {
    if (auto converter = AudioConverter::make(audio_->format(), {audio_->format().sampleRate, 1})) {
      if (auto mono = (*converter)->process(*audio_)) audio_ = std::move(*mono);
    }
  }
}

AudioFilePlayer::~AudioFilePlayer() { engine_.detachPlayer(node_); }

double AudioFilePlayer::duration() const { return audio_->durationSeconds(); }

// A seek to 2.0 s followed by 1.5 s of node time gives 3.5 s.
double AudioFilePlayer::currentTime() const {
  std::lock_guard lock(mutex_);
  if (ended_) return duration();
  return std::min(duration(), offset_ + node_.playerTimeSeconds().value_or(0.0));
}

// Stopping the node first empties its queue and zeroes its time, which `offset_` relies on.
void AudioFilePlayer::scheduleFrom(double seconds) {
  // Called with the lock held.
  node_.stop();
  offset_ = std::clamp(seconds, 0.0, duration());
  ended_ = false;
  // 1.5 s at 24000 Hz starts at frame 36000. A start at or past the last frame queues nothing and
  // marks the end without running the callback.
  const auto start = static_cast<std::size_t>(offset_ * audio_->format().sampleRate);
  const auto all = audio_->samples(0);
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<std::function<void()>> onEnd = onEnd_;
  if (start >= all.size()) {
    ended_ = true;
    return;
  }
  node_.scheduleBuffer(PcmBuffer::mono(audio_->format().sampleRate, all.subspan(start)), [this, onEnd, generation] {
    // The pointer expires with the player, so a later completion returns before it touches `this`.
    auto callback = onEnd.lock();
    if (!callback) return;
    {
      std::lock_guard lock(mutex_);
      // A render may already have collected this completion when a seek or stop came; the changed
      // generation discards it.
      if (generation != generation_) return;
      ended_ = true;
      node_.pause();
    }
    // Called after the lock is released, so the callback may call `play` or `setCurrentTime`.
    if (*callback) (*callback)();
  });
}

void AudioFilePlayer::setCurrentTime(double seconds) {
  std::lock_guard lock(mutex_);
  // Read before `scheduleFrom`, whose stop clears the node's playing state.
  const bool playing = node_.isPlaying() && !ended_;
  scheduleFrom(seconds);
  if (playing && !ended_) node_.play();
}

bool AudioFilePlayer::isPlaying() const {
  std::lock_guard lock(mutex_);
  return node_.isPlaying() && !ended_;
}

bool AudioFilePlayer::play() {
  if (!engine_.isRunning() && !engine_.start().ok()) return false;
  std::lock_guard lock(mutex_);
  // No node time means nothing has played since the last stop. A seek made while paused has
  // already queued its audio, which is kept; after the end, playback restarts from 0.
  if (ended_ || !node_.playerTimeSeconds()) {
    if (ended_ || node_.queuedFrames() == 0) scheduleFrom(ended_ ? 0.0 : offset_);
  }
  node_.play();
  return true;
}

void AudioFilePlayer::pause() {
  std::lock_guard lock(mutex_);
  node_.pause();
}

void AudioFilePlayer::stop() {
  std::lock_guard lock(mutex_);
  node_.stop();
  offset_ = 0;
  ended_ = false;
  ++generation_;
}

void AudioFilePlayer::setVolume(float volume) { node_.setVolume(volume); }
float AudioFilePlayer::volume() const { return node_.volume(); }
void AudioFilePlayer::setRate(double rate) { node_.setRate(rate); }

void AudioFilePlayer::setOnEnd(std::function<void()> onEnd) {
  std::lock_guard lock(mutex_);
  *onEnd_ = std::move(onEnd);
}

}  // namespace zorb::audio
