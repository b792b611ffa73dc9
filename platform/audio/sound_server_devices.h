// SoundServerDevices: the settings of the desktop's sound server (PulseAudio)
// as the audio engine's loudspeaker and microphone, in place of the virtual
// devices.
//
// Empty names pick the server's defaults (the server from the environment,
// the default sink and source). The engine keeps its own formats (mono float
// at its output and capture rates) and converts to and from the devices'.
// `latency` is how much audio the server holds ahead of the loudspeaker;
// `timeout` bounds every wait for the server (connecting, opening a stream).
//
// `onFailure` runs on the engine's device loop, once, when the server or a
// device goes away while the engine runs (the engine has stopped by then);
// failures to start come back from `AudioEngine::start` instead.
//
// Plain value; any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::audio {

struct SoundServerDevices {
  std::string server;  // "unix:/run/user/1000/pulse/native"; empty: the default
  std::string sink;
  std::string source;
  std::string applicationName = "Zorb";
  std::chrono::milliseconds latency{60};
  std::chrono::milliseconds timeout{5000};
  std::function<void(const Error& error)> onFailure;
};

}  // namespace zorb::audio
