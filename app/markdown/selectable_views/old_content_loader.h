// OldContentLoader: renders reply markdown off the main loop with the
// middle-generation renderer and hands the finished view back on the main
// loop through subjects. A streamed reply produces renders that can overtake
// each other: each streaming request is stamped with the host time when it is
// made, and a result whose request is older than one already published for
// the same message is dropped. It also renders a page of messages ahead of
// display into a shared cache.
//
// `View` is the declarative layer's view type; `Render` turns prepared text
// (trimmed, final "\n-" cut, preprocessed), a configuration and the
// request's `Context` (what else the render needs, such as the registry of
// block directives; empty for a preload) into one view (parse, visit,
// merge, make views). Executors: the render queue
// (concurrent), the output queue (serial: ordering and discarding), the
// preload queue and the main loop. Work holds the loader weakly; the
// publishing step on the main loop holds it.
//
//   OldContentLoader<AnyView> loader(queues, clock, render);
//   auto sub = loader.asyncLoadedView.sink([&](const auto& result) { show(result.view); });
//   loader.loadStreamingView(text, messageID, configuration);
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/markdown/markdown_preprocessor.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::markdown {

struct OldContentLoaderQueues {
  runtime::Executor& markdownQueue;
  runtime::Executor& outputQueue;
  runtime::Executor& concurrentQueue;
  runtime::Executor& mainQueue;
};

template <class View, class Context = std::monostate>
class OldContentLoader : public std::enable_shared_from_this<OldContentLoader<View, Context>> {
 public:
  using Render = std::function<View(const std::string& preparedText, const RendererConfiguration& configuration,
                                    const Context& context)>;
  using ContextFreeRender =
      std::function<View(const std::string& preparedText, const RendererConfiguration& configuration)>;
  struct ViewResult {
    std::string id;
    View view;
  };
  struct ViewCacheKey {
    std::string id;
    std::string markdownString;  // after preprocessing
    auto operator<=>(const ViewCacheKey&) const = default;
  };
  struct PreloadMessage {
    std::string localID;
    std::string message;
  };

  static std::shared_ptr<OldContentLoader> create(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                  Render render, std::function<void(const std::string&)> log = {}) {
    return std::shared_ptr<OldContentLoader>(new OldContentLoader(queues, hostClock, std::move(render), std::move(log)));
  }
  // A loader whose renders need no context.
  static std::shared_ptr<OldContentLoader> create(OldContentLoaderQueues queues, runtime::Clock& hostClock,
                                                  ContextFreeRender render,
                                                  std::function<void(const std::string&)> log = {}) {
    return create(
        queues, hostClock,
        Render([render = std::move(render)](const std::string& text, const RendererConfiguration& configuration,
                                            const Context&) { return render(text, configuration); }),
        std::move(log));
  }

  runtime::PassthroughSubject<View> privateViewLoaded;
  runtime::PassthroughSubject<ViewResult> asyncLoadedView;
  runtime::PassthroughSubject<std::string> viewLoaded;
  runtime::PassthroughSubject<std::string> viewAppeared;

  // Shared across loaders of one view type; main loop only.
  static std::map<ViewCacheKey, View>& viewCache() {
    static std::map<ViewCacheKey, View> cache;
    return cache;
  }

  // Trimmed, a final "\n-" cut to "\n", then preprocessed (unchanged when
  // the tag expressions are not available).
  static std::string prepareText(const std::string& text) {
    std::string_view view(text);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!view.empty() && space(view.front())) view.remove_prefix(1);
    while (!view.empty() && space(view.back())) view.remove_suffix(1);
    std::string trimmed(view);
    if (trimmed.ends_with("\n-")) trimmed.pop_back();
    const auto& regex = MarkdownOptions::shared().regexOptions;
    return regex ? MarkdownPreprocessor::preprocess(trimmed, *regex) : trimmed;
  }

  void loadStreamingView(std::string text, std::string id, RendererConfiguration configuration, Context context = {}) {
    const double stamp = seconds(clock_.now());
    queues_.markdownQueue.post([weak = this->weak_from_this(), text = std::move(text), id = std::move(id),
                                configuration = std::move(configuration), context = std::move(context), stamp]() mutable {
      auto self = weak.lock();
      if (!self) return;
      View view = self->render_(prepareText(text), configuration, context);
      self->queues_.outputQueue.post([weak, id = std::move(id), view = std::move(view), stamp]() mutable {
        auto self = weak.lock();
        if (!self) return;
        auto it = self->latestStreamCache_.find(id);
        if (it != self->latestStreamCache_.end() && it->second > stamp) {
          if (self->log_) self->log_("<ContentLoader> Discard wasted call.");
          return;
        }
        self->latestStreamCache_[id] = stamp;
        runtime::Executor& main = self->queues_.mainQueue;
        main.post([self = std::move(self), id = std::move(id), view = std::move(view)]() mutable {
          self->asyncLoadedView.send(ViewResult{id, view});
          self->viewLoaded.send(id);
        });
      });
    });
  }

  void loadView(std::string text, RendererConfiguration configuration, Context context = {}) {
    queues_.markdownQueue.post([weak = this->weak_from_this(), text = std::move(text),
                                configuration = std::move(configuration), context = std::move(context)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      View view = self->render_(prepareText(text), configuration, context);
      runtime::Executor& main = self->queues_.mainQueue;
      self = nullptr;
      main.post([weak, view = std::move(view)]() mutable {
        if (auto loader = weak.lock()) loader->privateViewLoaded.send(view);
      });
    });
  }

  // Renders on the calling thread.
  View renderView(const std::string& text, const RendererConfiguration& configuration,
                  const Context& context = {}) const {
    return render_(prepareText(text), configuration, context);
  }

  // Renders a stretch of messages ahead of display into `viewCache`, in
  // order, stopping at the first message already cached. Main loop only.
  void preload(const std::vector<PreloadMessage>& messages) {
    RendererConfiguration configuration = RendererConfiguration::makeDefault();
    configuration.lineSpacing = 8.0 / 3.0;
    configuration.componentSpacing = 10;
    const auto& regex = MarkdownOptions::shared().regexOptions;
    for (const PreloadMessage& message : messages) {
      std::string text = regex ? MarkdownPreprocessor::preprocess(message.message, *regex) : message.message;
      ViewCacheKey key{message.localID, text};
      if (viewCache().count(key)) return;
      queues_.concurrentQueue.post([weak = this->weak_from_this(), key = std::move(key), configuration]() mutable {
        auto self = weak.lock();
        if (!self) return;
        View view = self->render_(key.markdownString, configuration, Context{});
        runtime::Executor& main = self->queues_.mainQueue;
        main.post([key = std::move(key), view = std::move(view)]() mutable {
          viewCache().insert_or_assign(std::move(key), std::move(view));
        });
      });
    }
  }

 private:
  OldContentLoader(OldContentLoaderQueues queues, runtime::Clock& clock, Render render,
                   std::function<void(const std::string&)> log)
      : queues_(queues), clock_(clock), render_(std::move(render)), log_(std::move(log)) {}

  static double seconds(runtime::Clock::TimePoint t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
  }

  OldContentLoaderQueues queues_;
  runtime::Clock& clock_;
  Render render_;
  std::function<void(const std::string&)> log_;
  std::map<std::string, double> latestStreamCache_;  // output queue only
};

}  // namespace zorb::markdown
