// AudioEngine: the live audio graph of the app on virtual devices: an input
// node (the microphone, with voice processing), an output node (the
// loudspeaker) fed by what is scheduled on it, and a device clock.
//
// The devices run on a MainLoop's clock: once started, every device step
// (10 ms by default) the output renders its next block (written to the
// playback WAV, metered, and sent down the echo path), then the input
// captures a block from its source plus the echo, runs voice processing when
// it is on, and feeds the installed tap, which is called with a buffer every
// time it has gathered its buffer size. On a VirtualClock, tests drive it with
// `loop.advance`. The tap handler runs on that loop: it stands for the
// engine's capture thread.
//
// At rest (a tap installed, nothing scheduled, no player with anything to
// play, no voice waiting to be spoken in) the virtual devices do not wake
// the loop every step: the steps up to the one where a tap fills run
// together when that one is due, so taps get the same buffers at the same
// times. Whatever may sound or change the steps (scheduling, a player's
// buffer or play, a tap, a voice, the processing switches, stopping) first
// runs the steps due by then and sets them ticking again; the output's
// level and frame count catch up when read.
//
// On the desktop's sound server (`devices.soundServer`), `start` connects and
// opens the loudspeaker (and the microphone once a tap is installed); each
// step then renders what the server's buffer takes, converted to the sink's
// format, and hands the tap what the source recorded, converted to the
// capture format. When the server or a device goes away mid-stream the
// engine stops and the settings' `onFailure` runs on the device loop.
//
// Threading: every method may be called from any thread (one lock guards the
// graph); taps and played-back completions run on the device loop, never
// under the lock.
// Ownership: the loop must outlive the engine; stopping or destroying the
// engine stops the device steps.
//
//   AudioEngine engine(loop, devices);
//   engine.inputNode().installTap(0, 4800, engine.inputNode().outputFormat(0), onBuffer);
//   engine.start();
//   loop.advance(1s);   // onBuffer ran ten times
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_player_node.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class AudioEngine;

class AudioInputNode {
 public:
  using TapHandler = std::function<void(const SharedPcmBuffer& buffer)>;

  // The capture format of the bus: the device's, mono once voice processing
  // is on.
  AudioFormat outputFormat(int bus) const;
  // Fails when the device is not ready or a test asked it to fail.
  Result<void> setVoiceProcessingEnabled(bool on);
  bool isVoiceProcessingEnabled() const;
  void setVoiceProcessingAGCEnabled(bool on);
  bool isVoiceProcessingAGCEnabled() const;
  void setVoiceProcessingBypassed(bool on);
  bool isVoiceProcessingBypassed() const;
  // While muted, voice processing hands on silence.
  void setVoiceProcessingInputMuted(bool on);
  bool isVoiceProcessingInputMuted() const;

  // One tap per bus; installing over an existing tap replaces it.
  void installTap(int bus, std::uint32_t bufferSize, AudioFormat format, TapHandler handler);
  void removeTap(int bus);
  bool hasTap() const;
  // How far the microphone is into its source, in frames at the device's
  // rate: what it captured since the engine started, less what still
  // gathers toward the tap's next buffer, so everything before it has
  // reached the tap (or, without one, gone unheard). The device steps move
  // it on the device loop's clock, which falls behind real time when the
  // loop is late: whoever waits for a sound file to be heard waits for this
  // to pass the file's length, not for the file's duration.
  std::uint64_t sourcePosition() const;

  // Test hook: the next `setVoiceProcessingEnabled(true)` calls fail with it.
  void failVoiceProcessing(std::optional<Error> error);

 private:
  friend class AudioEngine;
  explicit AudioInputNode(AudioEngine& engine) : engine_(engine) {}
  AudioEngine& engine_;
};

class AudioOutputNode {
 public:
  using Completion = std::function<void()>;

  Result<void> setVoiceProcessingEnabled(bool on);
  bool isVoiceProcessingEnabled() const;
  double sampleRate() const;
  // Plays `buffer` after what is already scheduled; converted to the
  // output's rate when it differs. `played` runs on the device loop once its
  // last frame has been rendered.
  void schedule(const SharedPcmBuffer& buffer, Completion played = nullptr);
  // Drops what is scheduled and not yet rendered; their completions do not run.
  void clear();
  // Frames scheduled and not yet rendered.
  std::size_t pendingFrames() const;
  // The root mean square of the last rendered step and the highest peak so far.
  float level() const;
  float peakLevel() const;
  std::uint64_t framesRendered() const;

  using TapHandler = std::function<void(const SharedPcmBuffer& buffer)>;
  // Hands on what the output rendered (mono, at the output rate) in buffers
  // of `bufferSize` frames, on the device loop; a second tap replaces the first.
  void installTap(std::uint32_t bufferSize, TapHandler handler);
  void removeTap();

 private:
  friend class AudioEngine;
  explicit AudioOutputNode(AudioEngine& engine) : engine_(engine) {}
  AudioEngine& engine_;
};

class AudioEngine {
 public:
  AudioEngine(runtime::MainLoop& deviceLoop, VirtualAudioDevices devices);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioInputNode& inputNode() { return input_; }
  AudioOutputNode& outputNode() { return output_; }
  // A new player node mixed into the output; it lives until detached or
  // until the engine goes.
  AudioPlayerNode& attachPlayer(AudioFormat format);
  void detachPlayer(AudioPlayerNode& node);

  void prepare() {}
  // Starts the device steps. Fails when a test asked it to, or when the
  // playback file cannot be written.
  Result<void> start();
  void stop();
  bool isRunning() const;

  // Test hooks: the next start fails with `error`; or it succeeds but the
  // engine then reports itself not running.
  void failStart(std::optional<Error> error);
  void stayStoppedAfterStart(bool on);
  // Test hook: `samples` (mono at the capture rate) reach the microphone
  // from the next device step on, over its source: a voice that speaks up
  // when a test decides rather than at a fixed time.
  void speakIntoCapture(const SharedPcmBuffer& samples);

  runtime::MainLoop& deviceLoop() const { return loop_; }

 private:
  friend class AudioInputNode;
  friend class AudioOutputNode;

 public:
  struct State;  // the graph and the devices, shared with the device steps

 private:
  struct Delivery;
  void step();
  // One device step, with the lock held; what it hands out goes to `delivery`.
  void stepOnce(State& s, Delivery& delivery);
  void flushPlayback(State& s);
  // At rest, the steps from now to the one where a tap fills; else 0.
  std::uint32_t stepsUntilATapFills(State& s) const;
  // Arms the timer for the next step, or for the steps of a rest.
  void pace(State& s);
  // The timer: one step (or a rest's steps) due at `first`; or, ticking, a
  // step every step from now (`first` is then one step from now).
  void arm(State& s, runtime::Clock::TimePoint first, bool ticking);
  // At rest: runs the steps due by now, short of the rest's last.
  void catchUp(State& s);
  // Ends a rest: the steps due run, and the steps tick again.
  void wake(State& s);
  void writeToSink(State& s, const std::vector<float>& out);
  std::vector<float> readFromSource(State& s);
  void failDevices(const Error& error);

  runtime::MainLoop& loop_;
  AudioInputNode input_;
  AudioOutputNode output_;
  std::shared_ptr<State> state_;
};

}  // namespace zorb::audio
