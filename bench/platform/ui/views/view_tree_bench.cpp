// Layout and measurement of a retained view tree of N views: rows of a
// vertical stack, each row a horizontal stack of an icon, a wrapping label
// and a button, inside a scroll view. Each iteration resizes the root to a
// width not used before, so every view lays out and every label is measured
// again. Cost should grow
// linearly: 10x the views, at most ~12x the time.
#include <benchmark/benchmark.h>

#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/stack_view.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// Views per row: the row stack, icon, label, button and the button's two subviews.
constexpr int kViewsPerRow = 6;

// The width offered in a given round: from 300 to 430 in half points, each
// sweep a thousandth of a point to the right of the one before, so that no
// width comes twice in a run (a size cache must not answer a later round).
double nextWidth(std::int64_t round) {
  return 300 + static_cast<double>(round % 260) * 0.5 + static_cast<double>(round / 260 % 500) * 0.001;
}

std::shared_ptr<Window> makeTree(ManualTimeline& clock, int views) {
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
  scroll->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  auto column = std::make_shared<StackView>();
  column->spacing = 8;
  int rows = views / kViewsPerRow;
  for (int i = 0; i < rows; ++i) {
    auto icon = std::make_shared<ImageView>(Image::systemNamed("star", 20));
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setFont(Font::systemFont(15));
    label->setText("Conversation number " + std::to_string(i) + " with a title long enough to wrap");
    auto button = std::make_shared<Button>();
    button->setTitle("Open");
    auto row = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{icon, label, button});
    row->axis = LayoutAxis::horizontal;
    row->spacing = 12;
    row->alignment = StackAlignment::center;
    column->addArrangedSubview(row);
  }
  scroll->addSubview(column);
  window->addSubview(scroll);
  return window;
}

// Labels measured with the reference metric (arg 1 = 0) or real fonts (1).
void layoutTree(benchmark::State& state) {
  ManualTimeline clock;
  auto window = makeTree(clock, static_cast<int>(state.range(0)));
  static auto fonts = FreeTypeTextMeasurer::create();
  if (state.range(1) == 1 && fonts.ok()) window->setTextMeasurer(fonts.value().get());
  auto* scroll = static_cast<ScrollView*>(window->subviews().front().get());
  auto* column = static_cast<StackView*>(scroll->subviews().front().get());
  double width = 300;
  std::int64_t round = 0;
  for (auto _ : state) {
    width = nextWidth(round++);
    window->setFrame({0, 0, width, 844});
    Size s = column->sizeThatFits({width, 0});
    column->setFrame({0, 0, width, s.height});
    scroll->setContentSize(s);
    window->layoutIfNeeded();
    benchmark::DoNotOptimize(s);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(layoutTree)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
