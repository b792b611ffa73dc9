#include "app/markdown/content/reply_rendering.h"

#include <mutex>
#include <utility>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/content/citation_manager.h"
#include "app/markdown/components/renderer.h"
#include "app/markdown/formula_typesetter.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/markdown_view_services.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "platform/runtime/check.h"
#include "platform/runtime/delayed_job.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::markdown {

// The typesetter's rest: each formula asked for (from any thread) puts off
// the engine's release to `rest` after it, on the formulas' queue (timed
// on the main loop's clock; the engine's teardown takes some milliseconds,
// which the main loop does not wait for); the release leaves an engine
// that is converting a formula then, whose end puts it off again. Stopped
// with the rendering, it releases nothing more.
struct ReplyRendering::TypesetterRest : std::enable_shared_from_this<TypesetterRest> {
  TypesetterRest(runtime::Executor& q, LaTeXRenderer& r, runtime::Clock::Duration d) : queue(&q), renderer(r), rest(d) {}

  void used() {
    std::lock_guard lock(mutex);
    if (!queue) return;
    pending.withdraw();
    pending = queue->postAfterWithdrawable(rest, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->release();
    });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      if (!queue) return;
    }
    renderer.releaseEngine();
  }
  void stop() {
    std::lock_guard lock(mutex);
    queue = nullptr;
    pending.withdraw();
  }

  std::mutex mutex;
  runtime::Executor* queue;
  LaTeXRenderer& renderer;
  const runtime::Clock::Duration rest;
  runtime::DelayedJob pending;
};

namespace {

// `typesetter`, each of whose formulas puts off the engine's rest.
FormulaTypesetter restingAfterUse(FormulaTypesetter typesetter, std::shared_ptr<ReplyRendering::TypesetterRest> rest) {
  FormulaTypesetter t;
  t.inlineSVG = [inner = typesetter.inlineSVG, rest](const std::string& tex, double scale) {
    auto svg = inner(tex, scale);
    rest->used();
    return svg;
  };
  t.displayImage = [inner = typesetter.displayImage, rest](const std::string& tex) {
    auto image = inner(tex);
    rest->used();
    return image;
  };
  return t;
}

}  // namespace

Result<std::unique_ptr<ReplyRendering>> ReplyRendering::create(ReplyRenderingOptions options) {
  ZORB_CHECK_MSG(options.loop, "ReplyRendering: made without its main loop");
  ZORB_CHECK_MSG(options.cardView, "ReplyRendering: made without its answer-card views");
  runtime::MainLoop& loop = *options.loop;
  std::unique_ptr<ReplyRendering> rendering(new ReplyRendering());
  rendering->highlighter_ = CodeHighlighter::create(loop, CodeHighlighter::defaultResources(options.javaScriptBundles));
  if (!rendering->highlighter_) return Error("markdown", "the code highlighter did not start");
  rendering->threads_ = std::make_unique<OldContentLoaderThreads>(loop);
  rendering->formulas_ = std::make_unique<runtime::ThreadPool>(1, loop);
  rendering->renders_ = std::make_unique<runtime::ThreadPool>(2, loop);

  auto log = options.log;
  LaTeXRenderer& latex = LaTeXRenderer::shared(options.javaScriptBundles);
  rendering->rest_ = std::make_shared<TypesetterRest>(*rendering->formulas_, latex, options.typesetterRest);
  const FormulaTypesetter formulas = restingAfterUse(FormulaTypesetter::using_(latex), rendering->rest_);
  const FormulaTypesetter typesetter = FormulaTypesetter::reporting(formulas, [log](const std::string& line) {
    if (log) log(line, telemetry::LogLevel::warning);
  });
  auto checkGate = options.checkGate;
  const FeatureGate gate = [checkGate](std::string_view name) { return checkGate && checkGate(std::string(name)); };

  auto services = std::make_shared<MarkdownContentServices>();
  services->renderer = std::make_shared<const RendererServices>(RendererServices{.gate = gate, .typesetter = typesetter});
  services->highlighter = rendering->highlighter_.get();
  services->cardView = std::move(options.cardView);
  services->citations = std::make_shared<CitationManager>();
  LegacyRenderServices legacy;
  legacy.typesetter = typesetter;
  legacy.views = LegacyBlockViews::standard({.loop = loop, .highlighter = rendering->highlighter_.get()}, loop,
                                            *rendering->formulas_, typesetter);
  services->views = std::make_shared<const MarkdownViewServices>(
      makeMarkdownViewServices(gate, rendering->threads_->queues(), loop.clock(), std::move(legacy),
                               [log](const std::string& line) {
                                 if (log) log(line, telemetry::LogLevel::info);
                               }));
  services->checkGate = std::move(options.checkGate);
  services->log = std::move(options.log);
  services->logEvent = std::move(options.logEvent);
  services->imageLoader = std::move(options.imageLoader);
  services->mainViewModel = std::move(options.mainViewModel);
  if (!options.artifactContentOrigin.empty()) services->artifactContentOrigin = std::move(options.artifactContentOrigin);
  // The few lines the views print go to the log instead.
  services->print = [log](const std::string& line) {
    if (log) log(line, telemetry::LogLevel::info);
  };
  rendering->services_ = std::move(services);
  requireRenderServices(rendering->services_.get(), "ReplyRendering");
  return rendering;
}

ReplyRendering::~ReplyRendering() {
  if (rest_) rest_->stop();
}

runtime::Executor& ReplyRendering::renderQueue() { return *renders_; }

}  // namespace zorb::markdown
