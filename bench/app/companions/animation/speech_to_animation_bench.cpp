// The companion's audio-to-animation path: reply audio in 100 ms chunks
// through resampling, batching, the inference and the hand-off into the
// engine plug-in, which plays it (its drawing is off: nothing asks for the
// view), all on virtual time.
//
// Goals: at most 0.1 CPU seconds per second of reply audio
// ("cpu_s_per_audio_s"); in a 4-minute speech, the last minute costs at most
// 1.2 times the first ("last_over_first_minute").
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <vector>

#include "app/companions/animation/animation_conversation_controller.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task_handle.h"

namespace {

using namespace std::chrono_literals;
using namespace zorb;
using namespace zorb::companions;

struct Pipeline {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  RenderingEngineManager manager{loop, {.pluginPath = ZORB_COMPANION_ENGINE_PATH}, {}, [](const std::string&) {}};
  AnimationModelsManager models;
  AnimationInferenceController inference{loop, models};
  AnimationConversationController controller{loop, loop, manager, inference, 1.0f};
  runtime::AsyncStream<AnimationConversationEvent> released = controller.conversationEventStream();

  bool ready() {
    auto load = runtime::spawn(loop, controller.loadModels(std::string(ZORB_COMPANION_RESOURCES) + "/models", "/none"));
    manager.bridge().start();
    manager.bridge().setRemoteAssetBundlesURL(std::string(ZORB_COMPANION_RESOURCES) + "/bundles");
    manager.loadCharacter(1, std::nullopt);
    loop.advance(1s);
    controller.startConversation();
    return manager.isUnityViewReady() && models.isLoaded();
  }

  // Speaks `seconds` of reply audio in 100 ms chunks at its own pace; the
  // CPU seconds of each minute.
  std::vector<double> speak(const std::string& id, int seconds) {
    std::vector<float> chunk(2400);
    std::vector<double> minutes;
    std::clock_t minuteStart = std::clock();
    for (int c = 0; c < seconds * 10; ++c) {
      for (std::size_t i = 0; i < chunk.size(); ++i) {
        const double t = (c * 2400.0 + i) / 24000.0;
        chunk[i] = std::fmod(t, 0.5) < 0.3 ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * t)) : 0.0f;
      }
      (void)controller.processAudioDelta(id, chunk, 24000, AnimationStyle::speech, AnimationModifier::none());
      loop.advance(100ms);
      if ((c + 1) % 600 == 0) {
        const std::clock_t now = std::clock();
        minutes.push_back(static_cast<double>(now - minuteStart) / CLOCKS_PER_SEC);
        minuteStart = now;
      }
    }
    controller.finishSpeech(id);
    loop.advance(3s);
    return minutes;
  }
};

void BM_SpeechToAnimation(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  Pipeline pipeline;
  if (!pipeline.ready()) state.SkipWithError("the engine or the models did not load");
  int speech = 0;
  for (auto _ : state) pipeline.speak("speech-" + std::to_string(speech++), seconds);
  state.counters["cpu_s_per_audio_s"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpeechToAnimation)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_LongSpeechStaysFlat(benchmark::State& state) {
  Pipeline pipeline;
  if (!pipeline.ready()) state.SkipWithError("the engine or the models did not load");
  double ratio = 0;
  int speech = 0;
  for (auto _ : state) {
    auto minutes = pipeline.speak("long-" + std::to_string(speech++), 240);
    ratio = minutes.size() == 4 && minutes.front() > 0 ? minutes.back() / minutes.front() : 0;
  }
  state.counters["last_over_first_minute"] = ratio;
}
BENCHMARK(BM_LongSpeechStaysFlat)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
