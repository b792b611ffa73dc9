// Decoding a recorded voice reply: the frames a reply arrives in (transcript
// increments between 200-millisecond chunks of 16-bit 24 kHz speech, then the
// done events and follow-ups), decoded as the websocket client does, with the
// audio bytes taken out as the voice session does.
//
// Goal: at most 0.01 CPU seconds per second of reply audio
// ("cpu_s_per_audio_s"), and ten times the frames cost at most eleven times
// as much (compare the two sizes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/voice/realtime/realtime_event.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"

namespace {

using zorb::foundation::Json;

constexpr int kRate = 24000;
constexpr int kChunkSamples = kRate / 5;

// The frames of a reply with `seconds` of speech, as the server sends them.
std::vector<std::string> recordedReply(int seconds) {
  std::vector<std::string> frames;
  auto frame = [&](Json j) {
    j["timestamp"] = 1735689600000;
    frames.push_back(j.dump());
  };
  frame({{"type", "response.created"}, {"response", {{"id", "resp_1"}, {"object", "realtime.response"}, {"status", "in_progress"}}}});
  const int chunks = seconds * 5;
  double phase = 0;
  for (int c = 0; c < chunks; ++c) {
    // About two and a half words a second.
    if (c % 2 == 0) {
      frame({{"type", "response.audio_transcript.delta"}, {"response_id", "resp_1"}, {"delta", "word "},
             {"start_time", c * 0.2}});
    }
    std::string pcm(kChunkSamples * 2, '\0');
    for (int i = 0; i < kChunkSamples; ++i) {
      const auto sample = static_cast<std::int16_t>(8000 * std::sin(phase));
      phase += 2 * std::numbers::pi * 220 / kRate;
      pcm[2 * i] = static_cast<char>(sample & 0xff);
      pcm[2 * i + 1] = static_cast<char>((sample >> 8) & 0xff);
    }
    frame({{"type", "response.audio.delta"}, {"response_id", "resp_1"}, {"rid", "resp_1-" + std::to_string(c)},
           {"delta", zorb::foundation::base64Encode(pcm)}});
  }
  frame({{"type", "response.audio_transcript.done"}, {"response_id", "resp_1"}, {"transcript", "words"}});
  frame({{"type", "response.audio.done"}, {"response_id", "resp_1"}});
  frame({{"type", "response.zorb.output"}, {"response_id", "resp_1"},
         {"follow_ups", Json::array({{{"label", "Tell me more"}, {"properties", {{"followUpType", "voice"}}}}})}});
  frame({{"type", "response.done"}, {"response", {{"id", "resp_1"}, {"object", "realtime.response"}, {"status", "completed"}}}});
  return frames;
}

void BM_DecodeRecordedReply(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const std::vector<std::string> frames = recordedReply(seconds);
  std::size_t audioBytes = 0;
  for (auto _ : state) {
    audioBytes = 0;
    for (const std::string& f : frames) {
      auto event = zorb::voice::decodeRealtimeEvent(f);
      if (!event) state.SkipWithError("a frame did not decode");
      if (event && event->delta) {
        if (const auto* bytes = event->delta->dataValue()) audioBytes += bytes->size();
      }
      benchmark::DoNotOptimize(event);
    }
  }
  if (audioBytes != static_cast<std::size_t>(seconds) * kRate * 2) state.SkipWithError("audio went missing");
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["cpu_s_per_audio_s"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeRecordedReply)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
