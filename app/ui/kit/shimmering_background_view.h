// ShimmeringBackgroundView: sweeps a soft band of light (a GradientView)
// across its bounds every 2 seconds while shimmering. The band waits wholly
// outside the view (left of it, or above it for the vertical axis) and each
// sweep carries it wholly past the other side. Owners place it behind their
// content and start or stop it with their work.
//
// Main loop only. Sweeps run on `timeline` (the window's); the repeating
// timer holds the view weakly, the one delayed first sweep strongly. The
// sweeps come only while the view is in a window: one in no window asks for
// no frames, and goes on sweeping on its old beat when it is back.
//
//   auto shimmer = std::make_shared<ShimmeringBackgroundView>(color, GradientView::Axis::horizontal, timeline);
//   shimmer->startShimmering();   // first sweep after 0.1 s, then every 2 s
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ui/kit/gradient_view.h"
#include "app/ui/kit/repeating_timer.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

class ShimmeringBackgroundView : public ui::View {
 public:
  static constexpr double kInterval = 2.0;
  static constexpr double kFirstSweepDelay = 0.1;
  static constexpr double kHorizontalSweep = 2.1;
  static constexpr double kVerticalSweep = 1.75;

  ShimmeringBackgroundView(ui::Color color, GradientView::Axis axis, ui::Timeline& timeline);
  std::string className() const override { return "ShimmeringBackgroundView"; }

  const std::shared_ptr<GradientView>& shimmeringGradientView() const { return gradient_; }
  const RepeatingTimer* shimmerTimer() const { return timer_.get(); }
  GradientView::Axis axis() const { return axis_; }
  bool isAnimating() const { return isAnimating_; }

  // Starts shimmering; does nothing while already shimmering.
  virtual void startShimmering();
  // Stops and hides the band; does nothing while idle. A first sweep
  // already queued still runs, on the hidden band.
  virtual void stopShimmering();
  // One sweep from the waiting place.
  virtual void startShimmerAnimation();

  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  std::shared_ptr<GradientView> gradient_;
  std::unique_ptr<RepeatingTimer> timer_;
  GradientView::Axis axis_;
  bool isAnimating_ = false;
  ui::Timeline& timeline_;
};

// Runs `changes` as an ease-in-out animation of `duration` seconds on the
// window's animator, or at once outside any window.
void animateSweep(ui::View& view, double duration, const std::function<void()>& changes);

}  // namespace zorb::appui
