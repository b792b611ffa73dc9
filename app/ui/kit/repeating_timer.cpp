#include "app/ui/kit/repeating_timer.h"

namespace zorb::appui {

RepeatingTimer::RepeatingTimer(ui::Timeline& timeline, double interval, std::function<void()> block)
    : state_(std::make_shared<State>(State{&timeline, interval, std::move(block), {}, true})) {
  schedule(state_);
}

void RepeatingTimer::schedule(const std::shared_ptr<State>& state) {
  std::weak_ptr<State> weak = state;
  state->next = state->timeline->schedule(state->interval, [weak] {
    auto s = weak.lock();
    if (!s || !s->valid) return;
    schedule(s);
    // A copy: the block may invalidate the timer.
    auto block = s->block;
    block();
  });
}

void RepeatingTimer::fire() {
  if (!state_->valid) return;
  auto block = state_->block;
  block();
}

void RepeatingTimer::invalidate() {
  state_->valid = false;
  state_->next.cancel();
}

}  // namespace zorb::appui
