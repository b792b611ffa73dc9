#include "app/imagegen/library/percent_count_up.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/animation/display_link.h"

namespace zorb::imagegen {
namespace {

std::string percentText(double value) { return std::to_string(static_cast<long long>(std::round(value))) + "%"; }

// A tick is due by a time it falls on, give or take the rounding of the
// timeline's sums.
constexpr double kSlack = 1e-9;

}  // namespace

PercentCountUp::PercentCountUp(ui::Timeline& timeline, std::function<void(const std::string&)> onChange)
    : timeline_(timeline) {
  s_->timeline = &timeline;
  s_->onChange = std::move(onChange);
}

void PercentCountUp::start(int percent, bool immediately) {
  s_->count = countedTo(s_->count, s_->target, timeline_.now());
  s_->next.cancel();
  stopWaiting(*s_);
  if (!immediately && percent > 0 && s_->count.current <= percent) {
    // A new beat from now, as a timer started now would keep.
    s_->target = percent;
    s_->count.beat = timeline_.now();
    s_->count.counting = true;
    scheduleNext(s_);
    return;
  }
  s_->count = {.current = static_cast<double>(percent), .beat = timeline_.now(), .counting = false};
  s_->target = percent;
  s_->show(std::to_string(percent) + "%");
}

void PercentCountUp::stop(const std::string& text) {
  s_->next.cancel();
  stopWaiting(*s_);
  s_->count = {.current = 0, .beat = timeline_.now(), .counting = false};
  s_->target = 0;
  s_->show(text);
}

void PercentCountUp::runWhileSeen(std::weak_ptr<const ui::View> view) { s_->view = std::move(view); }

double PercentCountUp::currentAnimatedProgress() const {
  return countedTo(s_->count, s_->target, timeline_.now()).current;
}

bool PercentCountUp::isCounting() const { return countedTo(s_->count, s_->target, timeline_.now()).counting; }

void PercentCountUp::step(Count& count, double target) {
  count.beat += kTickInterval;
  if (std::abs(target - count.current) < 0.1) {
    count.current = target;
    count.counting = false;
    return;
  }
  count.current += (target - count.current) * 0.1;
}

PercentCountUp::Count PercentCountUp::countedTo(Count count, double target, double now) {
  while (count.counting && count.beat + kTickInterval <= now + kSlack) step(count, target);
  return count;
}

void PercentCountUp::scheduleNext(const std::shared_ptr<State>& state) {
  // The ticks to come, up to the first that shows another text: when the
  // count settles on the text it shows, no timer is needed at all.
  if (!state->count.counting) return;
  Count ahead = state->count;
  do {
    step(ahead, state->target);
  } while (ahead.counting && percentText(ahead.current) == state->text);
  if (percentText(ahead.current) == state->text) return;
  std::weak_ptr<State> weak = state;
  const double delay = std::max(0.0, ahead.beat - state->timeline->now());
  state->next = state->timeline->schedule(delay, [weak] {
    auto s = weak.lock();
    if (s && seenOrWait(s)) showCounted(s);
  });
}

void PercentCountUp::showCounted(const std::shared_ptr<State>& state) {
  state->count = countedTo(state->count, state->target, state->timeline->now());
  if (std::string text = percentText(state->count.current); text != state->text) state->show(std::move(text));
  scheduleNext(state);
}

bool PercentCountUp::seenOrWait(const std::shared_ptr<State>& state) {
  auto view = state->view.lock();
  if (!view) return true;
  ui::Window* window = view->window();
  if (ui::DisplayLink::canBeSeen(*view)) {
    state->seenIn = window->sharedSelf();
    return true;
  }
  // Out of its window, the passes of the window it was seen in bring it
  // back as it rejoins.
  auto last = state->seenIn.lock();
  if (!window) window = static_cast<ui::Window*>(last.get());
  state->waiting = true;
  state->sight = ui::ObserverToken();
  if (!window) return false;
  std::weak_ptr<State> weak = state;
  state->sight = window->observeLayoutPasses([weak] {
    if (auto s = weak.lock()) lookAgain(s);
  });
  return false;
}

void PercentCountUp::lookAgain(const std::shared_ptr<State>& state) {
  if (!state->waiting) return;
  auto view = state->view.lock();
  if (view && !ui::DisplayLink::canBeSeen(*view)) return;
  stopWaiting(*state);
  showCounted(state);
}

void PercentCountUp::stopWaiting(State& state) {
  state.waiting = false;
  state.sight = ui::ObserverToken();
}

}  // namespace zorb::imagegen
