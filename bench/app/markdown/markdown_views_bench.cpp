// Costs of the markdown views' engine bridge, each beside the same call made
// straight on the engine's C interface in the same run:
//  - a 50-line code block: the engine call alone (string in, HTML string
//    out), the bridge's call (arguments and result crossing as JSON), the
//    bridge's call with the theme colours applied (what a code block gets),
//    and the same through the highlighter's queue and the main loop;
//  - a warm formula (engine started, the formula typeset before): the
//    engine call alone, the bridge's call, and a formula view answered from
//    the typesetter's image cache;
//  - start-up of one engine with both bundles (and the typesetter made).
#include <benchmark/benchmark.h>

#include <JavaScriptCore/JavaScript.h>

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

// A bare engine context: a bundle evaluated, functions called with values
// made directly, strings read back; no JSON, no locks, no time limit.
class RawEngine {
 public:
  explicit RawEngine(const std::string& bundle) : context_(JSGlobalContextCreate(nullptr)) {
    JSStringRef source = JSStringCreateWithUTF8CString(bundle.c_str());
    JSValueRef exception = nullptr;
    JSEvaluateScript(context_, source, nullptr, nullptr, 1, &exception);
    JSStringRelease(source);
    ok_ = exception == nullptr;
  }
  ~RawEngine() { JSGlobalContextRelease(context_); }
  bool ok() const { return ok_; }

  JSValueRef string(const std::string& text) {
    JSStringRef s = JSStringCreateWithUTF8CString(text.c_str());
    JSValueRef value = JSValueMakeString(context_, s);
    JSStringRelease(s);
    return value;
  }
  JSValueRef json(const std::string& text) {
    JSStringRef s = JSStringCreateWithUTF8CString(text.c_str());
    JSValueRef value = JSValueMakeFromJSONString(context_, s);
    JSStringRelease(s);
    JSValueProtect(context_, value);
    return value;
  }
  // owner.name(arguments...); null on an exception.
  JSValueRef call(const char* owner, const char* name, std::initializer_list<JSValueRef> arguments) {
    JSObjectRef object = property(JSContextGetGlobalObject(context_), owner);
    JSObjectRef function = property(object, name);
    if (!object || !function) return nullptr;
    std::vector<JSValueRef> values(arguments);
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(context_, function, object, values.size(), values.data(), &exception);
    return exception ? nullptr : result;
  }
  std::string text(JSValueRef value, const char* field = nullptr) {
    if (!value) return {};
    if (field) {
      JSStringRef name = JSStringCreateWithUTF8CString(field);
      value = JSObjectGetProperty(context_, JSValueToObject(context_, value, nullptr), name, nullptr);
      JSStringRelease(name);
    }
    JSStringRef s = JSValueToStringCopy(context_, value, nullptr);
    std::string out(JSStringGetMaximumUTF8CStringSize(s), '\0');
    out.resize(JSStringGetUTF8CString(s, out.data(), out.size()) - 1);
    JSStringRelease(s);
    return out;
  }

 private:
  JSObjectRef property(JSObjectRef object, const char* name) {
    if (!object) return nullptr;
    JSStringRef s = JSStringCreateWithUTF8CString(name);
    JSValueRef value = JSObjectGetProperty(context_, object, s, nullptr);
    JSStringRelease(s);
    return JSValueIsObject(context_, value) ? JSValueToObject(context_, value, nullptr) : nullptr;
  }

  JSGlobalContextRef context_;
  bool ok_ = false;
};

// --- Highlighting a 50-line block --------------------------------------------

void BM_HighlightInEngineDirectly(benchmark::State& state) {
  RawEngine engine(readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/highlight.js"));
  if (!engine.ok()) return state.SkipWithError("bundle did not load");
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) {
    std::string html = engine.text(engine.call("zorbHighlight", "highlight", {engine.string(code), engine.string("swift")}), "html");
    if (html.empty()) return state.SkipWithError("no HTML");
    benchmark::DoNotOptimize(html);
  }
}
BENCHMARK(BM_HighlightInEngineDirectly)->Unit(benchmark::kMillisecond);

// The bridge's transport alone: JSON arguments, JSON result.
void BM_HighlightThroughBridgeCall(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  if (!highlighter) return state.SkipWithError("highlighter did not start");
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) benchmark::DoNotOptimize(highlighter->callEngine(code, "swift"));
}
BENCHMARK(BM_HighlightThroughBridgeCall)->Unit(benchmark::kMillisecond);

// What a code block receives: the bridge's call and the theme's colours.
void BM_HighlightThroughBridgeWithColours(benchmark::State& state) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  if (!highlighter) return state.SkipWithError("highlighter did not start");
  highlighter->setTheme("color-brewer");
  bool ready = false;
  highlighter->highlight("x", "swift", true, [&](auto) { ready = true; });
  serve(loop, [&] { return ready; });
  std::string code = fiftyLinesOfSwift();
  for (auto _ : state) benchmark::DoNotOptimize(highlighter->highlightNow(code, "swift"));
}
BENCHMARK(BM_HighlightThroughBridgeWithColours)->Unit(benchmark::kMillisecond);

// The same, asked from the main loop and answered on it.
void BM_HighlightThroughQueue(benchmark::State& state) {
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
BENCHMARK(BM_HighlightThroughQueue)->Unit(benchmark::kMillisecond);

// --- A warm formula ----------------------------------------------------------

constexpr const char* kFormula = "\\int_0^1 \\frac{x^2}{\\sqrt{1 + x^3}}\\,dx";

void BM_WarmFormulaInEngineDirectly(benchmark::State& state) {
  RawEngine engine(readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/mathjax.js"));
  if (!engine.ok()) return state.SkipWithError("bundle did not load");
  auto options = LaTeXRenderer::engineOptions();
  if (!engine.call("zorbMath", "start", {engine.json(options.tex), engine.json(options.svg)})) {
    return state.SkipWithError("typesetter did not start");
  }
  JSValueRef convert = engine.json(options.convert);
  JSValueRef document = engine.json(options.document);
  JSValueRef formula = engine.string(kFormula);
  if (engine.text(engine.call("zorbMath", "typeset", {formula, convert, document})).empty()) {
    return state.SkipWithError("no markup");
  }
  for (auto _ : state) {
    std::string markup = engine.text(engine.call("zorbMath", "typeset", {engine.string(kFormula), convert, document}));
    benchmark::DoNotOptimize(markup);
  }
}
BENCHMARK(BM_WarmFormulaInEngineDirectly)->Unit(benchmark::kMillisecond);

void BM_WarmFormulaThroughBridge(benchmark::State& state) {
  LaTeXRenderer renderer;
  if (!renderer.typeset(kFormula).ok()) return state.SkipWithError("typesetter did not start");
  for (auto _ : state) benchmark::DoNotOptimize(renderer.typeset(kFormula));
}
BENCHMARK(BM_WarmFormulaThroughBridge)->Unit(benchmark::kMillisecond);

// The app's warm path: a formula view whose image the cache already holds,
// rendered on a pool thread and answered on the main loop.
void BM_WarmFormulaThroughViewFromCache(benchmark::State& state) {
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
BENCHMARK(BM_WarmFormulaThroughViewFromCache)->Unit(benchmark::kMicrosecond);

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

// --- Start-up ----------------------------------------------------------------

void BM_EngineStartWithBothBundles(benchmark::State& state) {
  std::string highlight = readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/highlight.js");
  std::string mathjax = readFile(std::string(ZORB_JS_BUNDLE_DIR) + "/mathjax.js");
  auto options = LaTeXRenderer::engineOptions();
  nlohmann::json start = {nlohmann::json::parse(options.tex), nlohmann::json::parse(options.svg)};
  for (auto _ : state) {
    auto context = javascript::JsContext::create();
    if (!context->evaluate(highlight, "highlight.js").ok() || !context->evaluate(mathjax, "mathjax.js").ok()) {
      return state.SkipWithError("a bundle failed to load");
    }
    if (!context->call("zorbMath.start", start).ok()) return state.SkipWithError("typesetter did not start");
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK(BM_EngineStartWithBothBundles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zorb::markdown


BENCHMARK_MAIN();
