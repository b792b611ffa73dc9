#include "tools/zorb/gallery_worker_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zorb::tools {
namespace {

// The gallery's workers fit the machine: its processors, at most eight,
// and no more than its spare memory holds (a machine short of memory
// killed a worker mid-part when eight started beside other work).
TEST(GalleryWorkersTest, AsManyWorkersAsTheProcessorsAndTheSpareMemoryHold) {
  constexpr std::uint64_t GB = 1ull << 30;
  static const struct {
    unsigned processors;
    std::uint64_t available;
    int workers;
  } cases[] = {
      {15, 64 * GB, 8},  // at most eight
      {2, 64 * GB, 2},   // one per processor
      {0, 64 * GB, 1},   // a count the system does not know
      {15, 13 * GB, 4},  // what the memory holds
      {15, 1 * GB, 1},   // one at least
      {4, UINT64_MAX, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(galleryWorkerCount(c.processors, c.available), c.workers)
        << c.processors << " processors, " << c.available / GB << " GB";
  }
  EXPECT_GE(galleryWorkerCount(), 1);
}

}  // namespace
}  // namespace zorb::tools
