#include "app/voice/readaloud/text_to_speech_wav_core.h"

#include <algorithm>
#include <cmath>

namespace zorb::voice {

using Event = TextToSpeechCoreEvent;

TextToSpeechWAVCore::TextToSpeechWAVCore(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)) {}

std::shared_ptr<TextToSpeechWAVCore> TextToSpeechWAVCore::make(runtime::MainLoop& loop, Services services,
                                                               std::span<const std::uint8_t> data) {
  auto core = std::make_shared<TextToSpeechWAVCore>(loop, std::move(services));
  core->engine_ = core->services_.makeAudioEngine();
  auto player = audio::AudioFilePlayer::make(*core->engine_, data);
  if (!player) return nullptr;
  core->player_ = std::move(*player);
  core->player_->setOnEnd(core->onLoop([raw = core.get()] { raw->send(Event::ended()); }));
  if (auto* session = core->services_.audioSession) {
    std::weak_ptr<std::atomic<bool>> alive = core->alive_;
    TextToSpeechWAVCore* raw = core.get();
    core->interruptionObserver_ = session->interruptions.sink([raw, alive](audio::AudioSession::Interruption phase) {
      raw->loop_.async([raw, alive, phase] {
        auto token = alive.lock();
        if (token && token->load()) raw->handleInterruption(phase);
      });
    });
    core->resetObserver_ = session->mediaServicesReset.sink([raw, alive](bool) {
      raw->loop_.async([raw, alive] {
        auto token = alive.lock();
        if (token && token->load()) raw->teardown(std::nullopt);
      });
    });
  }
  return core;
}

TextToSpeechWAVCore::~TextToSpeechWAVCore() {
  alive_->store(false);
  ticker_.cancel();
  fade_.cancel();
  player_.reset();
  if (engine_) engine_->stop();
}

std::function<void()> TextToSpeechWAVCore::onLoop(std::function<void()> fn) {
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  return [this, alive, fn = std::move(fn)] {
    loop_.async([alive, fn] {
      auto token = alive.lock();
      if (token && token->load() && fn) fn();
    });
  };
}

void TextToSpeechWAVCore::setSessionActive(bool active) {
  auto* session = services_.audioSession;
  if (active && !sessionActivated_) {
    if (session) {
      (void)session->setCategory("playback", "default", 0);
      (void)session->setActive(true, 0);
    }
    sessionActivated_ = true;
  } else if (!active && sessionActivated_) {
    if (session) (void)session->setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
    sessionActivated_ = false;
  }
}

void TextToSpeechWAVCore::play() {
  setSessionActive(true);
  player_->play();
  startTicker();
  send(Event::playback(true));
}

void TextToSpeechWAVCore::pause(std::function<void()> done) {
  send(Event::playback(false));
  fade_.start([this](float volume) { player_->setVolume(volume); },
              [this] {
                player_->pause();
                player_->setVolume(1.0f);
                ticker_.cancel();
              },
              std::move(done));
}

void TextToSpeechWAVCore::seek(double requested) {
  if (!std::isfinite(requested)) return;
  const bool wasPlaying = player_->isPlaying();
  const double duration = player_->duration();
  const double t = std::max(0.0, std::min(requested, duration));
  player_->setCurrentTime(t);
  send(Event::time(t));
  if (requested > duration + 0.01) {
    pause();
    return;
  }
  if (wasPlaying) {
    setSessionActive(true);
    player_->play();
    startTicker();
    send(Event::playback(true));
  }
}

void TextToSpeechWAVCore::setRate(double rate) { player_->setRate(rate); }

void TextToSpeechWAVCore::startTicker() {
  if (ticker_.isActive()) return;
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  ticker_ = loop_.scheduleTimer(std::chrono::milliseconds(50), true, [this, alive] {
    auto token = alive.lock();
    if (token && token->load()) tick();
  });
  send(Event::time(player_->currentTime()));
  send(Event::playback(player_->isPlaying()));
  tick();
}

void TextToSpeechWAVCore::tick() {
  send(Event::playback(fade_.isFading() ? false : player_->isPlaying()));
  send(Event::time(player_->currentTime()));
  if (!player_->isPlaying() && std::fabs(player_->currentTime() - player_->duration()) <= 0.001) {
    ticker_.cancel();
    setSessionActive(false);
    send(Event::playback(false));
    send(Event::time(player_->duration()));
  }
}

void TextToSpeechWAVCore::teardown(std::optional<Error> error) {
  interruptionObserver_.cancel();
  resetObserver_.cancel();
  ticker_.cancel();
  player_->stop();
  setSessionActive(false);
  send(Event::completion(std::move(error)));
}

void TextToSpeechWAVCore::handleInterruption(audio::AudioSession::Interruption phase) {
  if (!isConnected_) return;
  if (phase == audio::AudioSession::Interruption::ended) {
    setSessionActive(true);
    player_->play();
    startTicker();
    send(Event::playback(true));
  } else {
    sessionActivated_ = false;
    player_->pause();
  }
}

}  // namespace zorb::voice
