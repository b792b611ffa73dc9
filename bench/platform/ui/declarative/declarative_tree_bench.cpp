// Evaluation, layout and measurement of a declarative tree of N nodes (a
// scrolling list of cards, each card a padded, backgrounded stack of two
// texts). Each round offers a width no earlier round offered, so every node
// is placed again and every text measured again (no measurement cache can
// answer); the "evaluate" variant also rebuilds the tree. The figure is the
// ratio of a round on 10x the nodes to one on 1x (see scaling_pair.h):
// linear growth is 10.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/platform/ui/scaling_pair.h"
#include "platform/ui/declarative/element.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/label.h"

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

// `n` in six digits: the titles of the larger tree, and of every
// generation, are as long as the smaller's and the first's, so that the
// two trees differ in their number of cards alone.
std::string padded(std::int64_t n) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(n));
  return digits;
}

Node makeTree(int count, std::int64_t generation) {
  std::vector<Node> cards;
  cards.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cards.push_back(VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                           {Text("Card " + padded(i) + " of generation " + padded(generation))
                                .font(Font::systemFont(17)),
                            Text("A subtitle that is long enough to wrap onto a second line")
                                .font(Font::systemFont(13))})
                        .padding()
                        .background(RoundedRectangle(12).fill(Color::white()))
                        .id(std::to_string(i)));
  }
  return ScrollView(VStack({.spacing = 8}, std::move(cards)));
}

// The sizes of what a tree of cards is made of, in bytes: each pass over a
// tree larger than the caches reads from memory the lines it touches of
// each, and the smaller they are the fewer pages they spread over.
void reportSizes(benchmark::State& state) {
  state.counters["view_bytes"] = sizeof(View);
  state.counters["node_view_bytes"] = sizeof(NodeView);
  state.counters["shape_view_bytes"] = sizeof(ShapeView);
  state.counters["label_bytes"] = sizeof(Label);
  state.counters["element_bytes"] = sizeof(Element);
  state.counters["node_bytes"] = sizeof(NodeImpl);
}

std::shared_ptr<HostingView> makeHost(int cards) {
  auto host = std::make_shared<HostingView>(makeTree(cards, 0));
  host->setFrame({0, 0, 390, 844});
  host->layoutIfNeeded();
  return host;
}

// The tree of range(0) nodes against the same tree of 10 times as many,
// each round placing the tree at the round's width.
void layoutDeclarative(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0)) / kNodesPerCard;
  auto small = makeHost(cards);
  auto large = makeHost(cards * 10);
  auto layOut = [](HostingView& host, std::int64_t round) {
    host.setFrame({0, 0, nextWidth(round), 844});
    host.layoutIfNeeded();
  };
  runScalingPair(state, [&](std::int64_t round) { layOut(*small, round); },
                 [&](std::int64_t round) { layOut(*large, round); });
  reportSizes(state);
}
BENCHMARK(layoutDeclarative)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// As above, each round making the tree anew (of the round's generation, so
// that every title differs from the last round's) and evaluating it.
void evaluateDeclarative(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0)) / kNodesPerCard;
  auto small = makeHost(cards);
  auto large = makeHost(cards * 10);
  auto evaluate = [](HostingView& host, int count, std::int64_t round) {
    host.setRoot(makeTree(count, round + 1));
    host.layoutIfNeeded();
  };
  runScalingPair(state, [&](std::int64_t round) { evaluate(*small, cards, round); },
                 [&](std::int64_t round) { evaluate(*large, cards * 10, round); });
  reportSizes(state);
}
BENCHMARK(evaluateDeclarative)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
