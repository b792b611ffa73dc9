// Costs of the markdown views' engine bridges: a 50-line code block
// highlighted through the highlighter's queue (HTML mapped to theme colours,
// answer delivered on the main loop) beside the bare engine call; a warm
// formula through the formula view beside the bare cache lookup; and the
// start-up of an engine loading both bundles.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/latex_renderer.h"
#include "app/markdown/latex_svg_view.h"
#include "platform/javascript/js_context.h"
#include "platform/runtime/clock.h"

namespace zorb::markdown {
namespace {

std::string fiftyLinesOfSwift() {
  std::string code;
  for (int i = 0; i < 10; ++i) {
    code += "struct Item" + std::to_string(i) + ": Codable {\n";
    code += "  let id: Int = " + std::to_string(i * 7) + "\n";
    code += "  var title: String = \"item \\(id)\" // a label\n";
    code += "  func describe() -> String { return title.uppercased() }\n";
    code += "}\n";
  }
  return code;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Serves the loop until `done` (the answer comes from another thread).
template <class Predicate>
void serve(runtime::MainLoop& loop, Predicate done) {
  while (!done()) {
    loop.runUntilIdle();
    std::this_thread::yield();
  }
}

void BM_HighlightThroughBridge(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  if (!highlighter) return state.SkipWithError("highlighter did not start");
  highlighter->setTheme("color-brewer");
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) {
    bool done = false;
    highlighter->highlight(code, "swift", true, [&](std::optional<ui::AttributedString> result) {
      benchmark::DoNotOptimize(result);
      done = true;
    });
    serve(loop, [&] { return done; });
  }
}
BENCHMARK(BM_HighlightThroughBridge)->Unit(benchmark::kMillisecond);

void BM_HighlightInEngineDirectly(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  if (!highlighter) return state.SkipWithError("highlighter did not start");
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) {
    auto html = highlighter->callEngine(code, "swift");
    benchmark::DoNotOptimize(html);
  }
}
BENCHMARK(BM_HighlightInEngineDirectly)->Unit(benchmark::kMillisecond);

// The bridge's own work without the queue hop: engine call plus HTML mapping.
void BM_HighlightNowOnCallingThread(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  if (!highlighter) return state.SkipWithError("highlighter did not start");
  highlighter->setTheme("color-brewer");
  serve(loop, [&] {
    bool ready = false;
    highlighter->highlight("x", "swift", true, [&](auto) { ready = true; });
    serve(loop, [&] { return ready; });
    return true;
  });
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) benchmark::DoNotOptimize(highlighter->highlightNow(code, "swift"));
}
BENCHMARK(BM_HighlightNowOnCallingThread)->Unit(benchmark::kMillisecond);

constexpr const char* kFormula = "\\int_0^1 \\frac{x^2}{\\sqrt{1 + x^3}}\\,dx";

void BM_WarmFormulaThroughView(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(1, loop);
  LaTeXRenderer renderer;
  FormulaTypesetter typesetter{.displayImage = [&](const std::string& tex) { return renderer.uiImage(tex, 0.1); }};
  if (!renderer.uiImage(kFormula, 0.1).ok()) return state.SkipWithError("typesetter did not start");
  for (auto _ : state) {
    LaTeXSVGView view(loop, pool, typesetter, {kFormula, true}, 30);
    view.onAppear();
    serve(loop, [&] { return view.image().has_value(); });
  }
}
BENCHMARK(BM_WarmFormulaThroughView)->Unit(benchmark::kMicrosecond);

void BM_WarmFormulaInTypesetterDirectly(benchmark::State& state) {
  LaTeXRenderer renderer;
  if (!renderer.uiImage(kFormula, 0.1).ok()) return state.SkipWithError("typesetter did not start");
  for (auto _ : state) benchmark::DoNotOptimize(renderer.uiImage(kFormula, 0.1));
}
BENCHMARK(BM_WarmFormulaInTypesetterDirectly)->Unit(benchmark::kMicrosecond);

// A cold formula (typeset, parsed and drawn), for scale.
void BM_ColdFormulaInTypesetter(benchmark::State& state) {
  LaTeXRenderer renderer;
  int n = 0;
  for (auto _ : state) {
    auto image = renderer.uiImage(std::string(kFormula) + " + " + std::to_string(n++), 0.1);
    if (!image.ok()) return state.SkipWithError("typesetting failed");
  }
}
BENCHMARK(BM_ColdFormulaInTypesetter)->Unit(benchmark::kMillisecond);

void BM_EngineStartWithBothBundles(benchmark::State& state) {
  std::string highlight = readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/highlight.js");
  std::string mathjax = readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/mathjax.js");
  for (auto _ : state) {
    auto context = javascript::JsContext::create();
    if (!context->evaluate(highlight, "highlight.js").ok() || !context->evaluate(mathjax, "mathjax.js").ok()) {
      return state.SkipWithError("a bundle failed to load");
    }
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK(BM_EngineStartWithBothBundles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zorb::markdown

BENCHMARK_MAIN();
