#include "app/markdown/markdown_view_services.h"

#include "app/markdown/selectable_views/markdown_content_loader.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "platform/runtime/check.h"

namespace zorb::markdown {

MarkdownViewServices makeMarkdownViewServices(FeatureGate gate, OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                              LegacyRenderServices services,
                                              std::function<void(const std::string&)> log) {
  ZORB_CHECK_MSG(services.typesetter.isSet(), "makeMarkdownViewServices: made without its formula typesetter");
  ZORB_CHECK_MSG(services.views.codeBlock, "makeMarkdownViewServices: made without its code block view");
  services.gate = gate;
  runtime::Clock* clock = &hostClock;
  MarkdownViewServices wired;
  wired.featureGate = gate;
  wired.makeContentLoader = [queues, clock, services, log] {
    return makeMarkdownContentLoader(queues, *clock, services, log);
  };
  wired.legacyView = [gate, services](std::shared_ptr<MarkdownViewModel> model, std::string text, MarkdownOptions options) {
    return LegacyDeclarativeMarkdownView<OldRenderer>{std::move(model), std::move(text), std::move(options), gate, services}
        .body();
  };
  return wired;
}

}  // namespace zorb::markdown
