// The markdown pipeline's costs: a 30 KB reply through the whole pipeline
// (preprocess, parse, render, merge, flatten) beside cmark-gfm's parse of the
// same text alone, and one streamed update early and late in a reply of
// about 20,000 tokens (the cost of re-rendering the prefix the stream has
// reached; compare the two to see how an update grows with the reply).
#include <benchmark/benchmark.h>

#include "app/markdown/components/content_loader.h"
#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

// One section of a typical reply: prose with inline styling, a list, a
// table, code, inline and display mathematics and citations.
constexpr std::string_view kSection = R"(## Section heading

Some **bold** text, some *italic* text, a [link](https://example.com/page) and `inline code`,
with a legacy citation [x3] and inline mathematics $a^2 + b^2 = c^2$ in the middle of a sentence
that goes on for a while so that paragraphs have a realistic length for a model reply.

1. First item with some words
2. Second item with `code`
   - nested bullet one
   - nested bullet two

| Name | Value | Notes |
|------|------:|-------|
| alpha | 1 | first |
| beta | 2 | second |

```python
def f(x):
    return x * 2
```

$$
\int_0^1 x^2 \, dx = \frac{1}{3}
$$

)";

std::string replyOfSize(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kSection;
  return text;
}

RendererServices services() {
  RendererServices s;
  s.gate = [](std::string_view) { return true; };
  // Formulas come from the typesetter's cache in a streamed reply; a cached
  // image stands in for it here so the measure is the pipeline's own work.
  static const Result<SVG> svg = SVG::parse(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1ex\" "
      "height=\"1ex\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10\"/></defs><use xlink:href=\"#g\"/></svg>",
      72, 0.08);
  s.typesetter.inlineSVG = [](const std::string&, double) { return svg; };
  s.typesetter.displayImage = [](const std::string&) -> Result<ui::Image> { return ui::Image::named("f", {4, 4}); };
  return s;
}

void BM_CmarkParseOnly30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(markup::parseDocument(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CmarkParseOnly30KB)->Unit(benchmark::kMillisecond);

void BM_PreprocessOnly30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  const FeatureGate gate = [](std::string_view) { return true; };
  for (auto _ : state) benchmark::DoNotOptimize(ContentLoader::prepareText(text, false, gate));
}
BENCHMARK(BM_PreprocessOnly30KB)->Unit(benchmark::kMillisecond);

void BM_WholePipeline30KB(benchmark::State& state) {
  const std::string text = replyOfSize(30 * 1024);
  const RendererServices s = services();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContentLoader::render(text, false, RendererConfiguration::shared(), false, s));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WholePipeline30KB)->Unit(benchmark::kMillisecond);

// About four bytes a token: 20,000 tokens is some 80 KB. Argument: the
// token the stream has reached.
void BM_StreamedUpdateAtToken(benchmark::State& state) {
  static const std::string reply = replyOfSize(80 * 1024);
  const std::string prefix = reply.substr(0, static_cast<std::size_t>(state.range(0)) * 4);
  const RendererServices s = services();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContentLoader::render(prefix, false, RendererConfiguration::shared(), false, s));
  }
}
BENCHMARK(BM_StreamedUpdateAtToken)->Arg(1000)->Arg(19000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::markdown
BENCHMARK_MAIN();
