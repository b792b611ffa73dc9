// The app process's heap (app/root/process_heap.h): the holes a burst of
// work leaves between the blocks that outlive it go back to the system
// once the main loop goes quiet after it.
#include "app/root/process_heap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/runtime/main_loop.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

long residentKilobytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 512 blocks of 64 KB, each followed by a small one that outlives it, as a
// reply's bodies and strings are followed by the few records kept of them:
// once the large ones are freed, 32 MB of holes lie between small blocks
// in use, below the heap's top.
struct Burst {
  std::vector<std::unique_ptr<char[]>> kept;
  void run() {
    std::vector<std::unique_ptr<char[]>> large;
    for (int i = 0; i < 512; ++i) {
      large.emplace_back(new char[64 << 10]);
      std::memset(large.back().get(), 1, 64 << 10);
      kept.emplace_back(new char[48]);
    }
  }
};

TEST(ProcessHeapTest, AQuietLoopHandsTheHolesOfABurstBack) {
  runtime::MainLoop loop;
  returnFreedHeapWhenQuiet(loop);
  const long before = residentKilobytes();
  Burst burst;
  long afterBurst = 0;
  loop.async([&] {
    burst.run();
    afterBurst = residentKilobytes();
    // After the turn that goes quiet: a job due past the observer's
    // interval leaves the loop a pause.
    loop.asyncAfter(kFreedHeapInterval + 100ms, [&] { loop.stop(); });
  });
  loop.run();
  const long atRest = residentKilobytes();
  loop.setQuietObserver(0ms, nullptr);
  // The holes were resident after the burst, and are no longer at rest.
  ASSERT_GT(afterBurst - before, 24 << 10) << "the burst left no holes resident";
  EXPECT_LT(atRest - before, 4 << 10) << "resident " << before << " kB before the burst, " << afterBurst
                                       << " kB after it, " << atRest << " kB at rest";
}

}  // namespace
}  // namespace zorb::root
