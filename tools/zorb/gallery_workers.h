// `zorb gallery DIR` drawn by several processes of this program side
// by side. Each worker draws one part (`--gallery-part K/N`, see
// scene_runner.h) in a home of its own, since scenes sign in and keep files
// in theirs; the parts' listings are then merged into one index.html in the
// gallery's own order, so the folder is the one a single process writes.
//
//   GalleryWorkers workers{.program = "/proc/self/exe", .directory = dir,
//                          .homes = home.temporary() / "gallery", .count = 4};
//   Result<std::size_t> pictures = drawGalleryWithWorkers(workers);
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/runtime/result.h"
#include "tools/zorb/backend_origin.h"
#include "tools/zorb/gallery_worker_count.h"

namespace zorb::tools {

struct GalleryWorkers {
  std::filesystem::path program;    // this program, run once per part
  std::filesystem::path directory;  // the gallery's folder
  std::filesystem::path homes;      // worker K's home is homes/part-K
  int count = 1;
  std::optional<BackendOrigin> backend;
  // The workers' logs on standard error even when it is a terminal.
  bool verbose = false;
};

// Starts the workers and waits for all of them. Answers the pictures
// written; when a worker fails, the index still lists what the others drew
// and the answer is that failure (the worker says why on its standard error, this program's).
Result<std::size_t> drawGalleryWithWorkers(const GalleryWorkers& workers);


}  // namespace zorb::tools
