// The legacy content loader of the declarative markdown views: a
// MarkdownContentLoader whose views are rendered by the middle-generation
// renderer, and the three process-wide queues it runs on
// (concurrent renders, the serial output queue that orders and discards
// streamed results, background preloads).
//
// The queues are made once by the app beside its main loop and outlive
// every loader; a loader is made by its view's owner. See OldContentLoader
// for the threading of requests.
//
//   LegacyMarkdownQueues queues(loop);
//   auto loader = makeLegacyContentLoader(queues.queues(), hostClock, services);
//   loader->loadStreamingView(text, messageID, configuration, directives);
#pragma once

#include <memory>
#include <string>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/markdown/selectable_views/old_content_loader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

class LegacyMarkdownQueues {
 public:
  explicit LegacyMarkdownQueues(runtime::MainLoop& loop, std::size_t renderThreads = 2);
  OldContentLoaderQueues queues();

 private:
  runtime::MainLoop& loop_;
  runtime::ThreadPool markdownQueue_;
  runtime::ThreadPool outputQueue_;  // one thread: serial
  runtime::ThreadPool concurrentQueue_;
};

// Steps 4 to 7 of a render: the middle-generation renderer over the parsed
// text (block directives parsed only when the registry has a provider),
// the results merged and stacked with the configuration's component spacing.
ui::Node renderLegacyView(const std::string& preparedText, const RendererConfiguration& configuration,
                          const std::shared_ptr<const BlockDirectiveRenderer>& directives,
                          const LegacyRenderServices& services);

// A loader rendering with `services`; `log` receives the discard line.
std::shared_ptr<MarkdownContentLoader> makeLegacyContentLoader(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                             LegacyRenderServices services,
                                                             std::function<void(const std::string&)> log = {});

}  // namespace zorb::markdown
