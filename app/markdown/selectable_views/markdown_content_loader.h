// makeMarkdownContentLoader: the content loader of the declarative markdown
// views (MarkdownContentLoader, declared with DeclarativeMarkdownView) made
// to render with the middle-generation renderer, LessOldRenderer, and the
// render function it uses.
//
// A loader is made by its view's owner and runs on the queues it is given
// (OldContentLoaderThreads); see OldContentLoader for the threading of
// requests. The render function runs on whatever thread calls it.
//
//   OldContentLoaderThreads threads(loop);
//   auto loader = makeMarkdownContentLoader(threads.queues(), hostClock, services);
//   loader->loadStreamingView(text, messageID, configuration, directives);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/markdown/selectable_views/old_content_loader.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

// Steps 4 to 7 of a render: the middle-generation renderer over the parsed
// text (block directives parsed only when the registry has a provider),
// the results merged and stacked with the configuration's component spacing.
ui::Node renderSelectableView(const std::string& preparedText, const RendererConfiguration& configuration,
                              const std::shared_ptr<const BlockDirectiveRenderer>& directives,
                              const LegacyRenderServices& services);

// A loader rendering with `services`; `log` receives the discard line.
std::shared_ptr<MarkdownContentLoader> makeMarkdownContentLoader(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                                 LegacyRenderServices services,
                                                                 std::function<void(const std::string&)> log = {});

}  // namespace zorb::markdown
