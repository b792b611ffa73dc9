// Costs of the runtime's hot paths: posting to the main loop, publishing to
// subscribers, passing values through an AsyncStream, and a pool round trip.
#include <benchmark/benchmark.h>

#include "platform/runtime/async_stream.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::runtime {
namespace {

// Each benchmark builds its loop, subject or pool before the timed loop, so that their
// construction is not counted. Those that need a loop to run work drain it with runUntilIdle on a
// VirtualClock, while the pool round trip stays in run until its reply stops it.
void BM_LoopPostAndRun(benchmark::State& state) {
  VirtualClock clock;
  MainLoop loop(clock);
  const auto batch = state.range(0);
  std::int64_t ran = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) loop.async([&ran] { ++ran; });
    loop.runUntilIdle();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_LoopPostAndRun)->Arg(1)->Arg(1000);

void BM_SubjectSend(benchmark::State& state) {
  PassthroughSubject<int> subject;
  CancellableSet subscriptions;
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    // Each subscriber adds 2 per send(1), the mapped value, so 16 of them raise sum by 32 an
    // iteration.
    subject.map([](int v) { return v + 1; }).sink([&sum](int v) { sum += v; }).store(subscriptions);
  }
  for (auto _ : state) subject.send(1);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubjectSend)->Arg(1)->Arg(16);

void BM_StreamYieldAndNext(benchmark::State& state) {
  VirtualClock clock;
  MainLoop loop(clock);
  const auto batch = state.range(0);
  for (auto _ : state) {
    auto [stream, feed] = AsyncStream<int>::make();
    std::int64_t sum = 0;
    // The coroutine reaches sum through this closure, so consume, stream and sum must outlive it:
    // finish and the last drain come before the iteration's scope ends.
    auto consume = [&](AsyncStream<int>& s) -> Task<> {
      while (auto v = co_await s.next()) sum += *v;
    };
    auto handle = spawn(loop, consume(stream));
    for (std::int64_t i = 0; i < batch; ++i) {
      feed.yield(1);
      // Draining after each yield hands values over one at a time instead of letting a batch pile
      // up.
      loop.runUntilIdle();
    }
    feed.finish();
    loop.runUntilIdle();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_StreamYieldAndNext)->Arg(1000);

void BM_PoolRoundTrip(benchmark::State& state) {
  MainLoop loop;
  // The pool is given the loop, so it is declared second and destroyed first.
  ThreadPool pool(2, loop);
  for (auto _ : state) {
    pool.postWithReply([] { return 1; }, [&loop](int) { loop.stop(); });
    loop.run();
  }
}
BENCHMARK(BM_PoolRoundTrip);

}  // namespace
}  // namespace zorb::runtime

BENCHMARK_MAIN();
