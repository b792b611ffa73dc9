#include "app/root/toolbar_services.h"

#include <utility>

#include "app/input/toolbar/toolbar_text_to_speech_player.h"
#include "app/voice/readaloud/text_to_speech_manager.h"
#include "app/voice/readaloud/text_to_speech_player.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::root {

namespace {

// One reply's speech player as the toolbar's read-aloud bar sees it: its
// states follow the speech player's, and the bar's controls go to it. The
// speed is the one value written on both sides: the bar sends it here, and
// the speech player applies and stores it.
class MirroredPlayer final : public input::TextToSpeechPlayer {
 public:
  explicit MirroredPlayer(std::shared_ptr<voice::TextToSpeechPlayer> player) : player_(std::move(player)) {
    auto& p = *player_;
    speed.send(static_cast<Speed>(p.speed.value()));
    mirror(p.isLoading, isLoading);
    mirror(p.isPlaying, isPlaying);
    mirror(p.hasError, hasError);
    mirror(p.currentTime, currentTime);
    mirror(p.isOpen, isOpen);
    subscriptions_.push_back(p.speed.sink([this](voice::TextToSpeechPlayer::Speed s) {
      if (speed.value() != static_cast<Speed>(s)) speed.send(static_cast<Speed>(s));
    }));
    subscriptions_.push_back(speed.sink([this](Speed s) {
      const auto wanted = static_cast<voice::TextToSpeechPlayer::Speed>(s);
      if (player_->speed.value() != wanted) player_->setSpeed(wanted);
    }));
  }
  ~MirroredPlayer() override { subscriptions_.clear(); }

  void play() override { player_->play(); }
  void pause() override { player_->pause(); }
  void seek(double seconds) override { player_->seek(seconds); }
  void close() override { player_->close(); }

  const std::shared_ptr<voice::TextToSpeechPlayer>& speechPlayer() const { return player_; }

 private:
  template <class T>
  void mirror(runtime::CurrentValueSubject<T>& from, runtime::CurrentValueSubject<T>& to) {
    subscriptions_.push_back(from.sink([&to](const T& value) {
      if (to.value() != value) to.send(value);
    }));
  }

  std::shared_ptr<voice::TextToSpeechPlayer> player_;
  runtime::CancellableSet subscriptions_;
};

// One reply's speech player as its speech button sees it: the button's
// play and open flag are the speech player's own.
class ButtonPlayer final : public conversation::TextToSpeechPlayer {
 public:
  explicit ButtonPlayer(std::shared_ptr<voice::TextToSpeechPlayer> player) : player_(std::move(player)) {}
  void play() override { player_->play(); }
  runtime::CurrentValueSubject<bool>& isOpen() override { return player_->isOpen; }

 private:
  std::shared_ptr<voice::TextToSpeechPlayer> player_;
};

}  // namespace

AppReadAloud::AppReadAloud(AppReadAloudParts parts) : parts_(std::move(parts)) {}

AppReadAloud::~AppReadAloud() {
  current_.cancel();
  currentPlayer.send(nullptr);
  // The cores stop their engines as the speech manager lets them go.
  speech_.reset();
}

voice::TextToSpeechManager* AppReadAloud::speechForCurrentBackend() {
  auto backend = parts_.backend ? parts_.backend() : nullptr;
  if (!backend || !parts_.loop) return nullptr;
  if (!speech_ || backend != backend_) {
    // A new session: its own speech manager, the old one's caches dropped.
    current_.cancel();
    currentPlayer.send(nullptr);
    speech_.reset();
    backend_ = backend;
    session_ = std::make_shared<audio::AudioSession>();
    voice::TextToSpeechManager::Services services;
    services.backend = backend;
    services.audioSession = session_.get();
    services.defaults = parts_.defaults;
    audio::VirtualAudioDevices devices = parts_.devices;
    if (devices.soundServer) {
      // The sound server or its loudspeaker going away ends the reading as a
      // media services reset does, rather than leaving it playing silence.
      devices.soundServer->onFailure = [session = std::weak_ptr<audio::AudioSession>(session_)](const Error&) {
        if (auto live = session.lock()) live->resetMediaServices();
      };
    }
    services.makeAudioEngine = [loop = parts_.loop, devices] {
      return std::make_unique<audio::AudioEngine>(*loop, devices);
    };
    speech_ = std::make_unique<voice::TextToSpeechManager>(*parts_.loop, services);
    follow();
  }
  return speech_.get();
}

void AppReadAloud::player(const std::string& responseID, PlayerCompletion done) {
  ZORB_ASSERT_UI_THREAD();
  auto* speech = speechForCurrentBackend();
  if (!speech) {
    if (done) done(nullptr);
    return;
  }
  speech->player(responseID, [done = std::move(done)](std::shared_ptr<voice::TextToSpeechPlayer> player) {
    if (done) done(std::make_shared<ButtonPlayer>(std::move(player)));
  });
}

bool AppReadAloud::read(const std::string& responseID) {
  ZORB_ASSERT_UI_THREAD();
  if (!speechForCurrentBackend()) return false;
  player(responseID, [](std::shared_ptr<conversation::TextToSpeechPlayer> player) {
    player->play();
    if (!player->isOpen().value()) player->isOpen().send(true);
  });
  return true;
}

void AppReadAloud::close() {
  ZORB_ASSERT_UI_THREAD();
  if (speech_) speech_->closeCurrentPlayer();
}

void AppReadAloud::follow() {
  current_ = speech_->currentPlayer.sink([this](const std::shared_ptr<voice::TextToSpeechPlayer>& player) {
    auto shown = std::dynamic_pointer_cast<MirroredPlayer>(currentPlayer.value());
    if (shown && shown->speechPlayer() == player) return;
    currentPlayer.send(player ? std::make_shared<MirroredPlayer>(player) : nullptr);
  });
}

std::shared_ptr<input::TypeaheadsManager> makeAppTypeaheadsManager(AppTypeaheadsParts parts) {
  input::TypeaheadsManager::Services services;
  if (parts.config && !parts.config->is_null()) services.config = std::move(parts.config);
  if (auto log = parts.log) {
    services.log = [log](int level, std::string_view line) { log(line, static_cast<telemetry::LogLevel>(level)); };
  }
  services.backend = std::move(parts.backend);
  return std::make_shared<input::TypeaheadsManager>(std::move(services));
}

}  // namespace zorb::root
