// The artifact previews' costs, each as a ratio from one run:
//  - one change of a streaming artifact's text (a line more) through the
//    line model's `updateCode`, on an artifact of 200 lines beside one of
//    2,000: counter "update_ratio", expected at most 12 (the text is split
//    again on every change, so the cost follows its length);
//  - the SVG preview's page (the root rewrite and the page around it) for a
//    drawing of 500 elements beside one of 5,000: counter "svg_ratio",
//    expected at most 12.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/conversation/artifacts/artifact_code_animation_model.h"
#include "app/conversation/artifacts/svg_rewrite.h"

namespace zorb::conversation::artifacts {
namespace {

std::string code(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "    value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ")\n";
  return text;
}

std::string drawing(int elements) {
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)";
  for (int i = 0; i < elements; ++i) {
    svg += "<circle cx=\"" + std::to_string(i % 400) + "\" cy=\"" + std::to_string(i % 300) + "\" r=\"3\" fill=\"#3af\"/>";
  }
  return svg + "</svg>";
}

template <class F>
double secondsPer(int rounds, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_UpdateCodeRatio(benchmark::State& state) {
  const std::string shortText = code(200), longText = code(2000);
  double ratio = 0;
  for (auto _ : state) {
    auto measure = [](const std::string& base) {
      ui::ManualTimeline clock;
      auto model = ArtifactCodeAnimationViewModel::make(&clock);
      model->updateCode(base);
      return secondsPer(50, [&](int i) {
        model->updateCode(base + "extra " + std::to_string(i) + "\n");
        model->updateCode(base);
      });
    };
    ratio = measure(longText) / measure(shortText);
  }
  state.counters["update_ratio"] = ratio;
}
BENCHMARK(BM_UpdateCodeRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SvgPreviewRatio(benchmark::State& state) {
  const std::string small = drawing(500), large = drawing(5000);
  double ratio = 0;
  for (auto _ : state) {
    auto measure = [](const std::string& svg) {
      svgPreviewPage(svg);  // warm up
      return secondsPer(200, [&](int) { benchmark::DoNotOptimize(svgPreviewPage(svg)); });
    };
    ratio = measure(large) / measure(small);
  }
  state.counters["svg_ratio"] = ratio;
}
BENCHMARK(BM_SvgPreviewRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation::artifacts

BENCHMARK_MAIN();
