#include "tools/zorb/gallery_worker_count.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

namespace zorb::tools {

int galleryWorkerCount(unsigned processors, std::uint64_t availableBytes) {
  const std::uint64_t byProcessors = std::clamp(processors, 1u, 8u);
  const std::uint64_t byMemory = std::max<std::uint64_t>(1, availableBytes / kGalleryWorkerBytes);
  return static_cast<int>(std::min(byProcessors, byMemory));
}

int galleryWorkerCount() {
  std::uint64_t available = std::numeric_limits<std::uint64_t>::max();
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1) {
      available = static_cast<std::uint64_t>(kilobytes) * 1024;
      break;
    }
  }
  return galleryWorkerCount(std::thread::hardware_concurrency(), available);
}

}  // namespace zorb::tools
