// ZorbSpeechSynthesizer: plays the assistant's speech of a voice session on
// the shared audio engine: one player node for speech, behind a mixer level
// the session silences, restores or fades.
//
// Reply audio arrives as 16-bit signed little-endian mono samples at 24 kHz;
// `makeFloat32Buffer` turns such bytes into a float buffer (sample / 32767),
// `scheduleSpeechBuffer` queues it and calls the completion with the
// buffer's index once its last frame has been played. The mixer level
// scales the player (the engine has no separate mixer node): an immediate
// level cancels a running fade; a fade moves from the current level to the
// target over `kFadeDuration` in small steps on the loop.
//
// Only what the voice session needs of the synthesizer is here; music,
// ambience, effects and the companion animation node are not.
//
// Threading: created and driven on the main loop; completions run on the
// engine's device loop (the same loop in the app and the tests).
// Ownership: borrows the engine and the loop; the player node belongs to
// the engine and is detached when the synthesizer goes.
//
//   ZorbSpeechSynthesizer synth(loop, engine, session);
//   synth.setUpAudioGraph(1);
//   if (auto b = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes)) synth.scheduleSpeechBuffer(b, 1, done);
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class ZorbSpeechSynthesizer {
 public:
  static constexpr double kSampleRate = 24000;
  static constexpr std::chrono::milliseconds kFadeDuration{300};

  ZorbSpeechSynthesizer(runtime::MainLoop& loop, audio::AudioEngine& engine, const audio::AudioSession& session);
  ~ZorbSpeechSynthesizer();
  ZorbSpeechSynthesizer(const ZorbSpeechSynthesizer&) = delete;
  ZorbSpeechSynthesizer& operator=(const ZorbSpeechSynthesizer&) = delete;

  runtime::CurrentValueSubject<bool> isPlaying{false};

  // Attaches the speech player (24 kHz, `channels`); a second call detaches
  // the earlier player first.
  void setUpAudioGraph(int channels);
  bool hasAudioGraph() const { return player_ != nullptr; }

  // None when the bytes are empty or not a whole number of samples.
  static audio::SharedPcmBuffer makeFloat32Buffer(const foundation::Data& bytes);
  // Queues the buffer and starts the player; `played(index)` runs once it
  // has played. Without an audio graph nothing is queued and nothing runs.
  void scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index, std::function<void(int index)> played);
  // Drops what is queued (their completions never run).
  void stopSpeechNodes();

  // Immediate: the level (or the system volume when none) at once, stopping
  // a fade. Otherwise a fade towards it.
  void setOutputVolume(std::optional<float> level, bool immediately);
  // Cancels a running fade, keeping the current level.
  void cancelVolumeFade();
  float mixerOutputVolume() const { return mixerVolume_; }
  bool isFading() const { return fade_.isActive(); }

 private:
  void applyVolume(float level);

  runtime::MainLoop& loop_;
  audio::AudioEngine& engine_;
  const audio::AudioSession& session_;
  audio::AudioPlayerNode* player_ = nullptr;
  float mixerVolume_ = 1.0f;
  runtime::Cancellable fade_;
};

}  // namespace zorb::voice
