// ContentUpdater: turns a burst of streamed text updates into one update
// after a pause: every version sent into `relay` reaches `textUpdater`
// subscribers only once 0.3 s have passed without a newer one, and then only
// the newest. Also the two rendering settings of the markdown views.
//
// Threading: send from any thread; subscribers run on the main loop given.
//
//   ContentUpdater updater(mainLoop);
//   auto sub = updater.textUpdater().sink([&](const std::string& t) { render(t); });
//   updater.relay().send(text);
#pragma once

#include <chrono>
#include <string>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::markdown {

enum class MarkdownRenderingMode { immediate, optimized };
enum class MarkdownRenderingThread { main, background };

class ContentUpdater {
 public:
  static constexpr std::chrono::milliseconds kQuietPeriod{300};

  explicit ContentUpdater(runtime::Executor& mainLoop)
      : textUpdater_(relay_.debounce(kQuietPeriod, mainLoop)) {}

  runtime::PassthroughSubject<std::string>& relay() { return relay_; }
  const runtime::Publisher<std::string>& textUpdater() const { return textUpdater_; }

 private:
  runtime::PassthroughSubject<std::string> relay_;
  runtime::Publisher<std::string> textUpdater_;
};

}  // namespace zorb::markdown
