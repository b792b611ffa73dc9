// OldContentLoaderThreads: the three process-wide queues the content loaders
// of the declarative markdown views run on: concurrent renders, the serial
// output queue that orders and discards streamed results, and background
// preloads. `queues()` hands them, with the main loop, to a loader.
//
// Made once by the app beside its main loop; it must outlive every loader
// given its queues. See OldContentLoader for the threading of requests.
//
//   OldContentLoaderThreads threads(loop);
//   auto loader = makeMarkdownContentLoader(threads.queues(), hostClock, services);
#pragma once

#include <cstddef>

#include "app/markdown/selectable_views/old_content_loader.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::markdown {

class OldContentLoaderThreads {
 public:
  explicit OldContentLoaderThreads(runtime::MainLoop& loop, std::size_t renderThreads = 2);
  OldContentLoaderQueues queues();

 private:
  runtime::MainLoop& loop_;
  runtime::ThreadPool markdownQueue_;
  runtime::ThreadPool outputQueue_;  // one thread: serial
  runtime::ThreadPool concurrentQueue_;
};

}  // namespace zorb::markdown
