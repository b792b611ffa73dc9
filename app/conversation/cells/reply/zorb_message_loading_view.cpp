/*
 * Builds three dots and a hidden text line, and runs the line's waiting, fade and shimmer on the
 * timeline. Entering a superview calls scheduleProcessingLabel, which resets the line and queues
 * reveal; reveal fades it in and then gives it a repeating shimmer timer. The line's alpha of 0
 * doubles as the mark that it is hidden, which the delayed step in reveal checks. The dots' pulses
 * are kept as data, and opacityAt works out a pulse's value for a given time.
 */
#include "app/conversation/cells/reply/zorb_message_loading_view.h"

#include <cmath>

#include "app/ui/kit/shimmering_background_view.h"
#include "platform/ui/animation/timing.h"
#include "platform/ui/core/system_color.h"

namespace zorb::conversation {

double ZorbMessageLoadingView::Pulse::opacityAt(double time) const {
  if (time < beginTime) return from;
  const double phase = std::fmod(time - beginTime, 2 * duration) / duration;  // 0..2
  const double t = phase <= 1 ? phase : 2 - phase;
  return from + (to - from) * ui::Timing::easeInOut().progress(t);
}

ZorbMessageLoadingView::ZorbMessageLoadingView(bool showProcessingLabel,
                                               const featureflags::ParameterStore& conversationStore,
                                               ui::Timeline& timeline)
    : showProcessingDelay_(conversationStore.getDouble("message_show_still_loading_delay", 4.0)),
      processingText_(conversationStore.getString("still_loading_label", "Processing...")),
      showProcessingLabel_(showProcessingLabel),
      timeline_(timeline) {
  for (int i = 0; i < 3; ++i) {
    auto dot = ui::View::make({0, 0, dotSize, dotSize});
    dot->setBackgroundColor(ui::Color::system(ui::SystemColor::label));
    dot->layer().cornerRadius = dotSize / 2;
    dot->setAlpha(startOpacity);
    dot->setClipsToBounds(true);
    addSubview(dot);
    dotViews_.push_back(dot);
  }
  processingLabel_ = std::make_shared<appui::ShimmeringTextView>(processingText_);
  processingLabel_->setFont(ui::Font::preferred(ui::TextStyle::callout).italic());
  processingLabel_->setAlpha(0);
  addSubview(processingLabel_);
  // The dots brighten 0.2 s apart.
  const double now = timeline_.now();
  // One `now` serves the whole loop, so the begin times are exactly now, now + 0.2 and now + 0.4,
  // counted from construction and not from placement.
  for (int i = 0; i < 3; ++i) {
    pulses_.push_back({"opacityAnimation" + std::to_string(i), now + i * 0.2, startOpacity, endOpacity, 1});
  }
}

void ZorbMessageLoadingView::didMoveToSuperview() {
  View::didMoveToSuperview();
  // Taken out (its cell shows the reply now), the line has nothing to
  // reveal: placed again, it is hidden and queued anew.
  if (!superview()) {
    reveal_.cancel();
    return;
  }
  scheduleProcessingLabel();
}

// Safe to repeat: the old timer and the pending reveal are dropped first, so one reveal at most is
// waiting. Setting alpha to 0 also stops a shimmer step that reveal has already posted.
void ZorbMessageLoadingView::scheduleProcessingLabel() {
  if (processingLabel_->shimmerTimer) processingLabel_->shimmerTimer->invalidate();
  processingLabel_->shimmerTimer.reset();
  processingLabel_->setAlpha(0);
  reveal_.cancel();
  if (!showProcessingLabel_) return;
  std::weak_ptr<ui::View> weak = sharedSelf();
  reveal_ = timeline_.schedule(showProcessingDelay_, [weak] {
    if (auto self = weak.lock()) static_cast<ZorbMessageLoadingView&>(*self).reveal();
  });
}

void ZorbMessageLoadingView::reveal() {
  auto line = processingLabel_;
  appui::animateSweep(*line, kFadeIn, [line] { line->setAlpha(1); });
  std::weak_ptr<appui::ShimmeringTextView> weakLine = line;
  // Waits out the fade, so that the shimmer starts on a fully visible line.
  timeline_.post(kFadeIn, [weakLine, this, weakSelf = std::weak_ptr<ui::View>(sharedSelf())] {
    auto self = weakSelf.lock();
    auto l = weakLine.lock();
    if (!self || !l || l->alpha() == 0) return;  // hidden again meanwhile
    if (l->shimmerTimer) l->shimmerTimer->invalidate();
    // The line shimmers only while it is in a window: a loading cell kept
    // off screen asks for no frames.
    l->shimmerTimer = std::make_unique<appui::RepeatingTimer>(
        timeline_, kShimmerInterval,
        [weakLine] {
          // The line owns this timer, so a strong capture here would keep the line alive forever.
          if (auto target = weakLine.lock()) target->startShimmerAnimation();
        },
        l.get());
    // Starts the first sweep now instead of one interval later.
    l->shimmerTimer->fire();
  });
}

void ZorbMessageLoadingView::didMoveToWindow() {
  View::didMoveToWindow();
  // Before the reveal there is no timer, and nothing to pause or resume.
  if (!processingLabel_->shimmerTimer) return;
  window() ? processingLabel_->shimmerTimer->resume() : processingLabel_->shimmerTimer->pause();
}

ui::Size ZorbMessageLoadingView::sizeThatFits(ui::Size size) const {
  // The huge proposal measures the text unwrapped. The hidden line is counted too, so its reveal
  // leaves the height as it was: a 20-point line gives 56 from the start.
  const double line = processingLabel_->sizeThatFits({1e6, 1e6}).height;
  return {size.width, line + topPadding + dotSize + verticalSpacing};
}

void ZorbMessageLoadingView::layoutSubviews() {
  View::layoutSubviews();
  for (std::size_t i = 0; i < dotViews_.size(); ++i) {
    // The dots start at x 0, 12 and 24.
    dotViews_[i]->setFrame({static_cast<double>(i) * (dotSize + spacing), topPadding, dotSize, dotSize});
  }
  processingLabel_->sizeToFit();
  const ui::Size line = processingLabel_->bounds().size;
  processingLabel_->setFrame({0, topPadding + dotSize + verticalSpacing, line.width, line.height});
}

}  // namespace zorb::conversation
