// makeMarkdownViewServices: the markdown views wired to the app's
// renderers. The declarative markdown view gets a new content loader on
// every evaluation (makeMarkdownContentLoader: the middle-generation
// renderer on the loader queues given) and the legacy declarative markdown
// view renders with the oldest renderer; both draw blocks (code, formulas,
// task-list boxes, cards) with `services` and ask `gate` for the feature
// gates.
//
// Built once by the app; the queues, the clock and whatever `services`
// refers to must outlive every view made from the result. `services` must
// hold a typesetter that is set and a code block view (the highlighted
// one): without them the program stops with a clear message rather than
// show formulas as raw TeX and code without colours.
//
//   OldContentLoaderThreads threads(loop);
//   MarkdownViewServices views = makeMarkdownViewServices(gate, threads.queues(), hostClock, services);
//   Node artifact = MarkdownViewWrapper(views, markdown);
#pragma once

#include <functional>
#include <string>

#include "app/markdown/feature_gate.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/markdown/selectable_views/old_content_loader.h"
#include "platform/runtime/clock.h"

namespace zorb::markdown {

// `log` receives the loaders' discard line.
MarkdownViewServices makeMarkdownViewServices(FeatureGate gate, OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                              LegacyRenderServices services,
                                              std::function<void(const std::string&)> log = {});

}  // namespace zorb::markdown
