#include "app/voice/audio/zorb_speech_synthesizer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace zorb::voice {

namespace {
constexpr std::chrono::milliseconds kFadeStep{20};
}

ZorbSpeechSynthesizer::ZorbSpeechSynthesizer(runtime::MainLoop& loop, audio::AudioEngine& engine,
                                             const audio::AudioSession& session)
    : loop_(loop), engine_(engine), session_(session) {}

ZorbSpeechSynthesizer::~ZorbSpeechSynthesizer() {
  fade_.cancel();
  if (player_) engine_.detachPlayer(*player_);
}

void ZorbSpeechSynthesizer::setUpAudioGraph(int channels) {
  if (player_) engine_.detachPlayer(*player_);
  player_ = &engine_.attachPlayer(audio::AudioFormat{kSampleRate, static_cast<std::uint32_t>(std::max(channels, 1))});
  player_->setVolume(mixerVolume_);
}

audio::SharedPcmBuffer ZorbSpeechSynthesizer::makeFloat32Buffer(const foundation::Data& bytes) {
  if (bytes.empty() || bytes.size() % 2 != 0) return nullptr;
  const std::size_t frames = bytes.size() / 2;
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{kSampleRate, 1}, static_cast<std::uint32_t>(frames));
  float* out = buffer->channel(0);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i]) |
                                                  static_cast<std::uint16_t>(bytes[2 * i + 1] << 8));
    out[i] = static_cast<float>(sample) / 32767.0f;
  }
  buffer->setFrameLength(static_cast<std::uint32_t>(frames));
  return buffer;
}

void ZorbSpeechSynthesizer::scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index,
                                                 std::function<void(int index)> played) {
  if (!player_ || !buffer) return;
  player_->scheduleBuffer(buffer, [index, played = std::move(played)] {
    if (played) played(index);
  });
  if (!player_->isPlaying()) player_->play();
}

void ZorbSpeechSynthesizer::stopSpeechNodes() {
  if (player_) player_->stop();
}

void ZorbSpeechSynthesizer::applyVolume(float level) {
  mixerVolume_ = std::clamp(level, 0.0f, 1.0f);
  if (player_) player_->setVolume(mixerVolume_);
}

void ZorbSpeechSynthesizer::cancelVolumeFade() { fade_.cancel(); }

void ZorbSpeechSynthesizer::setOutputVolume(std::optional<float> level, bool immediately) {
  const float target = level.value_or(session_.outputVolume());
  if (immediately) {
    fade_.cancel();
    applyVolume(target);
    return;
  }
  const float from = mixerVolume_;
  const int steps = static_cast<int>(kFadeDuration / kFadeStep);
  auto step = std::make_shared<int>(0);
  fade_ = loop_.scheduleTimer(kFadeStep, true, [this, from, target, steps, step] {
    ++*step;
    applyVolume(from + (target - from) * static_cast<float>(*step) / static_cast<float>(steps));
    if (*step >= steps) fade_.cancel();
  });
}

}  // namespace zorb::voice
