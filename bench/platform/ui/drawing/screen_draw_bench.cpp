// Laying out and drawing a screen of N labelled rows: each row a symbol
// icon and a label mixing Latin, Hebrew, Arabic, Devanagari and an emoji,
// drawn with real fonts into a phone-sized bitmap (rows past the bottom
// wrap to the top, so the bitmap stays one screen while the work grows with
// N). Goals: 10x the rows, at most 11x the time; drawing the same screen
// again (layouts kept, symbol masks and shaped text cached) at most 0.5x
// the first draw (layouts made, from cold caches: a new text measurer and
// no symbol mask).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/drawing/symbol_catalog.h"

namespace zorb::ui {
namespace {

constexpr double kWidth = 390, kHeight = 844, kRowHeight = 44;

std::unique_ptr<FreeTypeTextMeasurer> newFonts() { return std::move(*FreeTypeTextMeasurer::create()); }

struct Row {
  Image icon;
  AttributedString title;
  TextLayout layout;
};

std::vector<Row> makeRows(int n) {
  static const char* kTitles[] = {
      "Trip to Haifa \u05D8\u05D9\u05D5\u05DC \u05DC\u05D7\u05D9\u05E4\u05D4 \xF0\x9F\x9A\x86",
      "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643 \u2014 weekly plan 12",
      "\u0928\u092E\u0938\u094D\u0924\u0947 recipes \xF0\x9F\x8D\x9B and notes",
      "Quarterly report draft, third revision \xE2\x9C\x85",
  };
  const auto& symbols = SymbolCatalog::entries();
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(n));
  TextAttributes a;
  a.font = Font::systemFont(15);
  for (int i = 0; i < n; ++i) {
    rows.push_back({Image::systemNamed(symbols[static_cast<size_t>(i) % symbols.size()].name, 22),
                    AttributedString(std::string(kTitles[i % 4]) + " #" + std::to_string(i), a), {}});
  }
  return rows;
}

void layOut(const FreeTypeTextMeasurer& fonts, std::vector<Row>& rows) {
  TextContainer c;
  c.size = {kWidth - 60, kRowHeight};
  c.maximumNumberOfLines = 1;
  c.lineBreakMode = LineBreakMode::byTruncatingTail;
  for (Row& r : rows) r.layout = fonts.layout(r.title, c);
}

void draw(CairoContext& ctx, const std::vector<Row>& rows) {
  ctx.fillRect({0, 0, kWidth, kHeight}, Color::white());
  double y = 0;
  for (const Row& r : rows) {
    ctx.drawImage(r.icon, {16, y + 11, 22, 22}, Color::system(SystemColor::systemBlue));
    ctx.drawText(r.layout, {50, y + 12});
    y += kRowHeight;
    if (y + kRowHeight > kHeight) y = 0;
  }
}

// First draw: lay out every row and draw with no symbol mask cached.
void firstDraw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CairoContext::discardSymbolMasks();
    auto fonts = newFonts();
    auto ctx = std::make_unique<CairoContext>(static_cast<int>(kWidth), static_cast<int>(kHeight), 3, fonts.get());
    std::vector<Row> rows = makeRows(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    layOut(*fonts, rows);
    draw(*ctx, rows);
    state.PauseTiming();
    ctx.reset();
    fonts.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// The same screen drawn again: layouts kept, symbol masks cached.
void secondDraw(benchmark::State& state) {
  auto fonts = newFonts();
  CairoContext ctx(static_cast<int>(kWidth), static_cast<int>(kHeight), 3, fonts.get());
  std::vector<Row> rows = makeRows(static_cast<int>(state.range(0)));
  layOut(*fonts, rows);
  draw(ctx, rows);
  for (auto _ : state) draw(ctx, rows);
  state.SetComplexityN(state.range(0));
}

BENCHMARK(firstDraw)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(secondDraw)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
