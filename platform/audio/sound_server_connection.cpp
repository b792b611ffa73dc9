/*
 * Plays and records float audio through a PulseAudio server, using libpulse's threaded main loop.
 * `open` connects and opens the playback stream; `openRecording` adds the record stream later. The
 * library's callbacks run on the loop's thread and only note a result and signal, while the
 * calling thread waits under the loop's lock. Reads, writes and size queries take that lock and
 * run `check` first, and once a failure is recorded they move no more audio.
 */
#include "platform/audio/sound_server_connection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <functional>

namespace zorb::audio {
namespace {

constexpr const char* kServerDomain = "audio.soundServer";

std::string deviceName(const std::string& name, const char* fallback) { return name.empty() ? fallback : name; }

}  // namespace

// Owns the libpulse objects. Pointers stay null until their object exists, so the destructor can
// clean up after a `connect` that stopped half way.
struct SoundServerConnection::Pulse {
  SoundServerDevices settings;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* playback = nullptr;
  pa_stream* record = nullptr;
  bool timedOut = false;
  // Set once by `check` and never cleared, so later calls keep reporting the first cause.
  std::optional<Error> failure;

  // Every state change and reply wakes the caller waiting under the lock.
  static void wake(void* userdata) { pa_threaded_mainloop_signal(static_cast<Pulse*>(userdata)->loop, 0); }
  static void contextChanged(pa_context*, void* userdata) { wake(userdata); }
  static void streamChanged(pa_stream*, void* userdata) { wake(userdata); }
  static void timerFired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    static_cast<Pulse*>(userdata)->timedOut = true;
    wake(userdata);
  }

  ~Pulse() {
    if (loop == nullptr) return;
    pa_threaded_mainloop_lock(loop);
    for (pa_stream* stream : {playback, record}) {
      if (stream == nullptr) continue;
      // Removes the callback first, so that disconnecting does not call back into an object being
      // destroyed.
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
    }
    if (context != nullptr) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
    }
    // The lock must be released before the stop, which waits for the loop's thread; that thread
    // needs the lock to finish.
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    // References are dropped once the thread has ended, and the loop goes last because the context
    // and streams were built on it.
    for (pa_stream* stream : {playback, record}) {
      if (stream != nullptr) pa_stream_unref(stream);
    }
    if (context != nullptr) pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
  }

  std::string lastError() const { return pa_strerror(pa_context_errno(context)); }

  // Waits, with the lock held, until `done` or the settings' timeout.
  bool waitFor(const std::function<bool()>& done) {
    // An earlier wait may have left this true, which would end the new one at once.
    timedOut = false;
    const pa_usec_t deadline =
        pa_rtclock_now() + static_cast<pa_usec_t>(std::chrono::microseconds(settings.timeout).count());
    // `pa_threaded_mainloop_wait` has no timeout of its own, so this timer supplies the signal
    // that ends it. The wait releases the lock while it sleeps, which lets the callbacks run.
    pa_time_event* timer = pa_context_rttime_new(context, deadline, &Pulse::timerFired, this);
    while (!done() && !timedOut) pa_threaded_mainloop_wait(loop);
    // Freed before returning, so it cannot fire into a later wait.
    pa_threaded_mainloop_get_api(loop)->time_free(timer);
    // Tested once more, so a reply that arrives together with the timeout still counts.
    return done();
  }

  // Waits for an operation's reply; false when it did not come in time.
  bool finish(pa_operation* operation) {
    // A null operation means the request could not be issued.
    if (operation == nullptr) return false;
    // A cancelled operation also counts as finished, so callers must check that a reply really
    // came.
    const bool done = waitFor([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // Keeps a late reply from writing to the caller's `Reply`, which lives on a stack frame about
    // to end.
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
  }

  Result<void> connect() {
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr) return Error(kServerDomain, "could not make the sound server's main loop");
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), settings.applicationName.c_str());
    if (context == nullptr) return Error(kServerDomain, "could not make a sound server context");
    // Set before connecting, so no state change goes unsignalled.
    pa_context_set_state_callback(context, &Pulse::contextChanged, this);
    // A null server name lets libpulse pick its configured default.
    const char* server = settings.server.empty() ? nullptr : settings.server.c_str();
    // The flag keeps libpulse from launching a server when none is running. The loop's thread has
    // not started yet, so no lock is needed here.
    if (pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return Error(kServerDomain, "the sound server is not reachable: " + lastError());
    }
    if (pa_threaded_mainloop_start(loop) < 0) return Error(kServerDomain, "could not start the sound server's thread");
    pa_threaded_mainloop_lock(loop);
    // Waits for either outcome, ready or failed, so a refused connection is reported without using
    // up the timeout.
    const bool settled = waitFor([&] {
      const pa_context_state_t state = pa_context_get_state(context);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    const pa_context_state_t state = pa_context_get_state(context);
    // The error text is read while the lock is still held.
    std::string reason = settled ? lastError() : "no answer in time";
    pa_threaded_mainloop_unlock(loop);
    if (state != PA_CONTEXT_READY) return Error(kServerDomain, "the sound server is not reachable: " + reason);
    return {};
  }

  // The device's sample spec; with the lock held.
  Result<pa_sample_spec> deviceSpec(bool sink, const std::string& name) {
    struct Reply {
      bool found = false;
      pa_sample_spec spec{};
      Pulse* self = nullptr;
    } reply;
    reply.self = this;
    // One answer for a sink's and a source's description.
    auto found = [](pa_context*, const auto* info, int, void* userdata) {
      auto* r = static_cast<Reply*>(userdata);
      // libpulse calls this with the description and then once more with null to end the list. For
      // an unknown name only the null call comes, and `found` stays false.
      if (info != nullptr) {
        r->found = true;
        r->spec = info->sample_spec;
      }
      wake(r->self);
    };
    pa_operation* operation = sink ? pa_context_get_sink_info_by_name(context, name.c_str(), found, &reply)
                                   : pa_context_get_source_info_by_name(context, name.c_str(), found, &reply);
    const char* kind = sink ? "output" : "input";
    if (!finish(operation)) return Error(kServerDomain, std::string("the sound server did not describe its ") + kind);
    if (!reply.found) return Error(kServerDomain, std::string("no sound ") + kind + " device \"" + name + "\"");
    return reply.spec;
  }

  // Opens a stream of float samples in the device's rate and channels; with
  // the lock held.
  Result<pa_stream*> openStream(bool playing, const std::string& name, AudioFormat& format) {
    auto spec = deviceSpec(playing, name);
    if (!spec) return spec.error();
    // Takes the device's rate and channel count and fixes only the sample type, native-endian
    // float.
    pa_sample_spec floats{PA_SAMPLE_FLOAT32NE, spec->rate, spec->channels};
    pa_stream* stream = pa_stream_new(context, playing ? "Playback" : "Recording", &floats, nullptr);
    if (stream == nullptr) return Error(kServerDomain, "the sound server refused a stream: " + lastError());
    pa_stream_set_state_callback(stream, &Pulse::streamChanged, this);
    const auto latency = static_cast<pa_usec_t>(std::chrono::microseconds(settings.latency).count());
    // The value -1 leaves a field to the server. Playback sets only its target fill, from the
    // latency: 20 ms of 48000 Hz stereo is 960 frames of 8 bytes, or 7680 bytes.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = playing ? static_cast<std::uint32_t>(pa_usec_to_bytes(latency, &floats)) : static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    // Recording asks for fragments of 10 ms: 3840 bytes for 48000 Hz stereo.
    attr.fragsize = playing ? static_cast<std::uint32_t>(-1) : static_cast<std::uint32_t>(pa_usec_to_bytes(10000, &floats));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    const int connected = playing ? pa_stream_connect_playback(stream, name.c_str(), &attr, flags, nullptr, nullptr)
                                  : pa_stream_connect_record(stream, name.c_str(), &attr, flags);
    // A connect call that fails at once skips the wait, as no state change would follow.
    const bool settled = connected >= 0 && waitFor([&] {
                           const pa_stream_state_t state = pa_stream_get_state(stream);
                           return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                         });
    if (!settled || pa_stream_get_state(stream) != PA_STREAM_READY) {
      // Read before the stream is torn down, because those calls can set the context's error
      // themselves.
      const std::string reason = settled || connected < 0 ? lastError() : "no answer in time";
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      // The caller gets no pointer on failure, so the stream is released here.
      pa_stream_unref(stream);
      return Error(kServerDomain, std::string("the sound server did not open the ") + (playing ? "output" : "input") +
                                      " \"" + name + "\": " + reason);
    }
    format = {static_cast<double>(spec->rate), spec->channels};
    return stream;
  }

  // Records why the connection broke, the first time it does; with the lock
  // held.
  void check() {
    if (failure) return;
    // The context is tested first: losing the server breaks its streams too, and would otherwise
    // be reported as a lost device.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
      failure = Error(kServerDomain, "the sound server went away: " + lastError());
      return;
    }
    for (pa_stream* stream : {playback, record}) {
      if (stream != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        failure = Error(kServerDomain, std::string("the sound ") + (stream == playback ? "output" : "input") +
                                           " device went away: " + lastError());
        return;
      }
    }
  }
};

SoundServerConnection::SoundServerConnection(std::unique_ptr<Pulse> pulse) : pulse_(std::move(pulse)) {}

SoundServerConnection::~SoundServerConnection() = default;

Result<std::unique_ptr<SoundServerConnection>> SoundServerConnection::open(const SoundServerDevices& settings) {
  auto pulse = std::make_unique<Pulse>();
  // Must come before `connect`, which reads the server name and the timeout from the settings.
  pulse->settings = settings;
  if (auto connected = pulse->connect(); !connected) return connected.error();
  AudioFormat format;
  pa_threaded_mainloop_lock(pulse->loop);
  auto stream = pulse->openStream(true, deviceName(settings.sink, "@DEFAULT_SINK@"), format);
  // From here the destructor of `Pulse` releases the stream.
  if (stream) pulse->playback = *stream;
  // Unlocked before the error return, where destroying `pulse` stops the loop's thread.
  pa_threaded_mainloop_unlock(pulse->loop);
  if (!stream) return stream.error();
  std::unique_ptr<SoundServerConnection> connection(new SoundServerConnection(std::move(pulse)));
  connection->playbackFormat_ = format;
  return connection;
}

Result<void> SoundServerConnection::openRecording() {
  // A second call keeps the stream that is already open.
  if (isRecording()) return {};
  Pulse& p = *pulse_;
  AudioFormat format;
  pa_threaded_mainloop_lock(p.loop);
  p.check();
  // On a broken connection this returns the recorded cause without trying to open a stream.
  Result<pa_stream*> stream = p.failure ? Result<pa_stream*>(*p.failure)
                                        : p.openStream(false, deviceName(p.settings.source, "@DEFAULT_SOURCE@"), format);
  if (stream) p.record = *stream;
  pa_threaded_mainloop_unlock(p.loop);
  if (!stream) return stream.error();
  recordFormat_ = format;
  return {};
}

std::size_t SoundServerConnection::writableFrames() {
  Pulse& p = *pulse_;
  pa_threaded_mainloop_lock(p.loop);
  p.check();
  std::size_t bytes = p.failure ? 0 : pa_stream_writable_size(p.playback);
  pa_threaded_mainloop_unlock(p.loop);
  // libpulse reports an error as the largest size, which would otherwise read as a huge amount of
  // room.
  if (bytes == static_cast<std::size_t>(-1)) bytes = 0;
  // Bytes become whole frames: 7680 bytes of stereo float are 960 frames.
  return bytes / (sizeof(float) * playbackFormat_.channelCount);
}

void SoundServerConnection::write(std::span<const float> interleaved) {
  if (interleaved.empty()) return;
  Pulse& p = *pulse_;
  pa_threaded_mainloop_lock(p.loop);
  p.check();
  if (!p.failure) {
    // With no free callback libpulse copies the samples, so the caller may reuse its memory after
    // the call. Offset 0 with relative seek appends to what was written before.
    pa_stream_write(p.playback, interleaved.data(), interleaved.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE);
  }
  pa_threaded_mainloop_unlock(p.loop);
}

// Appends to `interleaved` without clearing it, and takes whatever has arrived without waiting for
// more.
void SoundServerConnection::read(std::vector<float>& interleaved) {
  Pulse& p = *pulse_;
  if (p.record == nullptr) return;
  pa_threaded_mainloop_lock(p.loop);
  p.check();
  while (!p.failure && pa_stream_readable_size(p.record) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Zero bytes means the stream's buffer is empty, so there is no fragment to drop.
    if (pa_stream_peek(p.record, &data, &bytes) < 0 || bytes == 0) break;
    const std::size_t samples = bytes / sizeof(float);
    if (data == nullptr) {
      // Silence of the same length keeps later samples at their right time.
      interleaved.insert(interleaved.end(), samples, 0.0f);  // a hole: the server lost samples
    } else {
      const auto* floats = static_cast<const float*>(data);
      interleaved.insert(interleaved.end(), floats, floats + samples);
    }
    // Releases the fragment just peeked, holes included; without it the next peek would return the
    // same one.
    pa_stream_drop(p.record);
  }
  pa_threaded_mainloop_unlock(p.loop);
}

std::optional<Error> SoundServerConnection::failure() {
  Pulse& p = *pulse_;
  pa_threaded_mainloop_lock(p.loop);
  p.check();
  // Copied under the lock, so the caller's value does not depend on the connection afterwards.
  std::optional<Error> failure = p.failure;
  pa_threaded_mainloop_unlock(p.loop);
  return failure;
}

}  // namespace zorb::audio
