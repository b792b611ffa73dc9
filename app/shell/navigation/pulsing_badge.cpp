#include "app/shell/navigation/pulsing_badge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/animation/timing.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;

namespace {
constexpr double kPulseSeconds = 1.5;
constexpr double kRingScale = 2.2;
// The ring of an 8-point dot grows by at most a third of a point a frame
// at this rate (fastest at the start of its ease-out) and fades by under
// a sixteenth of its opacity: more frames would cost more wake-ups and
// drawing, unseen.
constexpr double kRingFramesPerSecond = 20;

// The ring: a disc that scales and fades itself, a frame at a time, while
// it can be seen. A frame moves only the ring's own transform and alpha, so
// it asks nothing of the tree around it: no evaluation, no layout, and the
// frame's sketch takes every other view as it was.
class PulseRingView final : public ui::View {
 public:
  PulseRingView() { setUserInteractionEnabled(false); }
  std::string className() const override { return "PulseRingView"; }

  void setColor(ui::Color color) { setBackgroundColor(color); }

  void layoutSubviews() override {
    ui::View::layoutSubviews();
    // Assigned only when it differs: handing out the layer to change
    // counts as a change of the ring's drawing.
    const double radius = std::min(bounds().width(), bounds().height()) / 2;
    if (std::as_const(*this).layer().cornerRadius != radius) layer().cornerRadius = radius;
  }

  void didMoveToWindow() override {
    if (!window()) return;
    if (!link_) {
      link_ = ui::DisplayLink::make<PulseRingView>(
          window()->timeline(), std::static_pointer_cast<PulseRingView>(sharedSelf()),
          [](PulseRingView& ring, double now) { ring.step(now); }, kRingFramesPerSecond);
      link_->start();
    }
    // The ring itself fades to nothing at the end of each pulse: whether it
    // can be seen is whether the view it stands in can. A frame changes
    // only the ring, inside that view.
    if (superview()) link_->runWhileSeen(superview()->sharedSelf(), ui::nodes::liesUnderACover, true);
    link_->lookAgain();
  }

  ~PulseRingView() override {
    if (link_) link_->invalidate();
  }

 private:
  void step(double now) {
    if (!began_) began_ = now;
    // On the frames' grid: each pulse passes through the same few poses,
    // whose frames the window shows again rather than drawing them anew.
    constexpr auto kFramesPerPulse = static_cast<long long>(kPulseSeconds * kRingFramesPerSecond);
    const long long frame = std::llround((now - *began_) * kRingFramesPerSecond) % kFramesPerPulse;
    const PulseRing ring = pulseRingAt(static_cast<double>(frame) / kRingFramesPerSecond);
    setTransform(ui::AffineTransform::scale(ring.scale, ring.scale));
    setAlpha(ring.opacity);
  }

  std::shared_ptr<ui::DisplayLink> link_;
  std::optional<double> began_;
};

}  // namespace

PulseRing pulseRingAt(double elapsed) {
  const double t = std::fmod(std::max(0.0, elapsed), kPulseSeconds) / kPulseSeconds;
  const double eased = ui::Timing::easeOut().progress(t);
  return {1 + (kRingScale - 1) * eased, 1 - eased};
}

ui::Node PulsingBadge(ui::Color color, double size, bool pulses) {
  if (!pulses) return Circle().fill(color).frame(size, size).accessibilityIdentifier("pulsingBadge");
  const ui::Color ringColor = color.withAlphaComponent(0.6);
  return ZStack({Hosted([] { return std::make_shared<PulseRingView>(); },
                        [ringColor](ui::View& v) { static_cast<PulseRingView&>(v).setColor(ringColor); })
                     .frame(size, size),
                 Circle().fill(color).frame(size, size)})
      .accessibilityIdentifier("pulsingBadge");
}

ui::Node NavigationPromotionBadge(ui::Node content, ui::Color color, bool isActive) {
  ui::Node badge = isActive ? PulsingBadge(color, 8).transition(ui::TransitionKind::opacity).offset(0, 2) : EmptyNode();
  return content.overlay(badge, ui::Alignment::topTrailing()).animation(ui::Animation::easeInOut(), isActive);
}

}  // namespace zorb::shell::navigation
