// How many workers draw the gallery at once on this machine: as many as
// its processors run and its spare memory holds.
//
// Any thread.
//
//   const int workers = galleryWorkerCount();
#pragma once

#include <cstdint>

namespace zorb::tools {

// The memory one worker may take while it draws its part, with room: the
// largest part peaks at about 2.5 GB.
inline constexpr std::uint64_t kGalleryWorkerBytes = 3ull << 30;

// Workers for a machine of `processors` with `availableBytes` of memory to
// spare: one per processor, at most eight, and no more than that memory
// holds at kGalleryWorkerBytes each (one at least).
int galleryWorkerCount(unsigned processors, std::uint64_t availableBytes);
// For this machine, as it is now (/proc/meminfo's MemAvailable; without
// it, the processors alone).
int galleryWorkerCount();

}  // namespace zorb::tools
