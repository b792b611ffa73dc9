// ZorbSpeechStreamer: captures the microphone for a voice session and hands
// each captured buffer, converted to the realtime server's rate and sample
// format, to the session's sink. It turns on voice processing (echo
// cancellation, gain control), sends a short burst of silence in place of
// the microphone while the user is muted, drops the microphone while the
// session plays a reply, and publishes a level for the voice screen.
//
// The voice session owns the engine (shared with the speech synthesizer),
// sets `targetSampleRate` and `targetFormat` from its audio client before
// installing the tap, then starts the engine and sets `isStreaming`.
//
// Threading: created and driven on the main loop; the tap handler
// (`processCapturedBuffer`) runs on the engine's capture thread and reads
// `isMuted` and `isPlaying` there (subjects are thread-safe; the silence
// count is atomic). `currentAmplitude` is only written on the main loop.
// Ownership: borrows the engine and the loop; the tap holds the streamer
// through a guard, so buffers arriving after it is gone are dropped.
//
//   ZorbSpeechStreamer streamer(loop, engine);
//   streamer.installInputTap([&](const std::string& bytes) { send(bytes); }, nullptr);
//   engine.start(); streamer.isStreaming.send(true);
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/log_level.h"
#include "app/voice/dictation/audio_sample_format.h"
#include "platform/audio/audio_engine.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::voice {

class ZorbSpeechStreamer {
 public:
  struct Services {
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  };
  using AudioSink = std::function<void(const std::string& bytes)>;
  // Called with the number of target-rate frames a muted buffer stands for.
  using MutedFramesObserver = std::function<void(int frames)>;

  static constexpr std::uint32_t kTapBufferSize = 8196;

  ZorbSpeechStreamer(runtime::MainLoop& mainLoop, audio::AudioEngine& engine, Services services = {});
  ~ZorbSpeechStreamer();
  ZorbSpeechStreamer(const ZorbSpeechStreamer&) = delete;
  ZorbSpeechStreamer& operator=(const ZorbSpeechStreamer&) = delete;

  runtime::CurrentValueSubject<bool> isStreaming{false};
  runtime::CurrentValueSubject<bool> isMuted{false};
  runtime::CurrentValueSubject<bool> isPlaying{false};
  runtime::CurrentValueSubject<float> currentAmplitude{0.0f};

  audio::AudioEngine& audioEngine() const { return engine_; }
  int silentFramesSent() const { return silentFramesSent_.load(); }
  // The voice session sets it back to 0 each time it mutes.
  void setSilentFramesSent(int value) { silentFramesSent_.store(value); }
  double targetSampleRate = 24000;
  AudioSampleFormat targetFormat = AudioSampleFormat::int16;
  bool tapInstalled() const { return tapInstalled_; }

  // Installs the capture tap (removing an earlier one first). Fails with
  // ZorbSpeechError.inputFormatZeroSampleRate, after the log line
  // "Incorrect inputFormat <format>", when the capture format has no rate or
  // no channels; nothing changes then. Does not start the engine.
  Result<void> installInputTap(AudioSink sink, MutedFramesObserver mutedFramesObserver);
  // Removes the tap, clears isStreaming and (on the main loop) the level.
  // tapInstalled stays true.
  void removeInputTap();

  // The tap's handler (see the header comment).
  void processCapturedBuffer(const audio::SharedPcmBuffer& buffer, audio::AudioFormat captureFormat,
                             const AudioSink& sink, const MutedFramesObserver& observer);
  std::optional<std::string> convertToTargetFormat(const audio::PcmBuffer& buffer,
                                                   audio::AudioFormat captureFormat) const;
  std::optional<std::string> encodeBuffer(const audio::PcmBuffer& buffer) const;
  static float averageAmplitude(const audio::PcmBuffer& buffer);

 private:
  void log(std::string_view line, telemetry::LogLevel level) const;
  void publishAmplitude(float value);

  runtime::MainLoop& loop_;
  audio::AudioEngine& engine_;
  Services services_;
  std::atomic<int> silentFramesSent_{0};
  bool tapInstalled_ = false;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
