/*
 * Keeps pending timers in a map ordered by due time and then by sequence number, so the first
 * entry is the next to run; advance and runUntilIdle both drain it through runNext.
 */
#include "platform/ui/views/timeline.h"

#include <limits>

namespace zorb::ui {

ManualTimeline::ManualTimeline() : state_(std::make_shared<State>()) {}
ManualTimeline::~ManualTimeline() = default;

TimerHandle ManualTimeline::schedule(double delay, std::function<void()> fn) {
  auto key = std::make_pair(state_->now + (delay > 0 ? delay : 0), state_->sequence++);
  state_->timers.emplace(key, std::move(fn));
  // The weak pointer lets a handle outlive the timeline; cancelling then does nothing.
  std::weak_ptr<State> weak = state_;
  return TimerHandle([weak, key] {
    if (auto s = weak.lock()) s->timers.erase(key);
  });
}

std::optional<double> ManualTimeline::nextDueTime() const {
  if (state_->timers.empty()) return std::nullopt;
  return state_->timers.begin()->first.first;
}

bool ManualTimeline::runNext(double until) {
  if (state_->timers.empty()) return false;
  auto it = state_->timers.begin();
  if (it->first.first > until) return false;
  if (it->first.first > state_->now) state_->now = it->first.first;
  // The timer leaves the map before it runs, so its function can schedule or cancel timers freely.
  auto fn = std::move(it->second);
  state_->timers.erase(it);
  ++state_->run;
  fn();
  return true;
}

void ManualTimeline::advance(double seconds) {
  double until = state_->now + seconds;
  while (runNext(until)) {
  }
  if (until > state_->now) state_->now = until;
}

void ManualTimeline::runUntilIdle(int limit) {
  for (int i = 0; i < limit && runNext(std::numeric_limits<double>::infinity()); ++i) {
  }
}

}  // namespace zorb::ui
