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
// A round's time is the processor time of the thread that runs it, not the
// time that passes: on a loaded machine the thread waits its turn among
// others', a wait that falls on a long round many times for each time it
// falls on a short one, and so grows the ratio with the load rather than
// with the code. (The caches the other programs share with it still count,
// as they do for the code in use.)
//
// Counters: the mean time of a round on each input (`small_ms`,
// `large_ms`), the ratio of the totals (`ratio`, large over small) and the
// median of the ratios of the two rounds of each iteration (`pair_ratio`),
// which a stall of the machine landing on one round hardly moves: the
// figure to read, linear growth being 10. `wall_pair_ratio` is that median
// from the time that passed, for comparison.
//
//   runScalingPair(state, [&](std::int64_t round) { layOut(small, round); },
//                  [&](std::int64_t round) { layOut(large, round); });
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace zorb::ui {

inline constexpr int kScalingWarmRounds = 3;

// The processor time the calling thread has used, in milliseconds.
inline double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The median of `values` (reordered).
inline double medianOf(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <class Small, class Large>
void runScalingPair(benchmark::State& state, Small small, Large large) {
  using Clock = std::chrono::steady_clock;
  std::int64_t round = 0;
  for (int i = 0; i < kScalingWarmRounds; ++i) {
    small(round++);
    large(round++);
  }
  struct Times {
    std::vector<double> cpu, wall;
  };
  Times smallTimes, largeTimes;
  auto timed = [](auto& work, std::int64_t r, Times& times) {
    const auto start = Clock::now();
    const double cpuStart = threadMilliseconds();
    work(r);
    times.cpu.push_back(threadMilliseconds() - cpuStart);
    times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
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
  const std::size_t pairs = smallTimes.cpu.size();
  if (pairs == 0) return;
  double smallTotal = 0, largeTotal = 0;
  std::vector<double> ratios(pairs), wallRatios(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    smallTotal += smallTimes.cpu[i];
    largeTotal += largeTimes.cpu[i];
    ratios[i] = largeTimes.cpu[i] / smallTimes.cpu[i];
    wallRatios[i] = largeTimes.wall[i] / smallTimes.wall[i];
  }
  state.counters["small_ms"] = smallTotal / static_cast<double>(pairs);
  state.counters["large_ms"] = largeTotal / static_cast<double>(pairs);
  state.counters["ratio"] = largeTotal / smallTotal;
  state.counters["pair_ratio"] = medianOf(ratios);
  state.counters["wall_pair_ratio"] = medianOf(wallRatios);
}

}  // namespace zorb::ui
