/*
 * Renders prepared markdown into one node and wires that render into a content loader. The loader
 * calls the stored closure with text, configuration and directives; renderSelectableView then
 * parses the text, visits the document, merges the pieces and stacks them.
 */
#include "app/markdown/selectable_views/markdown_content_loader.h"

#include "app/markdown/selectable_views/less_old_renderer.h"

namespace zorb::markdown {

ui::Node renderSelectableView(const std::string& preparedText, const RendererConfiguration& configuration,
                              const std::shared_ptr<const BlockDirectiveRenderer>& directives,
                              const LegacyRenderServices& services) {
  LessOldRenderer renderer(preparedText, configuration, directives, services, [](std::string) {});
  // Null is tested before empty(), so a request without a registry is parsed with block directives
  // off.
  const bool parseDirectives = directives && !directives->empty();
  markup::Markup document = markup::parseDocument(preparedText, {.parseBlockDirectives = parseDirectives});
  // An empty list of children merges to an empty text leaf, which still yields one text view.
  return makeViews(SelectableViewHierarchy::merged(renderer.visitChildren(document)), configuration.componentSpacing);
}

std::shared_ptr<MarkdownContentLoader> makeMarkdownContentLoader(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                                 LegacyRenderServices services,
                                                                 std::function<void(const std::string&)> log) {
  // The closure owns the services because queued renders run after this function has returned.
  MarkdownContentLoader::Render render = [services = std::move(services)](
                                           const std::string& text, const RendererConfiguration& configuration,
                                           const std::shared_ptr<const BlockDirectiveRenderer>& directives) {
    return renderSelectableView(text, configuration, directives, services);
  };
  return MarkdownContentLoader::create(queues, hostClock, std::move(render), std::move(log));
}

}  // namespace zorb::markdown
