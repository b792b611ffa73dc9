// Layout and measurement of a retained view tree of N views: rows of a
// vertical stack, each row a horizontal stack of an icon, a wrapping label
// and a button, inside a scroll view. Each round resizes the root to a
// width no earlier round used, so every view lays out and every label is
// measured again. The figure is the ratio of a round on 10x the views to one
// on 1x (see scaling_pair.h): linear growth is 10.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/platform/ui/scaling_pair.h"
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

// `n` in six digits: the labels of the larger tree are as long as the
// smaller's, so that the two trees differ in their number of rows alone.
std::string padded(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", n);
  return digits;
}

std::shared_ptr<Window> makeTree(ManualTimeline& clock, int rows) {
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
  scroll->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  auto column = std::make_shared<StackView>();
  column->spacing = 8;
  for (int i = 0; i < rows; ++i) {
    auto icon = std::make_shared<ImageView>(Image::systemNamed("star", 20));
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setFont(Font::systemFont(15));
    label->setText("Conversation number " + padded(i) + " with a title long enough to wrap");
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

// A window holding the tree, and the views a round sizes by hand.
struct Tree {
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  ScrollView* scroll = nullptr;
  StackView* column = nullptr;
};

std::unique_ptr<Tree> makeSizedTree(int rows, const TextMeasurer* measurer) {
  auto tree = std::make_unique<Tree>();
  tree->window = makeTree(tree->clock, rows);
  if (measurer) tree->window->setTextMeasurer(measurer);
  tree->scroll = static_cast<ScrollView*>(tree->window->subviews().front().get());
  tree->column = static_cast<StackView*>(tree->scroll->subviews().front().get());
  return tree;
}

// One round: the window at the round's width, the column measured and
// placed at that width, then the layout pass.
void layOut(Tree& tree, std::int64_t round) {
  const double width = nextWidth(round);
  tree.window->setFrame({0, 0, width, 844});
  Size s = tree.column->sizeThatFits({width, 0});
  tree.column->setFrame({0, 0, width, s.height});
  tree.scroll->setContentSize(s);
  tree.window->layoutIfNeeded();
  benchmark::DoNotOptimize(s);
}

// The tree of range(0) views against the same tree of 10 times as many,
// labels measured with the reference metric (range(1) = 0) or real fonts
// (1).
void layoutTree(benchmark::State& state) {
  static auto fonts = FreeTypeTextMeasurer::create();
  const TextMeasurer* measurer = nullptr;
  if (state.range(1) == 1) {
    if (!fonts.ok()) {
      state.SkipWithError("no fonts to measure the labels with");
      return;
    }
    measurer = fonts.value().get();
  }
  const int rows = static_cast<int>(state.range(0)) / kViewsPerRow;
  auto small = makeSizedTree(rows, measurer);
  auto large = makeSizedTree(rows * 10, measurer);
  runScalingPair(state, [&](std::int64_t round) { layOut(*small, round); },
                 [&](std::int64_t round) { layOut(*large, round); });
}
BENCHMARK(layoutTree)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
