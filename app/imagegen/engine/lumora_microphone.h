// LumoraMicrophone: the microphone for spoken prompts. While the input
// bar's hold-to-speak button is held it captures the microphone with voice
// processing, converts every tapped buffer to 24 kHz mono, encodes it
// (16-bit little-endian at full scale 32766, or the float samples as they
// are) and hands it on as one binary frame for the feed websocket, and
// publishes the input level for the speaking animation. While a modal
// screen covers the feed, three silent frames go out and then nothing.
//
// `micOn` asks for the microphone (the permission sheet without it), sets
// the session to play-and-record and builds the capture engine, or restarts
// the one `micOff` paused. Every failure of turning it on, a failed engine
// set-up too, sends false on `isMicOn`. `stopAudioEngine` and the engine's
// reload drop the engine and deactivate the session.
//
// Threading: `micOn`, `micOff` and `stopAudioEngine` are called on the main
// loop; their session and engine work runs in later jobs on that loop, in
// call order (the serial audio-session queue). The capture handler runs on
// the engine's device loop; `isPresentingModal` and `silentFramesSent` may
// be touched from any thread. Ownership: the engine object owns it; jobs
// and taps do nothing once it is gone.
//
//   LumoraMicrophone mic(loop, {.session = &session, .makeEngine = make, .sendFrame = send});
//   mic.micOn();
//   mic.micOff();
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/imagegen/engine/feed_log.h"
#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

enum class AudioSampleFormat { int16, float32 };

class LumoraMicrophone {
 public:
  static constexpr std::uint32_t kTapBufferSize = 8196;
  static constexpr std::size_t kSilentFrameBytes = 131072;
  static constexpr int kSilentFramesWhileModal = 3;

  struct Services {
    audio::AudioSession* session = nullptr;
    // The microphone permission, read at every use.
    std::function<bool()> micPermissionGranted;
    std::function<void()> presentPermissionSheet;
    // A new capture engine on the app's audio devices.
    std::function<std::unique_ptr<audio::AudioEngine>()> makeEngine;
    // One binary frame for the feed websocket (any thread).
    std::function<void(std::string bytes)> sendFrame;
    FeedLog log = FeedLog::app();
  };

  LumoraMicrophone(runtime::MainLoop& loop, Services services);
  ~LumoraMicrophone();
  LumoraMicrophone(const LumoraMicrophone&) = delete;
  LumoraMicrophone& operator=(const LumoraMicrophone&) = delete;

  void micOn();
  void micOff();
  void stopAudioEngine();
  // Stops and drops the engine and deactivates the session, at once.
  void tearDownAudioEngine();

  // The capture handler: one tapped buffer.
  void capture(const audio::PcmBuffer& buffer);
  // The frame of a buffer: converted to the target rate when it differs,
  // then encoded; none when it cannot be.
  std::optional<std::string> convertAndEncode(const audio::PcmBuffer& buffer);
  static std::string encode(const audio::PcmBuffer& buffer, AudioSampleFormat format);
  // The input level: five times the first channel's RMS, within 0 to 1.
  static double level(const audio::PcmBuffer& buffer);

  runtime::CurrentValueSubject<bool> isMicOn{false};
  runtime::CurrentValueSubject<double> currentAmplitude{0.0};
  std::atomic<int> silentFramesSent{0};
  std::atomic<bool> isPresentingModal{false};
  double targetSampleRate = 24000;
  AudioSampleFormat targetFormat = AudioSampleFormat::int16;

  audio::AudioEngine* audioEngine() const { return engine_.get(); }

 private:
  void turnOn();
  void setupAudioEngine();
  bool granted() const { return services_.micPermissionGranted && services_.micPermissionGranted(); }
  void micOffOnMain();

  runtime::MainLoop& loop_;
  Services services_;
  std::unique_ptr<audio::AudioEngine> engine_;
  // Converters by input rate, kept so the resampler runs across buffers.
  std::map<double, std::unique_ptr<audio::AudioConverter>> converters_;
  std::shared_ptr<LumoraMicrophone*> self_;
};

}  // namespace zorb::imagegen
