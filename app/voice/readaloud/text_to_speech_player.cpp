/*
 * Translates core events into the subjects the read-aloud bar observes, and passes the bar's
 * commands on to the attached core. Events are posted to the main loop and handled there, guarded
 * by a flag the destructor clears. Commands do nothing to the core before attach or after
 * disconnect, since both leave the player without one. Play state is not set by play or pause
 * themselves; it changes when the core reports it.
 */
#include "app/voice/readaloud/text_to_speech_player.h"

#include <cmath>

#include "platform/foundation/user_defaults.h"

namespace zorb::voice {

namespace {

struct SpeedRow {
  TextToSpeechPlayer::Speed speed;
  std::string_view raw;
  double rate;
};

// The rows must stand in the order of the Speed enum, because rawValue and rate use the enum value
// as an index. The raw strings are also what is stored in the settings, so changing one makes a
// saved speed unreadable.
constexpr SpeedRow kSpeeds[] = {
    {TextToSpeechPlayer::Speed::x0_75, "0.75x", 0.75}, {TextToSpeechPlayer::Speed::x1, "1x", 1.01},
    {TextToSpeechPlayer::Speed::x1_25, "1.25x", 1.25}, {TextToSpeechPlayer::Speed::x1_5, "1.5x", 1.5},
    {TextToSpeechPlayer::Speed::x1_75, "1.75x", 1.75}, {TextToSpeechPlayer::Speed::x2, "2x", 2.0},
    {TextToSpeechPlayer::Speed::x2_25, "2.25x", 2.25}, {TextToSpeechPlayer::Speed::x2_5, "2.5x", 2.5},
    {TextToSpeechPlayer::Speed::x2_75, "2.75x", 2.75}, {TextToSpeechPlayer::Speed::x3, "3x", 3.0},
};

}  // namespace

std::string_view TextToSpeechPlayer::rawValue(Speed speed) { return kSpeeds[static_cast<int>(speed)].raw; }

// The match is exact: "1.5x" gives x1_5, while "1.50x" gives nothing and leaves the fallback to
// the caller.
std::optional<TextToSpeechPlayer::Speed> TextToSpeechPlayer::speedFromRawValue(std::string_view raw) {
  for (const auto& row : kSpeeds) {
    if (row.raw == raw) return row.speed;
  }
  return std::nullopt;
}

double TextToSpeechPlayer::rate(Speed speed) { return kSpeeds[static_cast<int>(speed)].rate; }

TextToSpeechPlayer::TextToSpeechPlayer(runtime::MainLoop& mainLoop, std::string responseID,
                                       foundation::UserDefaults* defaults)
    : loop_(mainLoop), responseID_(std::move(responseID)), defaults_(defaults) {}

TextToSpeechPlayer::~TextToSpeechPlayer() { alive_->store(false); }

void TextToSpeechPlayer::attach(std::shared_ptr<TextToSpeechCore> core) {
  loop_.assertCurrent();
  core_ = std::move(core);
  core_->setConnected(true);
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  subscription_ = core_->events().sink([this, alive](const TextToSpeechCoreEvent& event) {
    // The event is copied into the posted task, which may run after the player is destroyed; the
    // flag is therefore checked before handle is called.
    loop_.async([this, alive, event] {
      auto token = alive.lock();
      if (token && token->load()) handle(event);
    });
  });
}

void TextToSpeechPlayer::play() {
  loop_.assertCurrent();
  if (core_) core_->play();
}

void TextToSpeechPlayer::pause() {
  loop_.assertCurrent();
  if (core_) core_->pause();
}

void TextToSpeechPlayer::seek(double seconds) {
  loop_.assertCurrent();
  if (core_) core_->seek(seconds);
}

void TextToSpeechPlayer::close() {
  loop_.assertCurrent();
  if (isOpen.value()) isOpen.send(false);
  if (!core_) return;
  std::shared_ptr<TextToSpeechCore> core = core_;
  // The callback holds its own reference, so the core outlives the fade even if the player lets go
  // of it meanwhile. It is disconnected only once the pause has finished.
  core->pause([core] { core->disconnect(); });
}

void TextToSpeechPlayer::disconnect() {
  loop_.assertCurrent();
  if (core_) core_->disconnect();
  core_.reset();
  subscription_.cancel();
}

void TextToSpeechPlayer::setSpeed(Speed value) {
  loop_.assertCurrent();
  // Choosing the current speed again neither reaches the core nor writes to the settings.
  if (value == speed.value()) return;
  speed.send(value);
  applySpeed(value);
}

void TextToSpeechPlayer::applySpeed(Speed value) {
  if (core_) core_->setRate(rate(value));
  if (defaults_) defaults_->set(kSpeedKey, foundation::DefaultsValue(std::string(rawValue(value))));
}

void TextToSpeechPlayer::handle(const TextToSpeechCoreEvent& event) {
  loop_.assertCurrent();
  if (const auto* playback = event.get<TextToSpeechCoreEvent::Playback>()) {
    if (isPlaying.value() == playback->playing) return;
    // The first report of playing ends the loading state; later pauses do not bring it back.
    if (playback->playing && isLoading.value()) isLoading.send(false);
    isPlaying.send(playback->playing);
  } else if (const auto* time = event.get<TextToSpeechCoreEvent::Time>()) {
    // From a shown 10.0 s, a report of 10.4 is dropped and one of 10.6 is published. The
    // comparison is with the last published value, so small steps add up until they pass the
    // threshold.
    if (std::fabs(time->seconds - currentTime.value()) > 0.5) currentTime.send(time->seconds);
  } else if (const auto* completion = event.get<TextToSpeechCoreEvent::Completion>()) {
    if (completion->error) {
      hasError.send(true);
      isPlaying.send(false);
      isLoading.send(false);
      std::weak_ptr<std::atomic<bool>> alive = alive_;
      // After a failure the bar stays open for two seconds with the error state set, then closes.
      // A shutdown without an error closes it at once.
      closeTimer_ = loop_.scheduleTimer(std::chrono::seconds(2), false, [this, alive] {
        auto token = alive.lock();
        if (token && token->load()) isOpen.send(false);
      });
    } else {
      isOpen.send(false);
    }
  }
  // `ended` changes nothing: the last playback event already said so.
}

}  // namespace zorb::voice
