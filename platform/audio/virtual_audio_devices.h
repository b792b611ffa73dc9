// VirtualAudioDevices: the settings of the virtual microphone and loudspeaker
// the audio engine runs on when no sound card is configured.
//
// The microphone hears one source: silence, a sound file (read once, then
// silence, or looped), or a sine tone; its format may be set invalid (no rate
// or no channels) to reproduce a device that is not ready. Optionally it also
// hears the loudspeaker through an echo path (a delay and a gain). The
// loudspeaker writes every rendered buffer to a WAV file when a path is set,
// and keeps a level meter.
//
// `fromEnvironment` reads the settings the README lists:
//   ZORB_AUDIO_CAPTURE_WAV=path     the microphone plays this file once
//   ZORB_AUDIO_CAPTURE_TONE=hz      the microphone hears a tone (0.3 amplitude)
//   ZORB_AUDIO_CAPTURE_RATE=hz      the microphone's rate (48000; 0 = not ready)
//   ZORB_AUDIO_PLAYBACK_WAV=path    the loudspeaker's recording
//   ZORB_AUDIO_ECHO_MS=ms           echo path delay (off when unset)
//   ZORB_AUDIO_ECHO_GAIN=g          echo path gain (0.5)
//
// With `soundServer` set, the engine plays and records through the
// desktop's sound server instead (see SoundServerDevices): the capture
// source, the echo path and the step do not apply there, while the rates
// stay the engine's own and the playback WAV still records what it rendered.
//
// Plain value; any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/audio/pcm_buffer.h"
#include "platform/audio/sound_server_devices.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

struct CaptureSource {
  enum class Kind { silence, samples, tone };
  Kind kind = Kind::silence;
  AudioFormat format{48000, 1};
  SharedPcmBuffer samples;  // Kind::samples, mono at the capture rate
  bool loop = false;
  double toneHz = 440;
  float toneAmplitude = 0.3f;
};

struct EchoPath {
  std::chrono::milliseconds delay{40};
  float gain = 0.5f;
};

struct VirtualAudioDevices {
  CaptureSource capture;
  double outputSampleRate = 48000;
  std::optional<std::string> playbackWavPath;
  std::optional<EchoPath> echo;
  // How much audio each device step moves.
  std::chrono::milliseconds step{10};
  // The desktop's sound server in place of the virtual devices.
  std::optional<SoundServerDevices> soundServer;

  static Result<VirtualAudioDevices> fromEnvironment();
  // The microphone plays `path` (resampled to its rate, mixed to mono).
  Result<void> captureFile(const std::string& path);
};

}  // namespace zorb::audio
