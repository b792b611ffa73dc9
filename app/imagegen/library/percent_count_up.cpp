#include "app/imagegen/library/percent_count_up.h"

#include <cmath>

namespace zorb::imagegen {
namespace {

std::string percentText(double value) { return std::to_string(static_cast<long long>(std::round(value))) + "%"; }

}  // namespace

PercentCountUp::PercentCountUp(ui::Timeline& timeline, std::function<void(const std::string&)> onChange)
    : timeline_(timeline) {
  s_->onChange = std::move(onChange);
}

void PercentCountUp::start(int percent, bool immediately) {
  if (!immediately && percent > 0 && s_->current <= percent) {
    s_->timer.reset();
    s_->target = percent;
    std::weak_ptr<State> weak = s_;
    s_->timer = std::make_unique<appui::RepeatingTimer>(timeline_, kTickInterval, [weak] {
      if (auto state = weak.lock()) tick(state);
    });
    return;
  }
  s_->timer.reset();
  s_->current = s_->target = percent;
  s_->show(std::to_string(percent) + "%");
}

void PercentCountUp::stop(const std::string& text) {
  s_->timer.reset();
  s_->current = s_->target = 0;
  s_->show(text);
}

void PercentCountUp::tick(const std::shared_ptr<State>& state) {
  if (std::abs(state->target - state->current) < 0.1) {
    state->current = state->target;
    // Dropping the timer inside its own block: the block was copied out.
    auto finished = std::move(state->timer);
    state->show(percentText(state->target));
    return;
  }
  state->current += (state->target - state->current) * 0.1;
  state->show(percentText(state->current));
}

}  // namespace zorb::imagegen
