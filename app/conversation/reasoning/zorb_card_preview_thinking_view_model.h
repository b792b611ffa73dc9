// ZorbCardPreviewThinkingViewModel: paces the lines of the card-style
// thinking preview. Each new version of a reply's research summary lines
// yields the lines not taken in before, and these are released to
// `publishedLines` at a steady pace: with `throttle`, at most one line per
// interval (the latest of each interval; the rest are dropped); with
// `minimumInterval`, every line, in order, at least the interval apart.
//
// Lives on the main loop it is made with; releases arrive there. Lines still
// waiting when the model goes are dropped.
//
//   auto model = ZorbCardPreviewThinkingViewModel::make(TimingMode::throttle(1.1), loop);
//   model->appendNewLines(reply.allSummaryLines());
//   model->publishedLines.sink([&](const auto& lines) { show(lines); });
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

class ZorbCardPreviewThinkingViewModel : public std::enable_shared_from_this<ZorbCardPreviewThinkingViewModel> {
 public:
  struct TimingMode {
    enum class Kind { throttle, minimumInterval };
    Kind kind = Kind::throttle;
    double seconds = 1.1;
    static TimingMode throttle(double seconds) { return {Kind::throttle, seconds}; }
    static TimingMode minimumInterval(double seconds) { return {Kind::minimumInterval, seconds}; }
  };

  static std::shared_ptr<ZorbCardPreviewThinkingViewModel> make(TimingMode mode, runtime::MainLoop& loop);

  const TimingMode timingMode;
  // The lines taken in, without repeats.
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines released to the view, in release order.
  runtime::CurrentValueSubject<std::vector<std::string>> publishedLines{std::vector<std::string>{}};
  // Every new line, before pacing.
  runtime::PassthroughSubject<std::string> addNewLineThrottled;

  // Takes the current summary lines; sends the ones past those taken in.
  void appendNewLines(const std::vector<std::string>& summaryLines);

  ZorbCardPreviewThinkingViewModel(TimingMode mode, runtime::MainLoop& loop);

 private:
  void setUpPacing();
  void publish(const std::string& line);
  void releaseNext();

  runtime::MainLoop& loop_;
  std::vector<std::string> lines_;
  runtime::CancellableSet cancellables_;
  // minimumInterval: lines waiting, and whether the interval after the last
  // release is still running.
  std::deque<std::string> waiting_;
  bool resting_ = false;
};

}  // namespace zorb::conversation
