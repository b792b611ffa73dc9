/*
 * Builds the pools that loaders render, order results and preload on. The output pool's single
 * thread is what lets a loader use latestStreamCache_ without a lock.
 */
#include "app/markdown/selectable_views/old_content_loader_threads.h"

namespace zorb::markdown {

OldContentLoaderThreads::OldContentLoaderThreads(runtime::MainLoop& loop, std::size_t renderThreads)
    : loop_(loop), markdownQueue_(renderThreads, loop), outputQueue_(1, loop), concurrentQueue_(renderThreads, loop) {}

OldContentLoaderQueues OldContentLoaderThreads::queues() {
  return {markdownQueue_, outputQueue_, concurrentQueue_, loop_};
}

}  // namespace zorb::markdown
