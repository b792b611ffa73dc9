// The microphone path of a voice session: 48 kHz capture through voice
// processing (echo canceller with the loudspeaker as reference, noise
// suppression, gain control), resampling to 24 kHz, 16-bit samples, base64
// and the "input_audio_buffer.append" event's JSON, on the virtual devices
// while a reply plays.
//
// Goal: at most 0.05 CPU seconds per second of captured audio
// ("cpu_s_per_audio_s").
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/voice/audio/zorb_speech_streamer.h"
#include "app/voice/realtime/realtime_event.h"
#include "platform/foundation/base64.h"

namespace {

using namespace std::chrono_literals;

void BM_CapturePath(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  zorb::runtime::VirtualClock clock;
  zorb::runtime::MainLoop loop(clock);
  zorb::audio::VirtualAudioDevices devices;
  devices.capture.kind = zorb::audio::CaptureSource::Kind::tone;
  devices.capture.loop = true;
  devices.echo = zorb::audio::EchoPath{30ms, 0.4f};
  zorb::audio::AudioEngine engine(loop, devices);
  zorb::voice::ZorbSpeechStreamer streamer(loop, engine, {[](std::string_view, zorb::telemetry::LogLevel) {}});
  std::size_t frames = 0;
  const bool installed = streamer.installInputTap(
      [&](const std::string& bytes) {
        auto event = zorb::voice::RealtimeEvent::create(zorb::voice::RealtimeEvent::EventType::input_audio_buffer_append, clock);
        event.audio = zorb::foundation::base64Encode(bytes);
        auto frame = zorb::voice::encodeRealtimeEvent(event);
        benchmark::DoNotOptimize(frame);
        ++frames;
      },
      nullptr).ok();
  if (!installed || !engine.start().ok()) state.SkipWithError("capture did not start");
  // A reply plays through the loudspeaker the whole time.
  std::vector<float> reply(48000);
  for (std::size_t i = 0; i < reply.size(); ++i) {
    reply[i] = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 180 * i / 48000.0));
  }
  auto buffer = zorb::audio::PcmBuffer::mono(48000, reply);
  for (auto _ : state) {
    for (int s = 0; s < seconds; ++s) engine.outputNode().schedule(buffer);
    loop.advance(std::chrono::seconds(seconds));
  }
  if (frames == 0) state.SkipWithError("nothing was captured");
  state.counters["cpu_s_per_audio_s"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CapturePath)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
