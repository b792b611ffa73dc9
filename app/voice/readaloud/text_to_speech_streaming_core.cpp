#include "app/voice/readaloud/text_to_speech_streaming_core.h"

#include <algorithm>
#include <cmath>

namespace zorb::voice {

using Event = TextToSpeechCoreEvent;

TextToSpeechStreamingCore::TextToSpeechStreamingCore(runtime::MainLoop& loop, Services services, double sampleRate,
                                                     std::uint32_t channels, int bitsPerSample,
                                                     FullDataCallback onFullData)
    : loop_(loop),
      services_(std::move(services)),
      sampleRate_(sampleRate),
      channels_(channels),
      bitsPerSample_(bitsPerSample),
      onFullData_(std::move(onFullData)) {
  setupEngine();
  registerObservers();
}

TextToSpeechStreamingCore::~TextToSpeechStreamingCore() {
  alive_->store(false);
  ticker_.cancel();
  fade_.cancel();
  if (engine_) engine_->stop();
}

double TextToSpeechStreamingCore::duration() const {
  return static_cast<double>(frames(fullBuffer_.size())) / sampleRate_;
}

void TextToSpeechStreamingCore::setupEngine() {
  if (engine_) engine_->stop();
  engine_ = services_.makeAudioEngine();
  player_ = &engine_->attachPlayer({sampleRate_, channels_});
  player_->setRate(speed_);
  player_->setPitch(0);
  engine_->prepare();
}

void TextToSpeechStreamingCore::registerObservers() {
  if (!services_.audioSession) return;
  interruptionObserver_ = services_.audioSession->interruptions.sink(
      [this, guard = alive_](audio::AudioSession::Interruption phase) {
        std::weak_ptr<std::atomic<bool>> alive = guard;
        loop_.async([this, alive, phase] {
          auto token = alive.lock();
          if (token && token->load()) handleInterruption(phase);
        });
      });
  resetObserver_ = services_.audioSession->mediaServicesReset.sink([this, guard = alive_](bool) {
    std::weak_ptr<std::atomic<bool>> alive = guard;
    loop_.async([this, alive] {
      auto token = alive.lock();
      if (token && token->load()) teardown(std::nullopt);
    });
  });
}

void TextToSpeechStreamingCore::activateSession() {
  if (sessionActivated_ || !services_.audioSession) return;
  (void)services_.audioSession->setCategory("playback", "default", 0);
  (void)services_.audioSession->setActive(true, 0);
  sessionActivated_ = true;
}

void TextToSpeechStreamingCore::appendAudio(const std::string& chunk) {
  if (hasTeardown_ || chunk.empty()) return;
  fullBuffer_ += chunk;
  accumulator_ += chunk;
  scheduleBuffers(false);
}

void TextToSpeechStreamingCore::finishStream() {
  streamClosing_ = true;
  scheduleBuffers(true);
  if (!hasCalledOnFullData_) {
    hasCalledOnFullData_ = true;
    if (onFullData_) onFullData_(fullBuffer_);
  }
}

void TextToSpeechStreamingCore::scheduleBuffers(bool final) {
  const auto chunkFrames = static_cast<std::size_t>(sampleRate_ * kMinBufferDuration);
  const std::size_t available = frames(accumulator_.size());
  if (chunkFrames == 0 || (available < chunkFrames && !(final && available > 0))) {
    // A final odd byte (half a sample) can never play; it is dropped.
    if (final && available == 0) accumulator_.clear();
    if (shouldStartAfterPrebuffer_) startPlaybackIfReady();
    return;
  }
  const std::size_t count = final ? available : available / chunkFrames * chunkFrames;
  const std::size_t bytes = count * bytesPerFrame();
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{sampleRate_, channels_},
                                                   static_cast<std::uint32_t>(count));
  const auto* data = reinterpret_cast<const unsigned char*>(accumulator_.data());
  for (std::size_t frame = 0; frame < count; ++frame) {
    for (std::uint32_t c = 0; c < channels_; ++c) {
      const std::size_t at = (frame * channels_ + c) * 2;
      const auto value = static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
      buffer->channel(c)[frame] = static_cast<float>(value) / 32768.0f;
    }
  }
  buffer->setFrameLength(static_cast<std::uint32_t>(count));
  accumulator_.erase(0, bytes);
  const double seconds = static_cast<double>(count) / sampleRate_;
  scheduledSecondsAhead_ += seconds;
  player_->scheduleBuffer(buffer, [this, guard = alive_, seconds] {
    std::weak_ptr<std::atomic<bool>> alive = guard;
    loop_.async([this, alive, seconds] {
      auto token = alive.lock();
      if (token && token->load()) scheduledSecondsAhead_ = std::max(0.0, scheduledSecondsAhead_ - seconds);
    });
  });
  if (!accumulator_.empty()) {
    scheduleBuffers(final);
    return;
  }
  if (shouldStartAfterPrebuffer_) startPlaybackIfReady();
}

void TextToSpeechStreamingCore::startPlaybackIfReady() {
  if (hasTeardown_ || scheduledSecondsAhead_ <= 0 || player_->isPlaying()) return;
  // Once the stream has ended nothing more will arrive: what is scheduled is
  // all there is, so it plays even when shorter than the prebuffer target.
  const bool everythingScheduled = streamClosing_ && accumulator_.empty();
  if (scheduledSecondsAhead_ < kPrebufferTarget && !everythingScheduled) return;
  shouldStartAfterPrebuffer_ = false;
  activateSession();
  if (!engine_->isRunning()) (void)engine_->start();
  player_->play();
  startTicker();
  lastIsPlaying_ = true;
  send(Event::playback(true));
}

void TextToSpeechStreamingCore::play() {
  if (hasTeardown_) return;
  if (!fullBuffer_.empty()) {
    lastIsPlaying_ = true;
    send(Event::playback(true));
  }
  if (isInterrupted_) {
    timeBaseSeconds_ = 0;
    isInterrupted_ = false;
    activateSession();
    (void)engine_->start();
  }
  if (lastTime_ >= duration() - 0.001) seekTo(0);
  shouldStartAfterPrebuffer_ = true;
  scheduleBuffers(false);
  startPlaybackIfReady();
}

void TextToSpeechStreamingCore::pause(std::function<void()> done) {
  if (hasTeardown_) {
    if (done) done();
    return;
  }
  lastIsPlaying_ = false;
  send(Event::playback(false));
  fade_.start([this](float volume) { player_->setVolume(volume); },
              [this] {
                player_->pause();
                player_->setVolume(1.0f);
                shouldStartAfterPrebuffer_ = false;
                ticker_.cancel();
              },
              std::move(done));
}

void TextToSpeechStreamingCore::seek(double seconds) {
  if (hasTeardown_) return;
  shouldStartAfterPrebuffer_ = player_->isPlaying();
  seekTo(seconds);
}

void TextToSpeechStreamingCore::seekTo(double seconds) {
  if (!std::isfinite(seconds)) return;
  const auto total = static_cast<double>(frames(fullBuffer_.size()));
  const double frame = std::clamp(std::floor(sampleRate_ * seconds), 0.0, total);
  lastTime_ = frame / sampleRate_;
  send(Event::time(lastTime_));
  reposition(static_cast<std::size_t>(frame));
  scheduleBuffers(false);
}

void TextToSpeechStreamingCore::reposition(std::size_t frame) {
  frame = std::min(frame, frames(fullBuffer_.size()));
  accumulator_ = fullBuffer_.substr(frame * bytesPerFrame());
  player_->stop();
  scheduledSecondsAhead_ = 0;
  timeBaseSeconds_ = static_cast<double>(frame) / sampleRate_;
}

void TextToSpeechStreamingCore::setRate(double rate) {
  if (hasTeardown_) return;
  speed_ = static_cast<float>(rate);
  player_->setRate(rate);
}

void TextToSpeechStreamingCore::startTicker() {
  if (ticker_.isActive()) return;
  ticker_ = loop_.scheduleTimer(std::chrono::milliseconds(50), true, guarded([this] { tick(); }));
}

void TextToSpeechStreamingCore::tick() {
  const double total = duration();
  const bool playing = !fade_.isFading() && player_->isPlaying() && engine_->isRunning();
  lastIsPlaying_ = playing;
  send(Event::playback(playing));
  if (auto played = player_->playerTimeSeconds()) {
    const double t = *played + timeBaseSeconds_;
    lastTime_ = t;
    send(Event::time(t));
    if (streamClosing_ && accumulator_.empty() && scheduledSecondsAhead_ <= 0.001 && total <= t) finishPlayback();
  }
}

void TextToSpeechStreamingCore::finishPlayback() {
  ticker_.cancel();
  player_->pause();
  lastTime_ = duration();
  send(Event::time(lastTime_));
  lastIsPlaying_ = false;
  send(Event::playback(false));
  send(Event::ended());
}

void TextToSpeechStreamingCore::teardown(std::optional<Error> error) {
  interruptionObserver_.cancel();
  resetObserver_.cancel();
  ticker_.cancel();
  fade_.cancel();
  player_->stop();
  engine_->stop();
  if (sessionActivated_ && services_.audioSession) {
    (void)services_.audioSession->setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
    sessionActivated_ = false;
  }
  send(Event::completion(std::move(error)));
  hasTeardown_ = true;
  if (!hasCalledOnFullData_) {
    hasCalledOnFullData_ = true;
    if (onFullData_) onFullData_(std::nullopt);
  }
}

void TextToSpeechStreamingCore::handleInterruption(audio::AudioSession::Interruption phase) {
  if (!isConnected_ || hasTeardown_) return;
  if (phase == audio::AudioSession::Interruption::began) {
    isInterrupted_ = true;
    player_->pause();
  } else {
    play();
  }
}

}  // namespace zorb::voice
