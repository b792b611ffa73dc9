/*
 * Turns a reply's growing summary into a published list that grows at a controlled pace. New lines
 * go through one subject, and the timing mode decides what listens there: a throttle that
 * publishes directly, or a queue emptied by a chain of timers. Both paths end in the same
 * publishing step. Subscriptions and timers hold the model weakly, so a pending release does not
 * keep it alive.
 */
#include "app/conversation/reasoning/zorb_card_preview_thinking_view_model.h"

#include <algorithm>

#include "app/conversation/reasoning/thinking_trace_lines.h"
#include "app/telemetry/app_log.h"

namespace zorb::conversation {

namespace {

// Adding 0.5 before the cast rounds to the nearest millisecond, so a product landing just under
// 1100 still gives 1100.
std::chrono::milliseconds toDuration(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

}  // namespace

std::shared_ptr<ZorbCardPreviewThinkingViewModel> ZorbCardPreviewThinkingViewModel::make(TimingMode mode,
                                                                                         runtime::MainLoop& loop) {
  auto model = std::make_shared<ZorbCardPreviewThinkingViewModel>(mode, loop);
  // Must follow construction: inside the constructor weak_from_this() is empty, and the
  // subscriptions would never reach the model.
  model->setUpPacing();
  return model;
}

ZorbCardPreviewThinkingViewModel::ZorbCardPreviewThinkingViewModel(TimingMode mode, runtime::MainLoop& loop)
    : timingMode(mode), loop_(loop) {}

void ZorbCardPreviewThinkingViewModel::setUpPacing() {
  std::weak_ptr<ZorbCardPreviewThinkingViewModel> weak = weak_from_this();
  if (timingMode.kind == TimingMode::Kind::throttle) {
    cancellables_.push_back(addNewLineThrottled.throttle(toDuration(timingMode.seconds), loop_, true)
                                .sink([weak](const std::string& line) {
                                  if (auto m = weak.lock()) m->publish(line);
                                }));
    return;
  }
  cancellables_.push_back(addNewLineThrottled.sink([weak](const std::string& line) {
    auto m = weak.lock();
    if (!m) return;
    m->waiting_.push_back(line);
    // While an interval is running the line just waits; the pending timer picks it up.
    if (!m->resting_) m->releaseNext();
  }));
}

// Three lines sent together with a 1.1 s interval go out at 0, 1.1 and 2.2 s. The timer at 3.3 s
// finds the queue empty and ends the rest, so the next line goes out at once.
void ZorbCardPreviewThinkingViewModel::releaseNext() {
  if (waiting_.empty()) {
    resting_ = false;
    return;
  }
  publish(waiting_.front());
  waiting_.pop_front();
  resting_ = true;
  std::weak_ptr<ZorbCardPreviewThinkingViewModel> weak = weak_from_this();
  loop_.asyncAfter(toDuration(timingMode.seconds), [weak] {
    if (auto m = weak.lock()) m->releaseNext();
  });
}

void ZorbCardPreviewThinkingViewModel::publish(const std::string& line) {
  std::vector<std::string> next = publishedLines.value();
  next.push_back(line);
  publishedLines.send(std::move(next));
}

void ZorbCardPreviewThinkingViewModel::appendNewLines(const std::vector<std::string>& summaryLines) {
  loop_.assertCurrent();
  const std::vector<std::string> fresh = thinkingTraceLines(summaryLines);
  std::vector<std::string> added;
  if (fresh.size() > lines_.size()) added.assign(fresh.begin() + static_cast<std::ptrdiff_t>(lines_.size()), fresh.end());
  // The count only: the lines are the model's reasoning, which stays out of
  // the log.
  telemetry::logMessage("Adding lines: " + std::to_string(added.size()), telemetry::LogLevel::important);
  for (const auto& line : added) addNewLineThrottled.send(line);
  lines_.clear();
  for (const auto& line : fresh) {
    if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(line);
  }
}

}  // namespace zorb::conversation
