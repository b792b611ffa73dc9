/*
 * Fills in the virtual microphone and loudspeaker settings, either from a sound file or from
 * environment variables. `fromEnvironment` starts from the struct's defaults, overrides what is
 * set and hands a WAV path to `captureFile`, which decodes, resamples and mixes the file down
 * before the engine sees it.
 */
#include "platform/audio/virtual_audio_devices.h"

#include <cstdlib>

#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_file.h"

namespace zorb::audio {
namespace {

// An empty variable counts as unset, so `NAME=` keeps the default.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

Result<void> VirtualAudioDevices::captureFile(const std::string& path) {
  auto file = AudioFile::read(path);
  if (!file) return file.error();
  // An invalid capture format has no rate to convert to, so the file keeps its own; the format
  // itself stays invalid and still reproduces a device that is not ready.
  const AudioFormat mono{capture.format.isValid() ? capture.format.sampleRate : (*file)->format().sampleRate, 1};
  auto converter = AudioConverter::make((*file)->format(), mono);
  if (!converter) return converter.error();
  auto converted = (*converter)->process(**file);
  if (!converted) return converted.error();
  capture.kind = CaptureSource::Kind::samples;
  capture.samples = std::move(*converted);
  if (capture.format.isValid()) capture.format.sampleRate = mono.sampleRate;
  return {};
}

Result<VirtualAudioDevices> VirtualAudioDevices::fromEnvironment() {
  VirtualAudioDevices devices;
  // Read before the WAV, because `captureFile` resamples to this rate: at 16000, a 44100 Hz file
  // is stored at 16000.
  if (auto rate = environment("ZORB_AUDIO_CAPTURE_RATE")) devices.capture.format.sampleRate = std::atof(rate->c_str());
  if (auto tone = environment("ZORB_AUDIO_CAPTURE_TONE")) {
    devices.capture.kind = CaptureSource::Kind::tone;
    devices.capture.toneHz = std::atof(tone->c_str());
  }
  // Comes after the tone, so the file wins when both are set.
  if (auto wav = environment("ZORB_AUDIO_CAPTURE_WAV")) {
    if (auto loaded = devices.captureFile(*wav); !loaded) return loaded.error();
  }
  devices.playbackWavPath = environment("ZORB_AUDIO_PLAYBACK_WAV");
  if (auto echo = environment("ZORB_AUDIO_ECHO_MS")) {
    EchoPath path;
    path.delay = std::chrono::milliseconds(std::atoi(echo->c_str()));
    if (auto gain = environment("ZORB_AUDIO_ECHO_GAIN")) path.gain = static_cast<float>(std::atof(gain->c_str()));
    devices.echo = path;
  }
  return devices;
}

}  // namespace zorb::audio
