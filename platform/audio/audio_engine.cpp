/*
 * Drives a loudspeaker and a microphone, virtual or on a sound server, in device steps run by a
 * timer on the loop. Each step renders scheduled buffers and players, makes or reads the
 * microphone's input, and cuts both into tap-sized buffers that reach their handlers once the lock
 * is released. While a tap listens and nothing can sound, the engine rests: one timer runs several
 * steps in a row. One mutex guards the shared state, and a change that affects the steps calls
 * wake() first, under that lock, so steps already due run with the old settings.
 */
#include "platform/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <vector>

#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_file.h"
#include "platform/audio/sound_server_connection.h"
#include "platform/audio/voice_processor.h"

namespace zorb::audio {
namespace {

constexpr const char* kEngineDomain = "audio.engine";

// 48000 Hz and 10 ms give 480 frames; 22050 Hz gives 220.5, which rounds to 221.
std::uint32_t framesPerStep(double rate, std::chrono::milliseconds step) {
  return static_cast<std::uint32_t>(std::lround(rate * static_cast<double>(step.count()) / 1000.0));
}

}  // namespace

// Held by a shared pointer so that timers and player callbacks can keep a weak one and notice that
// the engine is gone. The device description is set by the constructor and not changed afterwards,
// which lets start() look at it before locking.
struct AudioEngine::State {
  std::mutex mutex;
  VirtualAudioDevices devices;
  bool running = false;
  bool stayStopped = false;
  // Reported by one start() only, which takes it out.
  std::optional<Error> startFailure;
  // Stays until failVoiceProcessing() replaces it, so each attempt to turn voice processing on
  // fails meanwhile.
  std::optional<Error> voiceProcessingFailure;
  bool inputVoiceProcessing = false;
  bool agc = false;
  bool bypass = false;
  bool inputMuted = false;
  bool outputVoiceProcessing = false;
  std::unique_ptr<VoiceProcessor> processor;

  struct Tap {
    std::uint32_t size = 0;
    AudioFormat format;
    AudioInputNode::TapHandler handler;
    std::vector<float> gathered;
  };
  std::optional<Tap> tap;
  struct OutputTap {
    std::uint32_t size = 0;
    AudioOutputNode::TapHandler handler;
    std::vector<float> gathered;
  };
  std::optional<OutputTap> outputTap;
  std::uint64_t sourcePosition = 0;
  double tonePhase = 0;

  struct Scheduled {
    SharedPcmBuffer buffer;
    std::size_t offset = 0;
    AudioOutputNode::Completion played;
  };
  std::deque<Scheduled> queue;
  std::vector<std::unique_ptr<AudioPlayerNode>> players;
  std::deque<float> echoLine;
  std::deque<float> spoken;
  std::unique_ptr<AudioFile::Writer> playback;
  float level = 0;
  float peak = 0;
  std::uint64_t rendered = 0;
  runtime::Cancellable timer;
  // The device steps' pace: a tick per step, or, while resting, one timer
  // for the `resting` steps up to the one where a tap fills. `lastStep` is
  // when the last step that ran was due.
  bool ticking = false;
  std::uint32_t resting = 0;
  runtime::Clock::TimePoint lastStep;
  std::vector<float> toPlayback;  // rendered and not yet written to the WAV

  // On the sound server: the connection and the converters between the
  // engine's formats and the devices'.
  std::unique_ptr<SoundServerConnection> server;
  std::unique_ptr<AudioConverter> toSink;
  std::unique_ptr<AudioConverter> fromSource;
  std::vector<float> recorded;

  // Called with the lock held: by start() when a tap is already there, and by step() when one was
  // installed later.
  Result<void> openRecording() {
    if (auto opened = server->openRecording(); !opened) return opened;
    auto converter = AudioConverter::make(server->recordFormat(), {devices.capture.format.sampleRate, 1});
    if (!converter) return converter.error();
    fromSource = std::move(*converter);
    return {};
  }

  // Voice processing gives a single channel whatever the device has. An invalid format passes
  // through unchanged, so a caller can see that the device is not ready.
  AudioFormat captureFormat() const {
    AudioFormat format = devices.capture.format;
    if (format.isValid() && inputVoiceProcessing) format.channelCount = 1;
    return format;
  }
};

AudioEngine::AudioEngine(runtime::MainLoop& deviceLoop, VirtualAudioDevices devices)
    : loop_(deviceLoop), input_(*this), output_(*this), state_(std::make_shared<State>()) {
  state_->devices = std::move(devices);
}

AudioEngine::~AudioEngine() { stop(); }

Result<void> AudioEngine::start() {
  // The connection opens outside the lock: it waits for the server.
  std::unique_ptr<SoundServerConnection> server;
  if (state_->devices.soundServer && !isRunning()) {
    auto opened = SoundServerConnection::open(*state_->devices.soundServer);
    if (!opened) return opened.error();
    server = std::move(*opened);
  }
  std::lock_guard lock(state_->mutex);
  // Checked again under the lock: if another thread started the engine meanwhile, the connection
  // just opened is dropped on return.
  if (state_->running) return {};
  if (auto failure = std::exchange(state_->startFailure, std::nullopt)) return *failure;
  if (!state_->devices.capture.format.isValid()) {
    return Error(kEngineDomain, "the input device is not ready: " + state_->devices.capture.format.description());
  }
  if (server) {
    auto converter = AudioConverter::make({state_->devices.outputSampleRate, 1}, server->playbackFormat());
    if (!converter) return converter.error();
    state_->server = std::move(server);
    state_->toSink = std::move(*converter);
    // The microphone opens only for a listener: playing alone leaves it off.
    if (state_->tap) {
      if (auto recording = state_->openRecording(); !recording) {
        state_->server.reset();
        return recording.error();
      }
    }
  }
  if (state_->devices.playbackWavPath && !state_->playback) {
    state_->playback = std::make_unique<AudioFile::Writer>(*state_->devices.playbackWavPath,
                                                           AudioFormat{state_->devices.outputSampleRate, 1});
    if (state_->playback->openError()) {
      Error error = *state_->playback->openError();
      state_->playback.reset();
      state_->server.reset();
      return error;
    }
  }
  // Counts as success: the caller gets no error, yet isRunning() stays false.
  if (state_->stayStopped) {
    state_->server.reset();
    return {};
  }
  state_->running = true;
  state_->echoLine.clear();
  if (state_->devices.echo && !state_->server) {
    // The line starts with one silent frame for each frame of delay: 50 ms at 48000 Hz put 2400
    // zeros ahead of the first output.
    const auto delayFrames = static_cast<std::size_t>(state_->devices.capture.format.sampleRate *
                                                      static_cast<double>(state_->devices.echo->delay.count()) / 1000.0);
    state_->echoLine.assign(delayFrames, 0.0f);
  }
  state_->resting = 0;
  state_->ticking = false;
  // Due times are counted from here, so the first step comes one step from now.
  state_->lastStep = loop_.clock().now();
  pace(*state_);
  return {};
}

// The timer and the connection are moved out, to be cancelled and destroyed after the lock is
// released. A tick that was waiting for the lock then finds the engine not running and returns.
void AudioEngine::stop() {
  runtime::Cancellable timer;
  std::unique_ptr<SoundServerConnection> server;
  {
    std::lock_guard lock(state_->mutex);
    // What a resting engine has not stepped through yet is due by now: it
    // still reaches the playback WAV.
    catchUp(*state_);
    // Must follow catchUp(), which does nothing for an engine that is not running.
    state_->running = false;
    state_->resting = 0;
    state_->ticking = false;
    timer = std::move(state_->timer);
    flushPlayback(*state_);
    if (state_->playback) state_->playback->close();
    state_->playback.reset();
    server = std::move(state_->server);
    state_->toSink.reset();
    state_->fromSource.reset();
  }
  timer.cancel();
}

bool AudioEngine::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void AudioEngine::failStart(std::optional<Error> error) {
  std::lock_guard lock(state_->mutex);
  state_->startFailure = std::move(error);
}

void AudioEngine::stayStoppedAfterStart(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->stayStopped = on;
}

void AudioEngine::speakIntoCapture(const SharedPcmBuffer& samples) {
  if (!samples || !samples->hasFloatData()) return;
  std::lock_guard lock(state_->mutex);
  wake(*state_);
  // Only the first channel is taken, and its samples are used at the capture rate without
  // conversion.
  const auto added = samples->samples(0);
  state_->spoken.insert(state_->spoken.end(), added.begin(), added.end());
}

// What the device steps hand out, for after the lock is released.
struct AudioEngine::Delivery {
  std::vector<AudioOutputNode::Completion> played;
  std::vector<SharedPcmBuffer> captured;
  // A copy of the tap's handler, so buffers already cut are still delivered when the tap is
  // removed after the unlock.
  AudioInputNode::TapHandler handler;
  std::vector<SharedPcmBuffer> rendered;
  AudioOutputNode::TapHandler outputHandler;

  bool isEmpty() const { return played.empty() && captured.empty() && rendered.empty(); }
  void run() {
    for (auto& completion : played) completion();
    if (outputHandler) {
      for (const auto& buffer : rendered) outputHandler(buffer);
    }
    if (handler) {
      for (const auto& buffer : captured) handler(buffer);
    }
  }
};

// The timer's callback. Runs the single step of a tick or all remaining steps of a rest under one
// lock, then sets up the next timer and delivers.
void AudioEngine::step() {
  Delivery delivery;
  {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!s.running) return;
    SoundServerConnection* server = s.server.get();
    if (server) {
      std::optional<Error> failure = server->failure();
      if (!failure && s.tap && !server->isRecording()) {
        if (auto recording = s.openRecording(); !recording) failure = recording.error();
      }
      if (failure) {
        failDevices(*failure);
        return;
      }
    }
    const std::uint32_t steps = std::max<std::uint32_t>(1, s.resting);
    for (std::uint32_t i = 0; i < steps; ++i) stepOnce(s, delivery);
    // A rest keeps to its grid of due times even when its timer fires late. A tick is dated by the
    // clock, so its lateness is not made up.
    s.lastStep = s.resting > 0 ? s.lastStep + s.devices.step * steps : loop_.clock().now();
    flushPlayback(s);
    pace(s);
  }
  // Outside the lock, because a handler may call back into the engine and this mutex cannot be
  // taken twice by one thread.
  delivery.run();
}

void AudioEngine::flushPlayback(State& s) {
  if (s.playback && !s.toPlayback.empty()) {
    s.playback->append(*PcmBuffer::mono(s.devices.outputSampleRate, s.toPlayback));
  }
  s.toPlayback.clear();
}

std::uint32_t AudioEngine::stepsUntilATapFills(State& s) const {
  // Resting needs the virtual devices, a listener, and nothing that could
  // sound or finish playing: no scheduled buffer, no player with anything
  // to play, no voice waiting to be spoken into the microphone.
  if (s.server || !s.tap || s.tap->size == 0 || !s.queue.empty() || !s.spoken.empty()) return 0;
  for (const auto& player : s.players) {
    if (!player->isSilent()) return 0;
  }
  const std::uint32_t in = framesPerStep(s.devices.capture.format.sampleRate, s.devices.step);
  if (in == 0) return 0;
  // Rounds up. With 480 frames a step, an empty tap of 1024 needs 3 steps; with 100 gathered it
  // misses 924 and needs 2.
  auto stepsFor = [](std::size_t missing, std::uint32_t perStep) {
    return static_cast<std::uint32_t>((missing + perStep - 1) / perStep);
  };
  auto missing = [](std::uint32_t size, std::size_t gathered) { return size - std::min<std::size_t>(size, gathered); };
  std::uint32_t steps = stepsFor(missing(s.tap->size, s.tap->gathered.size()), in);
  const std::uint32_t out = framesPerStep(s.devices.outputSampleRate, s.devices.step);
  if (s.outputTap && s.outputTap->size > 0 && out > 0) {
    // The tap that fills first decides, so neither gets its buffer late.
    steps = std::min(steps, stepsFor(missing(s.outputTap->size, s.outputTap->gathered.size()), out));
  }
  return steps;
}

// Chooses how the next step comes, with the lock held. A single step to go is no rest, as one tick
// serves as well, and a repeating timer already running is left alone.
void AudioEngine::pace(State& s) {
  if (const std::uint32_t steps = stepsUntilATapFills(s); steps >= 2) {
    s.resting = steps;
    arm(s, s.lastStep + s.devices.step * steps, false);
    return;
  }
  s.resting = 0;
  if (!s.ticking) arm(s, loop_.clock().now() + s.devices.step, true);
}

// A repeating timer counts its first period from now, so the due time passed in matters only for a
// one-shot. One that is already overdue gets a delay of zero.
void AudioEngine::arm(State& s, runtime::Clock::TimePoint first, bool ticking) {
  std::weak_ptr<State> weak = state_;
  auto tick = [this, weak] {
    // The weak pointer must be tested before the engine is used, as it may be gone when the timer
    // fires.
    if (weak.lock()) step();
  };
  s.ticking = ticking;
  if (ticking) {
    s.timer = loop_.scheduleTimer(s.devices.step, true, std::move(tick));
  } else {
    s.timer = loop_.scheduleTimer(std::max(first - loop_.clock().now(), runtime::Clock::Duration::zero()), false,
                                  std::move(tick));
  }
}

void AudioEngine::catchUp(State& s) {
  if (!s.running || s.resting < 2) return;
  // The steps already due, short of the last one: that one fills a tap,
  // and its timer runs it. Nothing they do is handed out.
  const auto due = static_cast<std::uint32_t>((loop_.clock().now() - s.lastStep) / s.devices.step);
  // With 10 steps of 10 ms resting and 35 ms gone, 3 steps run, 7 remain and lastStep moves on by
  // 30 ms. The armed timer needs no change: lastStep plus the remaining steps is still the same
  // moment.
  const std::uint32_t steps = std::min(due, s.resting - 1);
  if (steps == 0) return;
  Delivery delivery;
  for (std::uint32_t i = 0; i < steps; ++i) stepOnce(s, delivery);
  s.resting -= steps;
  s.lastStep += s.devices.step * steps;
  flushPlayback(s);
  // Posted and not run here, since the callers hold the lock.
  if (!delivery.isEmpty()) loop_.post([delivery = std::move(delivery)]() mutable { delivery.run(); });
}

void AudioEngine::wake(State& s) {
  // While the engine ticks, the coming step picks up the change by itself; a stopped engine has no
  // step to bring forward.
  if (s.resting == 0) return;
  // The steps due so far run as they were; what changes now takes effect
  // from the next one, due where it would have been, and the steps tick on
  // from there until one finds the engine at rest again.
  catchUp(s);
  s.resting = 0;
  // A change 35 ms into a rest with 10 ms steps puts the next step at 40 ms. This is a one-shot,
  // so pace() chooses again after it.
  arm(s, s.lastStep + s.devices.step, false);
}

// Runs with the lock held and calls no handler; what is due goes into the delivery. Output comes
// before input because the echo and the voice processor need this step's output.
void AudioEngine::stepOnce(State& s, Delivery& delivery) {
  std::vector<AudioOutputNode::Completion>& played = delivery.played;
  SoundServerConnection* server = s.server.get();
  // Output: the next block of what is scheduled, silence after it. The
  // sound server asks for what keeps its latency queued; the virtual
  // loudspeaker takes one step's worth.
  std::uint32_t outFrames = framesPerStep(s.devices.outputSampleRate, s.devices.step);
  if (server) {
    // The server counts writable frames at its own rate: 960 frames at 48000 Hz are 480 for an
    // engine rendering at 24000 Hz.
    const double ratio = s.devices.outputSampleRate / server->playbackFormat().sampleRate;
    outFrames = static_cast<std::uint32_t>(static_cast<double>(server->writableFrames()) * ratio);
  }
  std::vector<float> out(outFrames, 0.0f);
  std::uint32_t filled = 0;
  // With buffers of 300 and 500 frames and a step of 480, the first is used up and 180 frames of
  // the second follow; its offset keeps the place. An empty buffer is removed when reached, and
  // its completion still runs.
  while (filled < outFrames && !s.queue.empty()) {
    auto& head = s.queue.front();
    const auto source = head.buffer->samples(0);
    const std::size_t n = std::min<std::size_t>(outFrames - filled, source.size() - head.offset);
    std::copy_n(source.data() + head.offset, n, out.data() + filled);
    filled += static_cast<std::uint32_t>(n);
    head.offset += n;
    if (head.offset >= source.size()) {
      if (head.played) played.push_back(std::move(head.played));
      s.queue.pop_front();
    }
  }
  // Players work on the block that already holds the queued audio, before the level, the WAV, the
  // tap and the echo see it.
  for (auto& player : s.players) player->render(out, played);
  double sum = 0;
  for (float v : out) {
    sum += static_cast<double>(v) * v;
    // Never lowered, so it is the loudest sample since the engine was made, while the level covers
    // a single step.
    s.peak = std::max(s.peak, std::fabs(v));
  }
  // A step the sound server asked nothing of keeps the last level.
  if (outFrames > 0) s.level = static_cast<float>(std::sqrt(sum / outFrames));
  s.rendered += outFrames;
  if (s.playback) s.toPlayback.insert(s.toPlayback.end(), out.begin(), out.end());
  if (s.outputTap && s.outputTap->size > 0) {
    auto& tap = *s.outputTap;
    tap.gathered.insert(tap.gathered.end(), out.begin(), out.end());
    while (tap.gathered.size() >= tap.size) {
      delivery.rendered.push_back(PcmBuffer::mono(s.devices.outputSampleRate, {tap.gathered.data(), tap.size}));
      tap.gathered.erase(tap.gathered.begin(), tap.gathered.begin() + tap.size);
    }
    delivery.outputHandler = tap.handler;
  }

  if (server) writeToSink(s, out);

  // Input: the source, plus the loudspeaker through the echo path; or
  // what the sound server's microphone recorded since the last step.
  const AudioFormat device = s.devices.capture.format;
  std::vector<float> in = server ? readFromSource(s) : std::vector<float>(framesPerStep(device.sampleRate, s.devices.step), 0.0f);
  const auto inFrames = static_cast<std::uint32_t>(in.size());
  const CaptureSource& source = s.devices.capture;
  for (std::uint32_t i = 0; i < inFrames && !server; ++i) {
    if (source.kind == CaptureSource::Kind::samples && source.samples) {
      const auto all = source.samples->samples(0);
      // The position runs on past the end. A looping source of 1000 frames reads position 1030 at
      // 30; without looping the input stays silent there.
      std::uint64_t at = s.sourcePosition + i;
      if (source.loop && !all.empty()) at %= all.size();
      if (at < all.size()) in[i] = all[at];
    } else if (source.kind == CaptureSource::Kind::tone) {
      in[i] = source.toneAmplitude * static_cast<float>(std::sin(s.tonePhase));
      s.tonePhase += 2 * std::numbers::pi * source.toneHz / device.sampleRate;
    }
  }
  // Added on top of the source. What this step does not use waits for the next.
  for (std::uint32_t i = 0; i < inFrames && !s.spoken.empty(); ++i) {
    in[i] += s.spoken.front();
    s.spoken.pop_front();
  }
  s.sourcePosition += inFrames;
  // Frames pass from output to input one for one, so the echo is simulated only when both devices
  // run at the same rate.
  const bool echoes = s.devices.echo && !server && s.devices.outputSampleRate == device.sampleRate;
  if (echoes) {
    // Pushing a block before taking one of equal length keeps the line at its starting length, so
    // each frame returns after the same delay, even a delay of zero.
    for (float v : out) s.echoLine.push_back(v * s.devices.echo->gain);
    for (std::uint32_t i = 0; i < inFrames && !s.echoLine.empty(); ++i) {
      in[i] += s.echoLine.front();
      s.echoLine.pop_front();
    }
  }
  if (s.inputVoiceProcessing && !s.bypass) {
    // Made for the first block that needs it. Turning voice processing off discards it, so turning
    // it on again starts with a fresh one.
    if (!s.processor) {
      s.processor = std::make_unique<VoiceProcessor>(device.sampleRate);
      s.processor->setAutomaticGainControl(s.agc);
    }
    // The reference goes in before the microphone's block, which may hold an echo of it.
    if (s.devices.outputSampleRate == device.sampleRate) s.processor->pushReference(out);
    s.processor->process(in);
    // Muting comes after processing, so the processor still hears the microphone. It takes effect
    // only while voice processing is on and not bypassed.
    if (s.inputMuted) std::fill(in.begin(), in.end(), 0.0f);
  }

  if (s.tap && s.tap->size > 0) {
    auto& tap = *s.tap;
    tap.gathered.insert(tap.gathered.end(), in.begin(), in.end());
    // Buffers come in the tap's format when it only differs in channels
    // (every channel carries the processed microphone).
    AudioFormat format = s.captureFormat();
    // A tap format of another rate gives way to the capture format, as nothing is resampled here.
    if (tap.format.isValid() && tap.format.sampleRate == format.sampleRate) format = tap.format;
    // One step can fill several buffers: a tap of 200 frames gets two from a step of 480 and keeps
    // 80.
    while (tap.gathered.size() >= tap.size) {
      auto buffer = std::make_shared<PcmBuffer>(format, tap.size);
      for (std::uint32_t c = 0; c < format.channelCount; ++c) {
        std::copy_n(tap.gathered.data(), tap.size, buffer->channel(c));
      }
      buffer->setFrameLength(tap.size);
      delivery.captured.push_back(std::move(buffer));
      tap.gathered.erase(tap.gathered.begin(), tap.gathered.begin() + tap.size);
    }
    delivery.handler = tap.handler;
  }
}

void AudioEngine::writeToSink(State& s, const std::vector<float>& out) {
  if (out.empty()) return;
  auto converted = s.toSink->process(*PcmBuffer::mono(s.devices.outputSampleRate, out));
  if (!converted || (*converted)->frameLength() == 0) return;
  const PcmBuffer& block = **converted;
  const std::uint32_t channels = block.format().channelCount;
  std::vector<float> interleaved(static_cast<std::size_t>(block.frameLength()) * channels);
  for (std::uint32_t c = 0; c < channels; ++c) {
    const auto samples = block.samples(c);
    // Samples are ordered frame by frame: in stereo, frame 3 lands at positions 6 and 7.
    for (std::size_t i = 0; i < samples.size(); ++i) interleaved[i * channels + c] = samples[i];
  }
  s.server->write(interleaved);
}

std::vector<float> AudioEngine::readFromSource(State& s) {
  // Without a converter no tap has opened the microphone, and the step has no input frames at all.
  if (!s.fromSource) return {};
  s.recorded.clear();
  s.server->read(s.recorded);
  const AudioFormat format = s.server->recordFormat();
  const auto frames = static_cast<std::uint32_t>(s.recorded.size() / format.channelCount);
  if (frames == 0) return {};
  PcmBuffer block(format, frames);
  for (std::uint32_t c = 0; c < format.channelCount; ++c) {
    float* channel = block.channel(c);
    for (std::uint32_t i = 0; i < frames; ++i) channel[i] = s.recorded[static_cast<std::size_t>(i) * format.channelCount + c];
  }
  block.setFrameLength(frames);
  auto converted = s.fromSource->process(block);
  if (!converted) return {};
  const auto samples = (*converted)->samples(0);
  return {samples.begin(), samples.end()};
}

void AudioEngine::failDevices(const Error& error) {
  // With the lock held, from a device step: the engine stops, and the
  // connection goes and the owner hears of it once the lock is released.
  State& s = *state_;
  s.running = false;
  s.resting = 0;
  s.ticking = false;
  flushPlayback(s);
  if (s.playback) s.playback->close();
  s.playback.reset();
  s.toSink.reset();
  s.fromSource.reset();
  // This runs inside the timer's own callback with the lock held, so cancelling and closing are
  // left to a posted task. Shared pointers keep its closure copyable, which a captured unique_ptr
  // would not.
  auto timer = std::make_shared<runtime::Cancellable>(std::move(s.timer));
  auto server = std::shared_ptr<SoundServerConnection>(std::move(s.server));
  auto onFailure = s.devices.soundServer ? s.devices.soundServer->onFailure : nullptr;
  loop_.post([timer, server, onFailure, error]() mutable {
    timer->cancel();
    server.reset();
    if (onFailure) onFailure(error);
  });
}

// The returned reference holds until detachPlayer() or the engine's end. Players sit behind unique
// pointers, so a growing vector does not move them.
AudioPlayerNode& AudioEngine::attachPlayer(AudioFormat format) {
  std::lock_guard lock(state_->mutex);
  wake(*state_);
  std::weak_ptr<State> weak = state_;
  // The callback takes the engine's lock, so a player must not call it from render() or
  // isSilent(), which run with that lock held.
  state_->players.push_back(std::make_unique<AudioPlayerNode>(format, state_->devices.outputSampleRate, [this, weak] {
    auto state = weak.lock();
    if (!state) return;
    std::lock_guard lock(state->mutex);
    wake(*state);
  }));
  return *state_->players.back();
}

// Destroys the node, so the reference passed in is invalid afterwards. A node that is not attached
// is ignored.
void AudioEngine::detachPlayer(AudioPlayerNode& node) {
  std::lock_guard lock(state_->mutex);
  wake(*state_);
  std::erase_if(state_->players, [&](const auto& p) { return p.get() == &node; });
}

// Input node.

AudioFormat AudioInputNode::outputFormat(int) const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->captureFormat();
}

Result<void> AudioInputNode::setVoiceProcessingEnabled(bool on) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  auto& s = *engine_.state_;
  if (on && s.voiceProcessingFailure) return *s.voiceProcessingFailure;
  if (on && !s.devices.capture.format.isValid()) {
    return Error(kEngineDomain, "voice processing needs a ready input device");
  }
  s.inputVoiceProcessing = on;
  if (!on) s.processor.reset();
  return {};
}

bool AudioInputNode::isVoiceProcessingEnabled() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->inputVoiceProcessing;
}

void AudioInputNode::setVoiceProcessingAGCEnabled(bool on) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->agc = on;
  if (engine_.state_->processor) engine_.state_->processor->setAutomaticGainControl(on);
}

bool AudioInputNode::isVoiceProcessingAGCEnabled() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->agc;
}

void AudioInputNode::setVoiceProcessingBypassed(bool on) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->bypass = on;
}

bool AudioInputNode::isVoiceProcessingBypassed() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->bypass;
}

void AudioInputNode::setVoiceProcessingInputMuted(bool on) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->inputMuted = on;
}

bool AudioInputNode::isVoiceProcessingInputMuted() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->inputMuted;
}

void AudioInputNode::installTap(int, std::uint32_t bufferSize, AudioFormat format, TapHandler handler) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  // Replaces an earlier tap together with the frames it had gathered.
  engine_.state_->tap = AudioEngine::State::Tap{bufferSize, format, std::move(handler), {}};
}

void AudioInputNode::removeTap(int) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->tap.reset();
}

bool AudioInputNode::hasTap() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->tap.has_value();
}

std::uint64_t AudioInputNode::sourcePosition() const {
  std::lock_guard lock(engine_.state_->mutex);
  const auto& s = *engine_.state_;
  // Frames still gathering do not count as handed out: after three steps of 480 with a tap of
  // 1024, 1440 were read and 416 are waiting, which gives 1024. No catchUp() is needed, as the
  // steps it would run add the same amount to both numbers.
  const std::uint64_t gathering = s.tap ? s.tap->gathered.size() : 0;
  return s.sourcePosition - std::min(gathering, s.sourcePosition);
}

void AudioInputNode::failVoiceProcessing(std::optional<Error> error) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.state_->voiceProcessingFailure = std::move(error);
}

// Output node.

Result<void> AudioOutputNode::setVoiceProcessingEnabled(bool on) {
  std::lock_guard lock(engine_.state_->mutex);
  if (on && engine_.state_->voiceProcessingFailure) return *engine_.state_->voiceProcessingFailure;
  // The device steps do not read this flag, so no wake() is needed.
  engine_.state_->outputVoiceProcessing = on;
  return {};
}

bool AudioOutputNode::isVoiceProcessingEnabled() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->outputVoiceProcessing;
}

double AudioOutputNode::sampleRate() const {
  std::lock_guard lock(engine_.state_->mutex);
  return engine_.state_->devices.outputSampleRate;
}

void AudioOutputNode::schedule(const SharedPcmBuffer& buffer, Completion played) {
  if (!buffer || !buffer->hasFloatData()) return;
  SharedPcmBuffer mono = buffer;
  // sampleRate() locks the mutex itself, so it must be called before the lock below. Converting
  // outside that lock keeps a long buffer from holding up the device steps.
  const double rate = sampleRate();
  if (buffer->format().sampleRate != rate || buffer->format().channelCount != 1) {
    auto converter = AudioConverter::make(buffer->format(), {rate, 1});
    if (!converter) return;
    auto converted = (*converter)->process(*buffer);
    if (!converted) return;
    mono = std::move(*converted);
  }
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->queue.push_back({std::move(mono), 0, std::move(played)});
}

void AudioOutputNode::clear() {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  // The completions go with their buffers and are not called.
  engine_.state_->queue.clear();
}

std::size_t AudioOutputNode::pendingFrames() const {
  std::lock_guard lock(engine_.state_->mutex);
  std::size_t frames = 0;
  // A buffer of 500 frames with 180 already taken counts as 320.
  for (const auto& item : engine_.state_->queue) frames += item.buffer->frameLength() - item.offset;
  return frames;
}

float AudioOutputNode::level() const {
  std::lock_guard lock(engine_.state_->mutex);
  // Silent steps that a rest still owes bring the level down to 0, so they run before it is read.
  engine_.catchUp(*engine_.state_);
  return engine_.state_->level;
}

float AudioOutputNode::peakLevel() const {
  std::lock_guard lock(engine_.state_->mutex);
  // Needs no catchUp(), since the silence of a rest cannot raise the peak.
  return engine_.state_->peak;
}

void AudioOutputNode::installTap(std::uint32_t bufferSize, TapHandler handler) {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->outputTap = AudioEngine::State::OutputTap{bufferSize, std::move(handler), {}};
}

void AudioOutputNode::removeTap() {
  std::lock_guard lock(engine_.state_->mutex);
  engine_.wake(*engine_.state_);
  engine_.state_->outputTap.reset();
}

std::uint64_t AudioOutputNode::framesRendered() const {
  std::lock_guard lock(engine_.state_->mutex);
  // Brings in the frames of steps that are due but that a rest has not run yet.
  engine_.catchUp(*engine_.state_);
  return engine_.state_->rendered;
}

}  // namespace zorb::audio
