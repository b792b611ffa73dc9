// The memory the TeX typesetter keeps as a person's replies bring new
// formulas: a fresh renderer typesets one formula, then 300 more that differ
// from each other (as the formulas of many replies do), each converted
// to its markup by the engine (the renderer's image caches, which hold
// what a conversion made, are left aside). Counters: the resident memory
// after the first formula and after the last ("resident_first_mb",
// "resident_last_mb"), and "memory_ratio", the second over the first,
// expected under 1.5: once started, the typesetter's engine keeps little
// for each formula it has converted. Also "resident_peak_mb", the
// process's peak resident memory by the end, and "peak_ratio", that peak
// over the first figure, expected under 1.15: the engine's collector runs
// before its heap grows far past what it keeps (sized by the memory of a
// machine of 24 GB, it let the heap grow by 8 MB between collections, and
// the peak was some 8 MB higher). The engine runs in its interpreter, as
// the app's process sets it (with the compilers on, which keep the code
// they compiled, it grew from 65 MB to 145 MB), and the process keeps its
// heap as the app's does (root::prepareProcessHeap's settings: blocks of
// megabytes come from the heap, whose freed top stays), so that the copies
// of the 1.6 MB bundle made at the start count as they do in the app (with
// four of them, the first figure was some 3 MB higher). Last, the engine
// released (as the app does once the typesetter has rested): "anon_used_mb",
// the process's anonymous resident memory after the last formula over its
// figure before the renderer started, and "anon_kept_mb", the same once
// the engine is released and its allocator has handed its pages back (the
// figure holding still for a second): some 15 to 17 MB used, of which 3 to
// 8 MB stay (the engine's allocator keeps some of its pages for the
// process, and how many varies from run to run).
// The engine library's code that the typesetter ran stays resident as file
// pages (some 10 MB), which in the app the code highlighter's engine runs
// too.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/markdown/latex_renderer.h"
#include "app/root/process_heap.h"
#include "platform/javascript/js_context.h"

namespace zorb::markdown {
namespace {

constexpr int kFormulas = 300;

// The peak resident memory of this process so far, in bytes.
double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

// The process's anonymous resident memory (its heaps, not its files'
// pages), in bytes.
double anonymousBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) * 1024;
  }
  return 0;
}

// The resident memory of this process now, in bytes.
double residentBytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * 4096;
}

std::string formula(int i) {
  const std::string n = std::to_string(i);
  return "\\int_{0}^{" + n + "} e^{-x^2}\\,dx + \\frac{a_{" + n + "}}{b^{" + n + "}} = \\sum_{k=0}^{" + n +
         "} \\sqrt{k + " + n + "}";
}

void BM_TypesetterMemory(benchmark::State& state) {
  javascript::JsContext::useInterpreterOnly();
  // The app's heap settings (prepareProcessHeap, of the app's process
  // library, which this bench does not link).
  mallopt(M_ARENA_MAX, root::kHeapArenas);
  mallopt(M_MMAP_THRESHOLD, root::kHeapMappedBlock);
  mallopt(M_TRIM_THRESHOLD, root::kHeapKeptTop);
  double first = 0, last = 0, peak = 0, anonBefore = 0, anonLast = 0, anonReleased = 0;
  for (auto _ : state) {
    anonBefore = anonymousBytes();
    LaTeXRenderer renderer(LaTeXRendererSettings{.bundle = std::string(ZORB_JS_BUNDLE_DIR) + "/mathjax.js"});
    if (!renderer.typeset(formula(0)).ok()) {
      state.SkipWithError("the typesetter did not start");
      return;
    }
    first = residentBytes();
    for (int i = 1; i <= kFormulas; ++i) {
      auto markup = renderer.typeset(formula(i));
      if (!markup.ok()) {
        state.SkipWithError("a formula did not typeset");
        return;
      }
      benchmark::DoNotOptimize(markup);
    }
    last = residentBytes();
    peak = peakResidentBytes();
    anonLast = anonymousBytes();
    if (!renderer.releaseEngine()) {
      state.SkipWithError("the engine was not released");
      return;
    }
    // The engine's allocator returns its pages from a thread of its own,
    // some time later: the figure is read once it holds still.
    anonReleased = anonymousBytes();
    for (int still = 0, polls = 0; still < 20 && polls < 200; ++polls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const double now = anonymousBytes();
      still = now < anonReleased ? 0 : still + 1;
      anonReleased = std::min(anonReleased, now);
    }
  }
  state.counters["resident_first_mb"] = first / (1 << 20);
  state.counters["resident_last_mb"] = last / (1 << 20);
  state.counters["memory_ratio"] = last / first;
  state.counters["resident_peak_mb"] = peak / (1 << 20);
  state.counters["peak_ratio"] = peak / first;
  state.counters["anon_used_mb"] = (anonLast - anonBefore) / (1 << 20);
  state.counters["anon_kept_mb"] = (anonReleased - anonBefore) / (1 << 20);
}
BENCHMARK(BM_TypesetterMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorb::markdown

BENCHMARK_MAIN();
