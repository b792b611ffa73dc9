// ZorbSpeechSynthesizer: plays the assistant's speech of a voice session on
// the shared audio engine, and a companion's music, ambience and effects.
//
// Graph (rebuilt by `setUpAudioGraph`, earlier nodes detached): player nodes
// for speech, for the audio a companion's animation pipeline releases, for
// music, effects and ambience, behind one mixer level. The engine mixes every
// player into its output; the mixer level multiplies each node's own volume,
// and the output is metered (mean absolute sample) into `currentAmplitude`.
//
// Speech: `makeFloat32Buffer` turns reply bytes (16-bit little-endian mono at
// 24 kHz, sample / 32767, or float32 already) into a float buffer;
// `scheduleSpeechBuffer` queues it and reports (index, seconds) once played.
// For a companion the speech node plays muted and the same audio goes to the
// animation pipeline, whose released audio plays on the animation node, so
// the voice and the character's mouth stay in step.
//
// Volume: immediately, or as a ramp of 0.25 s stepped 60 times a second on
// the loop's clock. Music and ambience loop and cross-fade in steps of 1/30 s;
// effects queue one after the other. Diagnostic lines (music, ambience,
// effects, animation events) go to `print` (the app's log by default),
// never to standard output.
//
// Threading: created and driven on the main loop; completions run on the
// engine's device loop (the same loop in the app and the tests).
// Ownership: borrows the engine, the loop and the animation pipeline; the
// nodes belong to the engine and are detached when the synthesizer goes.
//
//   ZorbSpeechSynthesizer synth(loop, engine, session);
//   synth.setUpAudioGraph(1);
//   if (auto b = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes, false))
//     synth.scheduleSpeechBuffer(b, 1, false, false, std::nullopt, done);
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/voice/audio/speech_animation_pipeline.h"
#include "app/voice/dictation/recognizer_support.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::voice {

class ZorbSpeechSynthesizer {
 public:
  static constexpr double kSampleRate = 24000;
  static constexpr std::chrono::milliseconds kVolumeChangeDuration{250};
  static constexpr std::uint32_t kMeterBufferSize = 8192;

  struct Options {
    // The companion animation pipeline; none for a plain voice session.
    SpeechAnimationPipeline* animationController = nullptr;
    // The app's bundled resources, where `startMusic` looks names up.
    std::filesystem::path bundleDirectory;
    // Diagnostic lines; standard error when empty.
    std::function<void(const std::string& line)> print;
    // App log lines; the app log when empty.
    VoiceLog log;
  };

  enum class Node { player, animation, music, effects, ambient };

  ZorbSpeechSynthesizer(runtime::MainLoop& loop, audio::AudioEngine& engine, const audio::AudioSession& session,
                        Options options);
  ZorbSpeechSynthesizer(runtime::MainLoop& loop, audio::AudioEngine& engine, const audio::AudioSession& session)
      : ZorbSpeechSynthesizer(loop, engine, session, Options()) {}
  ~ZorbSpeechSynthesizer();
  ZorbSpeechSynthesizer(const ZorbSpeechSynthesizer&) = delete;
  ZorbSpeechSynthesizer& operator=(const ZorbSpeechSynthesizer&) = delete;

  runtime::CurrentValueSubject<bool> isPlaying{false};
  runtime::CurrentValueSubject<float> currentAmplitude{0.0f};

  // Attaches the five player nodes (24 kHz, `channels`) and meters the
  // output; a second call detaches the earlier nodes first.
  void setUpAudioGraph(int channels);
  bool hasAudioGraph() const { return nodes_[0].node != nullptr; }

  // The bytes as a buffer of 24 kHz mono floats: float32 already, or 16-bit
  // samples divided by 32767. Trailing bytes short of a frame are ignored;
  // none (logged) when not one frame is left.
  audio::SharedPcmBuffer makeFloat32Buffer(const foundation::Data& bytes, bool isFloat32) const;
  // 16-bit samples only; none when the bytes are empty or not a whole
  // number of samples.
  static audio::SharedPcmBuffer makeFloat32Buffer(const foundation::Data& bytes);

  using PlayedBack = std::function<void(int index, double seconds)>;
  // Queues the buffer on the speech node; `played(index, duration)` runs
  // once it has played. With `useAnimationNode` the speech node plays muted
  // and, unless the audio is float32 from the `orda` client, the samples go
  // to the animation pipeline under `speechID` (or "animation" + a new
  // UUID). Without an audio graph nothing is queued and nothing runs.
  void scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index, bool useAnimationNode, bool isOrdaAudio,
                            const std::optional<std::string>& speechID, PlayedBack played);
  // Plain speech: `played(index)` once played.
  void scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index, std::function<void(int index)> played);
  // Stops the speech and animation nodes, dropping what is queued (their
  // completions never run).
  void stopSpeech();
  void stopSpeechNodes() { stopSpeech(); }

  // The companion pipeline; listening starts when the synthesizer is active.
  void setAnimationController(SpeechAnimationPipeline* controller);
  void startListeningToAnimationController();
  // Stops listening and (on the loop) clears `isPlaying`.
  void stopListeningToAnimationController();
  bool isListeningToAnimationController() const { return listener_.has_value(); }

  // Immediate: the level (or the system volume when none) at once, ending a
  // ramp. Otherwise a ramp from the current level towards it.
  void setOutputVolume(std::optional<float> level, bool immediately);
  // Ends a running ramp, keeping the current level.
  void cancelVolumeFade();
  float mixerOutputVolume() const { return mixerVolume_; }
  bool isFading() const { return volumeChangeDisplayLink_.has_value(); }

  // Music, ambience and effects.
  void startMusic(const std::string& resourceName);
  void playAmbientMusic(const std::optional<std::filesystem::path>& url);
  void loopMusic();
  void loopAmbientMusic();
  void fadeMusic(float target, double duration, double delay);
  void fadeAmbientMusic(float target, double duration, double delay);
  void playSoundEffect(const std::filesystem::path& url);
  bool isMusicPlaying() const { return isMusicPlaying_; }
  bool isAmbientMusicPlaying() const { return isAmbientMusicPlaying_; }

  // A node's own volume (before the mixer level) and whether it plays.
  float nodeVolume(Node node) const { return slot(node).volume; }
  bool isNodePlaying(Node node) const;
  std::size_t queuedFrames(Node node) const;

 private:
  struct Slot {
    audio::AudioPlayerNode* node = nullptr;
    float volume = 1.0f;
  };
  struct LoopFade {
    runtime::Cancellable timer;
    bool stepping = false;
    float target = 0;
  };

  Slot& slot(Node node) { return nodes_[static_cast<std::size_t>(node)]; }
  const Slot& slot(Node node) const { return nodes_[static_cast<std::size_t>(node)]; }
  void setNodeVolume(Node node, float volume);
  void applyVolumes();
  void setMixerVolume(float level);
  void stepVolumeChange();
  void print(const std::string& line) const;
  void handAudioToAnimation(const std::optional<std::string>& speechID, std::vector<float> samples);
  runtime::Task<void> listen(runtime::AsyncStream<SpeechAnimationEvent> events,
                             std::function<void(const std::string&)> print);
  void playProcessedAudioDelta(const PreparedSpeechAudio& delta);
  void handleAnimationEnded();
  void fade(Node node, float target, double duration, double delay);
  void endFade(Node node, bool jumpToTarget, float target);
  void queueLoop(Node node);
  void restartLoopIfPlaying(Node node);

  runtime::MainLoop& loop_;
  audio::AudioEngine& engine_;
  const audio::AudioSession& session_;
  Options options_;
  SpeechAnimationPipeline* animationController_ = nullptr;
  std::array<Slot, 5> nodes_;
  float mixerVolume_ = 1.0f;
  audio::AudioFormat animationNodeFormat_{kSampleRate, 1};

  std::optional<runtime::Cancellable> volumeChangeDisplayLink_;
  float targetVolume_ = 0;
  float startVolume_ = 0;
  runtime::Clock::TimePoint lastVolumeChangeDate_{};

  std::optional<runtime::TaskHandle<void>> listener_;

  audio::SharedPcmBuffer audioFile_;
  audio::SharedPcmBuffer ambientAudioFile_;
  bool isMusicPlaying_ = false;
  bool isAmbientMusicPlaying_ = false;
  LoopFade fadeMainMusic_;
  LoopFade fadeAmbient_;

  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
