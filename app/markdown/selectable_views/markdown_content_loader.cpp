#include "app/markdown/selectable_views/markdown_content_loader.h"

#include "app/markdown/selectable_views/less_old_renderer.h"

namespace zorb::markdown {

LegacyMarkdownQueues::LegacyMarkdownQueues(runtime::MainLoop& loop, std::size_t renderThreads)
    : loop_(loop), markdownQueue_(renderThreads, loop), outputQueue_(1, loop), concurrentQueue_(renderThreads, loop) {}

OldContentLoaderQueues LegacyMarkdownQueues::queues() {
  return {markdownQueue_, outputQueue_, concurrentQueue_, loop_};
}

ui::Node renderLegacyView(const std::string& preparedText, const RendererConfiguration& configuration,
                          const std::shared_ptr<const BlockDirectiveRenderer>& directives,
                          const LegacyRenderServices& services) {
  LessOldRenderer renderer(preparedText, configuration, directives, services, [](std::string) {});
  const bool parseDirectives = directives && !directives->empty();
  markup::Markup document = markup::parseDocument(preparedText, {.parseBlockDirectives = parseDirectives});
  return makeViews(LegacyViewHierarchy::merged(renderer.visitChildren(document)), configuration.componentSpacing);
}

std::shared_ptr<MarkdownContentLoader> makeLegacyContentLoader(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                             LegacyRenderServices services,
                                                             std::function<void(const std::string&)> log) {
  MarkdownContentLoader::Render render = [services = std::move(services)](
                                           const std::string& text, const RendererConfiguration& configuration,
                                           const std::shared_ptr<const BlockDirectiveRenderer>& directives) {
    return renderLegacyView(text, configuration, directives, services);
  };
  return MarkdownContentLoader::create(queues, hostClock, std::move(render), std::move(log));
}

}  // namespace zorb::markdown
