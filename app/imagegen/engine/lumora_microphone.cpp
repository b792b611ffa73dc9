/*
 * Turns the microphone on and off and changes captured buffers into frames. The public calls
 * publish `isMicOn` at once and post the slow session and engine work, so a listener may see true
 * first and false later if that work fails. The engine is built on the first successful turn-on,
 * stopped but kept by `micOff`, and dropped by `tearDownAudioEngine`. Once it runs, its tap feeds
 * `capture`, which sends a frame through `convertAndEncode` and then publishes `level`. Queued
 * jobs and the tap hold a weak reference to `self_` and do nothing once it has expired.
 */
#include "app/imagegen/engine/lumora_microphone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zorb::imagegen {

using telemetry::LogLevel;

namespace {

std::string elapsedSince(runtime::Clock::TimePoint start, runtime::Clock::TimePoint now) {
  char text[32];
  std::snprintf(text, sizeof text, "[%.2fs]", std::chrono::duration<double>(now - start).count());
  return text;
}

}  // namespace

LumoraMicrophone::LumoraMicrophone(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)), self_(std::make_shared<LumoraMicrophone*>(this)) {}

LumoraMicrophone::~LumoraMicrophone() {
  // Reset first, so that jobs still queued on the loop find the weak reference expired instead of
  // calling into a destroyed object.
  self_.reset();
  if (engine_) engine_->stop();
}

void LumoraMicrophone::micOn() {
  loop_.assertCurrent();
  if (!granted()) {
    isMicOn.send(false);
    if (services_.presentPermissionSheet) services_.presentPermissionSheet();
    return;
  }
  // Sent before the posted job has touched the session or engine, so true means turning on was
  // requested, not that sound is being captured.
  isMicOn.send(true);
  std::weak_ptr<LumoraMicrophone*> weak = self_;
  loop_.post([weak] {
    if (auto self = weak.lock()) (*self)->turnOn();
  });
}

void LumoraMicrophone::micOffOnMain() {
  // Posted rather than sent directly, so listeners get the false in a later job, after the turn-on
  // work that failed has returned.
  std::weak_ptr<LumoraMicrophone*> weak = self_;
  loop_.post([weak] {
    if (auto self = weak.lock()) (*self)->isMicOn.send(false);
  });
}

void LumoraMicrophone::turnOn() {
  // Asked again because this runs in a later job than the check in `micOn`, and the permission is
  // read afresh at every use.
  if (!granted()) {
    services_.log.log("Microphone permission not granted, cannot start recording", LogLevel::warning);
    micOffOnMain();
    return;
  }
  const auto start = loop_.clock().now();
  if (services_.session) {
    auto set = services_.session->setCategory(
        "playAndRecord", "default",
        audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker |
            audio::AudioSession::kAllowBluetoothA2DP);
    if (!set) {
      services_.log.print("micOn - " + set.error().message());
      micOffOnMain();
      return;
    }
  }
  services_.log.print("micOn - set to playAndRecord in " + elapsedSince(start, loop_.clock().now()));
  // Three cases: no engine builds one, a stopped engine is started again with its tap still in
  // place, and a running one is left alone, so repeated turn-ons do not add a second tap.
  if (!engine_) {
    setupAudioEngine();
  } else if (!engine_->isRunning()) {
    if (auto restarted = engine_->start(); !restarted) {
      services_.log.print("Error restarting audio engine: " + restarted.error().message());
      micOffOnMain();
    }
  }
}

void LumoraMicrophone::setupAudioEngine() {
  // The new engine stays in this local until it runs and has its tap. An early return destroys it
  // and leaves `engine_` null, so the next turn-on builds from scratch.
  std::unique_ptr<audio::AudioEngine> engine = services_.makeEngine ? services_.makeEngine() : nullptr;
  if (!engine) {
    services_.log.log("Failed to prepare audio engine for speech recognition", LogLevel::warning);
    micOffOnMain();
    return;
  }
  if (!granted()) {
    if (services_.session) {
      (void)services_.session->setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
      (void)services_.session->setActive(true, audio::AudioSession::kNotifyOthersOnDeactivation);
    }
    return;
  }
  services_.log.log("ZorbSpeechRecognizer set AVAudioSession active", LogLevel::info);
  auto fail = [&] {
    engine->stop();
    engine_.reset();
    tearDownAudioEngine();
    services_.log.log("Failed to prepare audio engine for speech recognition", LogLevel::warning);
    // The hold-to-speak button must not show a microphone that is not there.
    micOffOnMain();
  };
  audio::AudioInputNode& input = engine->inputNode();
  const audio::AudioFormat format = input.outputFormat(0);
  if (format.sampleRate == 0) {
    services_.log.log("Incorrect inputFormat " + format.description(), LogLevel::error);
    fail();
    return;
  }
  // Voice processing is set up before the engine is prepared and started. Its failure is only
  // logged, and capture goes on without it.
  if (auto processing = input.setVoiceProcessingEnabled(true); processing) {
    input.setVoiceProcessingAGCEnabled(true);
    input.setVoiceProcessingInputMuted(false);
    input.setVoiceProcessingBypassed(false);
  } else {
    services_.log.log("Error setting up voice processing: " + processing.error().message(), LogLevel::error);
  }
  engine->prepare();
  if (auto started = engine->start(); !started) {
    fail();
    return;
  }
  if (!engine->isRunning()) {
    services_.log.log("Audio engine is not running", LogLevel::error);
    fail();
    return;
  }
  std::weak_ptr<LumoraMicrophone*> weak = self_;
  // The format is read again here because `format` was taken before voice processing was switched
  // on, which can change what the input delivers.
  input.installTap(0, kTapBufferSize, input.outputFormat(0), [weak](const audio::SharedPcmBuffer& buffer) {
    if (auto self = weak.lock(); self && buffer) (*self)->capture(*buffer);
  });
  engine_ = std::move(engine);
}

void LumoraMicrophone::micOff() {
  loop_.assertCurrent();
  isMicOn.send(false);
  std::weak_ptr<LumoraMicrophone*> weak = self_;
  loop_.post([weak] {
    auto self = weak.lock();
    if (!self) return;
    LumoraMicrophone& me = **self;
    const auto start = me.loop_.clock().now();
    // Paused: the tap stays and the next micOn starts the same engine.
    if (me.engine_ && me.engine_->isRunning()) {
      me.engine_->stop();
      me.currentAmplitude.send(0.0);
    }
    // The category goes back to playback after the engine has stopped, and even when there was no
    // engine to stop. The session is not deactivated here; `tearDownAudioEngine` does that.
    if (!me.services_.session) return;
    auto set = me.services_.session->setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
    if (set) {
      me.services_.log.print("micOff - set to playback in " + elapsedSince(start, me.loop_.clock().now()));
    } else {
      me.services_.log.print("micOff - " + set.error().message());
    }
  });
}

void LumoraMicrophone::stopAudioEngine() {
  loop_.assertCurrent();
  if (!engine_) return;
  std::weak_ptr<LumoraMicrophone*> weak = self_;
  loop_.post([weak] {
    if (auto self = weak.lock()) (*self)->tearDownAudioEngine();
  });
}

// The engine is stopped and released before the session is deactivated, so no input is running on
// it at that point. With no engine, the session is still deactivated.
void LumoraMicrophone::tearDownAudioEngine() {
  if (engine_) engine_->stop();
  engine_.reset();
  if (services_.session) {
    (void)services_.session->setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
  }
}

void LumoraMicrophone::capture(const audio::PcmBuffer& buffer) {
  auto send = [this](std::string bytes) {
    if (services_.sendFrame) services_.sendFrame(std::move(bytes));
  };
  // The counter climbs from 0 to 3 while the modal is up, after which buffers are dropped. The
  // first ordinary buffer sets it back to 0, so the next modal gets its silent frames again.
  if (isPresentingModal.load()) {
    if (silentFramesSent.load() < kSilentFramesWhileModal) {
      silentFramesSent.fetch_add(1);
      send(std::string(kSilentFrameBytes, '\0'));
    }
    return;
  }
  if (auto frame = convertAndEncode(buffer)) send(std::move(*frame));
  if (buffer.hasFloatData()) currentAmplitude.send(level(buffer));
  silentFramesSent.store(0);
}

std::optional<std::string> LumoraMicrophone::convertAndEncode(const audio::PcmBuffer& buffer) {
  if (!buffer.hasFloatData()) return std::nullopt;
  const audio::AudioFormat& from = buffer.format();
  // At the target rate no converter is used, and `encode` reads only channel 0, so the other
  // channels of such a buffer are ignored.
  if (from.sampleRate == targetSampleRate) return encode(buffer, targetFormat);
  if (!from.isValid()) return std::nullopt;
  // The lookup leaves a null entry for a rate not seen before, and a failed `make` keeps it null,
  // so the next buffer tries again. A format that differs at the same rate replaces the converter.
  auto& converter = converters_[from.sampleRate];
  if (!converter || converter->inputFormat() != from) {
    auto made = audio::AudioConverter::make(from, audio::AudioFormat{targetSampleRate, 1});
    if (!made) return std::nullopt;
    converter = std::move(*made);
  }
  // Upper bound for the converted length: 4800 frames at 48000 Hz give 24000 * 4800 / 48000 =
  // 2400. Anything the converter returns beyond that is cut off below.
  const auto capacity =
      static_cast<std::uint32_t>(targetSampleRate * buffer.frameLength() / from.sampleRate);
  auto converted = converter->process(buffer);
  if (!converted || !*converted) return std::nullopt;
  if ((*converted)->frameLength() > capacity) (*converted)->setFrameLength(capacity);
  return encode(**converted, targetFormat);
}

std::string LumoraMicrophone::encode(const audio::PcmBuffer& buffer, AudioSampleFormat format) {
  if (!buffer.hasFloatData()) return {};
  const auto samples = buffer.samples(0);
  std::string bytes;
  if (format == AudioSampleFormat::float32) {
    bytes.resize(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  }
  bytes.resize(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // For example, 0.5 becomes 16383 (0x3FFF), stored as the bytes FF 3F, and -2.0 is held at -1.0
    // and becomes -32766 (0x8002), stored as 02 80.
    const float s = samples[i];
    // 32766 is full scale; values are truncated toward zero.
    const auto value = s >= 1.0f ? std::int16_t{32766} : static_cast<std::int16_t>(std::max(s, -1.0f) * 32766.0f);
    const auto u = static_cast<std::uint16_t>(value);
    bytes[2 * i] = static_cast<char>(u & 0xff);
    bytes[2 * i + 1] = static_cast<char>(u >> 8);
  }
  return bytes;
}

double LumoraMicrophone::level(const audio::PcmBuffer& buffer) {
  // An empty buffer returns 0 here, which also keeps the division by the frame length from being
  // by zero.
  if (!buffer.hasFloatData() || buffer.frameLength() == 0) return 0;
  double sum = 0;
  for (float s : buffer.samples(0)) sum += double(s) * s;
  // An RMS of 0.1 gives 0.5, and an RMS of 0.2 or more already gives the full 1.0.
  return std::clamp(std::sqrt(sum / buffer.frameLength()) * 5.0, 0.0, 1.0);
}

}  // namespace zorb::imagegen
