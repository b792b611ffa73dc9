// Measures laying out long attributed strings with the FreeType measurer.
// Cost should grow linearly with the length: compare the 2,000 and 20,000
// character cases (about ten times apart).
#include <benchmark/benchmark.h>

#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::ui {
namespace {

// The benchmarks build their text before the timed loop, so that only measuring is timed. The long
// ones share this generator, which cycles through a fixed word list and gives the same text for
// the same length, one laying it out with FreeType and the other asking the reference metric for a
// bounding size.
AttributedString makeText(size_t characters) {
  static const char* kWords[] = {"assistant", "streams", "an", "answer", "with", "tables,",
                                 "code", "and", "citations", "while", "the", "user", "reads."};
  TextAttributes body;
  body.font = Font::preferred(TextStyle::body);
  TextAttributes bold = body;
  // The bold copy is taken before the paragraph style exists, so the style is set on both below.
  bold.font = body.font->bold();
  ParagraphStyle p;
  p.paragraphSpacing = 12;
  p.lineSpacing = 2;
  body.paragraphStyle = p;
  bold.paragraphStyle = p;
  AttributedString s;
  size_t i = 0;
  // The length is checked before a word goes in, so the text can overshoot: the longest word and
  // its separator are 10 characters, at most 9 too many.
  while (s.length() < characters) {
    // Every fortieth word ends a paragraph: at i = 39 the word is kWords[0], followed by a
    // newline.
    std::string word = std::string(kWords[i % 13]) + ((i % 40 == 39) ? "\n" : " ");
    // Words 0, 7, 14 and so on are bold, which keeps attribute changes as dense in long text as in
    // short.
    s.append(AttributedString(word, i % 7 == 0 ? bold : body));
    ++i;
  }
  return s;
}

void BM_LayoutLongText(benchmark::State& state) {
  // Static, so both lengths and repeated calls share one measurer and its creation is not timed.
  static auto measurer = FreeTypeTextMeasurer::create();
  if (!measurer.ok()) {
    state.SkipWithError("no fonts");
    return;
  }
  AttributedString text = makeText(static_cast<size_t>(state.range(0)));
  TextContainer c;
  c.size = {358, 0};
  for (auto _ : state) {
    TextLayout layout = (*measurer)->layout(text, c);
    benchmark::DoNotOptimize(layout.size);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LayoutLongText)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN);

void BM_BoundingSizeReferenceMetric(benchmark::State& state) {
  ReferenceTextMeasurer measurer;
  AttributedString text = makeText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(measurer.boundingSize(text, 358));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BoundingSizeReferenceMetric)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN);

// Many short labels: the fixed cost of one layout.
void BM_LayoutShortLabel(benchmark::State& state) {
  ReferenceTextMeasurer measurer;
  TextAttributes a;
  a.font = Font::preferred(TextStyle::body);
  AttributedString text("Regenerate", a);
  TextContainer c;
  c.size = {200, 0};
  for (auto _ : state) benchmark::DoNotOptimize(measurer.layout(text, c).size);
}
BENCHMARK(BM_LayoutShortLabel);

}  // namespace
}  // namespace zorb::ui
BENCHMARK_MAIN();
