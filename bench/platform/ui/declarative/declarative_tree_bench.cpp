// Evaluation, layout and measurement of a declarative tree of N nodes (a
// scrolling list of cards, each card a padded, backgrounded stack of two
// texts). Each iteration offers a width not offered before, so every node is
// placed again and every text measured again (no measurement cache can
// answer); the "evaluate" variant also rebuilds the tree.
// Cost should grow linearly: 10x the nodes, at most ~12x the time.
#include <benchmark/benchmark.h>

#include "platform/ui/declarative/hosting_view.h"

namespace zorb::ui {
namespace {

using namespace nodes;

// Nodes per card: VStack, 2 texts + 2 font modifiers, padding, background
// with its shape and fill, id: 10.
constexpr int kNodesPerCard = 10;

// The width offered in a given round: from 300 to 430 in half points, each
// sweep a thousandth of a point to the right of the one before, so that no
// width comes twice in a run (a size cache must not answer a later round).
double nextWidth(std::int64_t round) {
  return 300 + static_cast<double>(round % 260) * 0.5 + static_cast<double>(round / 260 % 500) * 0.001;
}

Node makeTree(int nodes, int generation) {
  std::vector<Node> cards;
  int count = nodes / kNodesPerCard;
  cards.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cards.push_back(VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                           {Text("Card " + std::to_string(i) + " of generation " + std::to_string(generation))
                                .font(Font::systemFont(17)),
                            Text("A subtitle that is long enough to wrap onto a second line")
                                .font(Font::systemFont(13))})
                        .padding()
                        .background(RoundedRectangle(12).fill(Color::white()))
                        .id(std::to_string(i)));
  }
  return ScrollView(VStack({.spacing = 8}, std::move(cards)));
}

void layoutDeclarative(benchmark::State& state) {
  int nodes = static_cast<int>(state.range(0));
  auto host = std::make_shared<HostingView>(makeTree(nodes, 0));
  host->setFrame({0, 0, 390, 844});
  host->layoutIfNeeded();
  double width = 300;
  std::int64_t round = 0;
  for (auto _ : state) {
    width = nextWidth(round++);
    host->setFrame({0, 0, width, 844});
    host->layoutIfNeeded();
  }
  state.SetComplexityN(nodes);
}
BENCHMARK(layoutDeclarative)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void evaluateDeclarative(benchmark::State& state) {
  int nodes = static_cast<int>(state.range(0));
  auto host = std::make_shared<HostingView>(makeTree(nodes, 0));
  host->setFrame({0, 0, 390, 844});
  host->layoutIfNeeded();
  int generation = 0;
  for (auto _ : state) {
    host->setRoot(makeTree(nodes, ++generation));
    host->layoutIfNeeded();
  }
  state.SetComplexityN(nodes);
}
BENCHMARK(evaluateDeclarative)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
