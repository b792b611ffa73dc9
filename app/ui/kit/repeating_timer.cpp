#include "app/ui/kit/repeating_timer.h"

#include <cmath>

#include "platform/ui/views/view.h"

namespace zorb::appui {

RepeatingTimer::RepeatingTimer(ui::Timeline& timeline, double interval, std::function<void()> block,
                               const ui::View* shownIn)
    : state_(std::make_shared<State>(State{&timeline, interval, std::move(block), shownIn})) {
  schedule(state_, interval);
}

void RepeatingTimer::schedule(const std::shared_ptr<State>& state, double delay) {
  std::weak_ptr<State> weak = state;
  state->due = state->timeline->now() + delay;
  state->next = state->timeline->schedule(delay, [weak] {
    auto s = weak.lock();
    if (!s || !s->valid) return;
    if (s->shownIn && !s->shownIn->window()) {
      // Out of sight: no tick and no timer until the view is back.
      s->paused = true;
      s->next.release();
      return;
    }
    schedule(s, s->interval);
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

void RepeatingTimer::pause() {
  if (!state_->valid || state_->paused || !state_->shownIn || state_->shownIn->window()) return;
  state_->paused = true;
  state_->next.cancel();
}

void RepeatingTimer::resume() {
  if (!state_->valid || !state_->paused) return;
  state_->paused = false;
  // The first beat still to come: the one due now runs on the next turn.
  const double now = state_->timeline->now();
  const double interval = state_->interval;
  const double missed = std::max(0.0, std::ceil((now - state_->due) / interval - 1e-9));
  schedule(state_, std::max(0.0, state_->due + missed * interval - now));
}

void RepeatingTimer::invalidate() {
  state_->valid = false;
  state_->paused = false;
  state_->next.cancel();
}

}  // namespace zorb::appui
