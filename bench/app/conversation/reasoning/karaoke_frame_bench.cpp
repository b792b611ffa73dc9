// Client CPU of one karaoke frame (the fades of the newly spoken words and
// the newly arrived transcript) with a ten times longer transcript against
// the usual one. Reported as "frame_ratio" of the long to the usual
// transcript (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/conversation/reasoning/karaoke_ui_text_view.h"

namespace zorb::conversation {
namespace {

using Steady = std::chrono::steady_clock;

std::string transcript(int sentences) {
  std::string text;
  for (int i = 0; i < sentences; ++i) text += "The loom read its pattern from a chain of punched cards, row by row. ";
  return text;
}

// Seconds per frame while a word is spoken and a sentence arrives.
double measure(int sentences) {
  KaraokeUITextView view;
  view.setFrame({0, 0, 360, 4000});
  std::string text = transcript(sentences);
  std::size_t spoken = text.size() / 2;
  view.setText(spoken, text);
  const int frames = 60;
  const auto start = Steady::now();
  for (int f = 0; f < frames; ++f) {
    if (f % 6 == 0) {
      spoken += 6;
      text += "More words. ";
      view.appendText(spoken, text);
    }
    view.step(f / 60.0);
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / frames;
}

void BM_KaraokeFrame(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = measure(20);
    large = measure(200);
  }
  state.counters["frame_20_sentences_us"] = usual * 1e6;
  state.counters["frame_200_sentences_us"] = large * 1e6;
  state.counters["frame_ratio"] = large / usual;
}
BENCHMARK(BM_KaraokeFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation

BENCHMARK_MAIN();
