// ReplyRendering: the markdown renderer services of the app, made once and
// handed to every place that renders a reply: the formula typesetter over
// the process-wide LaTeX renderer of the options' bundles (each formula
// that fails reported once, at the warning level, to the log given), the
// code highlighter over the same bundles' folder, the declarative
// markdown views over both, the queue the content loaders render on, and
// the card views, image loader, gates, analytics and log handed in.
//
// `create` fails when the highlighter cannot start (its bundle is missing),
// and a missing card view provider or main loop stops the program with a
// clear message: the app never runs with formulas, code or cards quietly
// left unrendered.
//
// Made and destroyed on the main loop; it owns the highlighter and the
// render threads, and must outlive every view and loader made from its
// services.
//
//   auto rendering = ReplyRendering::create({.loop = &loop, .cardView = cardViews, .log = log});
//   chat.rendering = (*rendering)->renderer();
//   cells.markdown = (*rendering)->services();
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/markdown/content/markdown_content_services.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::markdown {

class OldContentLoaderThreads;

struct ReplyRenderingOptions {
  runtime::MainLoop* loop = nullptr;
  CardViewProvider cardView;
  std::function<bool(const std::string& gate)> checkGate;
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  std::function<void(const std::string& name, const std::map<std::string, std::string>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  appui::ZorbImageStreamingView::ImageLoader imageLoader;
  std::function<std::shared_ptr<MainScreenReading>()> mainViewModel;
  // Where the chart page comes from; empty keeps the services' default.
  std::string artifactContentOrigin;
  // The folder of the TeX typesetter and code highlighter bundles; empty:
  // those built with the app.
  std::filesystem::path javaScriptBundles;
  // How long, on the loop's clock, the TeX typesetter's engine stays after
  // its last formula: then it goes with its memory (some 15 MB), and a new
  // formula starts it again (some 0.3 s). The formulas typeset stay cached.
  runtime::Clock::Duration typesetterRest = std::chrono::seconds(10);
};

class ReplyRendering {
 public:
  static Result<std::unique_ptr<ReplyRendering>> create(ReplyRenderingOptions options);
  ~ReplyRendering();
  ReplyRendering(const ReplyRendering&) = delete;
  ReplyRendering& operator=(const ReplyRendering&) = delete;

  // Every service, complete (`requireRenderServices` holds).
  const std::shared_ptr<const MarkdownContentServices>& services() const { return services_; }
  // The content loaders' part of them.
  const std::shared_ptr<const RendererServices>& renderer() const { return services_->renderer; }
  // The background queue the content loaders render replies on.
  runtime::Executor& renderQueue();

  // What releases the typesetter's engine once it rests (its own file's).
  struct TypesetterRest;

 private:
  ReplyRendering() = default;

  std::unique_ptr<CodeHighlighter> highlighter_;
  std::unique_ptr<OldContentLoaderThreads> threads_;
  std::unique_ptr<runtime::ThreadPool> formulas_;
  std::unique_ptr<runtime::ThreadPool> renders_;
  std::shared_ptr<const MarkdownContentServices> services_;
  std::shared_ptr<TypesetterRest> rest_;
};

}  // namespace zorb::markdown
