// runScalingPair: how the cost of one round of work grows with the size of
// its input, measured on a 1x and a 10x input of the same shape in one run.
//
// Two cases run one after the other see different loads on a shared
// machine, and the smaller input, run alone, keeps its data in the caches
// from one round to the next, which the larger cannot: the ratio of their
// times then shows the machine more than the code. Here each iteration runs
// one round on each input, the one that goes first alternating, each timed
// apart; before timing, both inputs run the same number of rounds. Each
// round is given its own number, one no earlier round was given (warm-up
// rounds included), so that a round can offer what no earlier one offered.
//
// Counters: the mean time of a round on each input (`small_ms`,
// `large_ms`), the ratio of the totals (`ratio`, large over small) and the
// median of the ratios of the two rounds of each iteration (`pair_ratio`),
// which a stall of the machine landing on one round hardly moves: the
// figure to read, linear growth being 10.
//
//   runScalingPair(state, [&](std::int64_t round) { layOut(small, round); },
//                  [&](std::int64_t round) { layOut(large, round); });
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace zorb::ui {

inline constexpr int kScalingWarmRounds = 3;

template <class Small, class Large>
void runScalingPair(benchmark::State& state, Small small, Large large) {
  using Clock = std::chrono::steady_clock;
  std::int64_t round = 0;
  for (int i = 0; i < kScalingWarmRounds; ++i) {
    small(round++);
    large(round++);
  }
  std::vector<double> smallTimes, largeTimes;
  auto timed = [](auto& work, std::int64_t r, std::vector<double>& times) {
    const auto start = Clock::now();
    work(r);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  bool smallLeads = true;
  for (auto _ : state) {
    // Both rounds of an iteration get numbers of their own, in the same
    // order whichever runs first.
    const std::int64_t smallRound = round++;
    const std::int64_t largeRound = round++;
    if (smallLeads) {
      timed(small, smallRound, smallTimes);
      timed(large, largeRound, largeTimes);
    } else {
      timed(large, largeRound, largeTimes);
      timed(small, smallRound, smallTimes);
    }
    smallLeads = !smallLeads;
  }
  const std::size_t pairs = smallTimes.size();
  if (pairs == 0) return;
  double smallTotal = 0, largeTotal = 0;
  std::vector<double> ratios(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    smallTotal += smallTimes[i];
    largeTotal += largeTimes[i];
    ratios[i] = largeTimes[i] / smallTimes[i];
  }
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(pairs / 2), ratios.end());
  state.counters["small_ms"] = smallTotal / static_cast<double>(pairs);
  state.counters["large_ms"] = largeTotal / static_cast<double>(pairs);
  state.counters["ratio"] = largeTotal / smallTotal;
  state.counters["pair_ratio"] = ratios[pairs / 2];
}

}  // namespace zorb::ui
