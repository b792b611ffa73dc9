// The app process's heap (app/root/process_heap.h) against glibc's default,
// each in a fresh child process of its own, every repetition anew:
//  - BM_HeapKeptByThreads: eight threads that stay alive (as the RPC
//    library's callback threads do) each take a burst of 6 MB in 64 KB
//    blocks and free it, one after another, a small block made after the
//    burst outliving it. Counters: the resident memory they leave behind in
//    each heap ("kept_mb_default", "kept_mb_app"), and "memory_ratio", the
//    app's over the default's, expected under 0.4 (0.26 measured): with
//    the arenas capped, each burst reuses what the ones before it freed,
//    where by default each thread's arena keeps its own.
//  - BM_ThreadsAllocating: the same eight threads all at once, each making
//    and freeing 200,000 blocks of 16 bytes to 4 KB. Counters: the seconds
//    each heap took ("seconds_default", "seconds_app") and "time_ratio",
//    the app's over the default's, expected under 4: threads that do
//    nothing but allocate, all at once, are the worst case of shared
//    arenas; the app's threads allocate between waits, and the RPC bench's
//    calls through the development backend (platform_rpc_bench, its
//    threads on both ends) take as long either way.
//  - BM_HolesHandedBack: in the app's heap, a burst of 32 MB in 64 KB
//    blocks, each followed by a small block that outlives it, freed; then
//    the heap's free pages handed back (returnFreedHeap), as the quiet main
//    loop does. Counters: the resident memory the burst leaves before and
//    after ("kept_mb_before", "kept_mb_after"), "memory_ratio", the second
//    over the first, expected under 0.1, and the milliseconds the hand-back
//    took ("return_ms"), a few at most: it runs at most once a second.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "app/root/process_heap.h"

namespace zorb::root {
namespace {

constexpr int kThreads = 8;

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Runs `measure` in a child process, with the app's heap when `appHeap`,
// and returns the figure it gives; negative when the child failed.
template <class Measure>
double inChild(bool appHeap, Measure measure) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(fds[0]);
    if (appHeap) prepareProcessHeap();
    const double figure = measure();
    const bool written = write(fds[1], &figure, sizeof figure) == static_cast<ssize_t>(sizeof figure);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  double figure = -1;
  if (read(fds[0], &figure, sizeof figure) != static_cast<ssize_t>(sizeof figure)) figure = -1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? figure : -1;
}

// Threads that wait for their turn, each burst taken and freed in turn;
// the resident memory they leave once the last burst is freed, all of them
// still alive.
double keptAfterBursts() {
  constexpr std::size_t kBlock = 64 << 10;
  constexpr std::size_t kBlocks = (6 << 20) / kBlock;
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;
  bool release = false;
  const double before = residentMegabytes();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A first small block, so each thread has taken its arena before the
      // bursts begin, as long-lived threads have.
      void* first = std::malloc(64);
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return turn == t; });
      std::vector<void*> blocks;
      for (std::size_t i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        for (std::size_t b = 0; b < kBlock; b += 4096) block[b] = 1;
        blocks.push_back(block);
      }
      // Something made during the burst outlives it (a cache's entry, a
      // reply kept), above the freed blocks: the heap cannot hand them back
      // from its top.
      void* kept = std::malloc(64);
      for (void* block : blocks) std::free(block);
      ++turn;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
      std::free(kept);
      std::free(first);
    });
  }
  double kept = 0;
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return turn == kThreads; });
    kept = residentMegabytes() - before;
    release = true;
  }
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
  return kept;
}

double secondsAllocating() {
  constexpr int kBlocks = 200000;
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> live(64, nullptr);
      unsigned seed = 17u + static_cast<unsigned>(t);
      for (int i = 0; i < kBlocks; ++i) {
        seed = seed * 1103515245u + 12345u;
        void*& slot = live[seed % live.size()];
        std::free(slot);
        slot = std::malloc(16 + (seed >> 8) % 4080);
        benchmark::DoNotOptimize(slot);
      }
      for (void* block : live) std::free(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The resident memory a burst's holes keep before the heap's free pages
// are handed back (or after, when `handBack`), or the milliseconds the
// hand-back took (when `timed`).
double holesOfABurst(bool handBack, bool timed) {
  constexpr std::size_t kBlock = 64 << 10;
  constexpr std::size_t kBlocks = (32 << 20) / kBlock;
  const double before = residentMegabytes();
  std::vector<void*> kept;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    auto* block = static_cast<char*>(std::malloc(kBlock));
    for (std::size_t b = 0; b < kBlock; b += 4096) block[b] = 1;
    blocks.push_back(block);
    kept.push_back(std::malloc(48));
  }
  for (void* block : blocks) std::free(block);
  double figure = 0;
  if (handBack) {
    const auto began = std::chrono::steady_clock::now();
    returnFreedHeap();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    figure = timed ? ms : residentMegabytes() - before;
  } else {
    figure = residentMegabytes() - before;
  }
  for (void* block : kept) std::free(block);
  return figure;
}

template <class Measure>
void compare(benchmark::State& state, Measure measure, const char* defaultName, const char* appName,
             const char* ratioName) {
  double byDefault = 0, app = 0;
  for (auto _ : state) {
    byDefault = inChild(false, measure);
    app = inChild(true, measure);
    if (byDefault <= 0 || app < 0) {
      state.SkipWithError("a child process failed");
      return;
    }
  }
  state.counters[defaultName] = byDefault;
  state.counters[appName] = app;
  state.counters[ratioName] = app / byDefault;
}

void BM_HeapKeptByThreads(benchmark::State& state) {
  compare(state, keptAfterBursts, "kept_mb_default", "kept_mb_app", "memory_ratio");
}
BENCHMARK(BM_HeapKeptByThreads)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ThreadsAllocating(benchmark::State& state) {
  compare(state, secondsAllocating, "seconds_default", "seconds_app", "time_ratio");
}
BENCHMARK(BM_ThreadsAllocating)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HolesHandedBack(benchmark::State& state) {
  double before = 0, after = 0, ms = 0;
  for (auto _ : state) {
    before = inChild(true, [] { return holesOfABurst(false, false); });
    after = inChild(true, [] { return holesOfABurst(true, false); });
    ms = inChild(true, [] { return holesOfABurst(true, true); });
    if (before <= 0 || after < 0 || ms < 0) {
      state.SkipWithError("a child process failed");
      return;
    }
  }
  state.counters["kept_mb_before"] = before;
  state.counters["kept_mb_after"] = after;
  state.counters["memory_ratio"] = after / before;
  state.counters["return_ms"] = ms;
}
BENCHMARK(BM_HolesHandedBack)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::root

BENCHMARK_MAIN();
