// SoundServerConnection: one connection to the desktop's sound server
// (PulseAudio, through libpulse's threaded main loop) with a playback stream
// to the sink and, once asked for, a record stream from the source.
//
// The streams take and give interleaved float samples in the devices' own
// rate and channel count (`playbackFormat`, `recordFormat`); the server
// converts only the sample type. The caller converts its formats to these.
//
// The caller pushes and pulls at its own pace: `writableFrames` is how much
// the server takes now (it keeps the settings' latency queued, so writing
// that much each step keeps the loudspeaker fed and no further ahead),
// `write` hands frames on, `read` takes what the microphone captured since
// the last call. libpulse's thread runs the connection and only wakes a
// waiting caller; it never calls into the caller.
//
// Errors: `open` and `openRecording` fail with a clear message when no server
// answers within the timeout, the sink or the source does not exist, or the
// server refuses a stream. Once the server goes away or a device is removed
// under a stream, `failure` says so and the other calls do nothing.
//
// Threading: used by one thread at a time; the connection's own thread is
// libpulse's. Destroying the connection closes the streams and joins it.
//
//   auto connection = SoundServerConnection::open(settings);
//   auto frames = (*connection)->writableFrames();
//   (*connection)->write(samples);   // frames * playbackFormat().channelCount
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/sound_server_devices.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class SoundServerConnection {
 public:
  static Result<std::unique_ptr<SoundServerConnection>> open(const SoundServerDevices& settings);
  ~SoundServerConnection();
  SoundServerConnection(const SoundServerConnection&) = delete;
  SoundServerConnection& operator=(const SoundServerConnection&) = delete;

  AudioFormat playbackFormat() const { return playbackFormat_; }
  // Invalid until `openRecording` has succeeded.
  AudioFormat recordFormat() const { return recordFormat_; }
  bool isRecording() const { return recordFormat_.isValid(); }

  // Opens the record stream from the source; a second call does nothing.
  Result<void> openRecording();

  // Frames the playback stream takes now; 0 once failed.
  std::size_t writableFrames();
  // Queues interleaved samples (a whole number of frames) for playback.
  void write(std::span<const float> interleaved);
  // Appends what was recorded since the last call, interleaved.
  void read(std::vector<float>& interleaved);

  // Why the connection stopped working, once it has.
  std::optional<Error> failure();

  struct Pulse;  // libpulse's objects

 private:
  explicit SoundServerConnection(std::unique_ptr<Pulse> pulse);

  std::unique_ptr<Pulse> pulse_;
  AudioFormat playbackFormat_;
  AudioFormat recordFormat_;
};

}  // namespace zorb::audio
