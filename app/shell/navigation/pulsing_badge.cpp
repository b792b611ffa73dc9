#include "app/shell/navigation/pulsing_badge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/ui/animation/timing.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;

namespace {
constexpr double kPulseSeconds = 1.5;
constexpr double kRingScale = 2.2;
// The ring of a dot a few points wide moves well under a point a frame at
// this rate; twice as many frames would cost twice the drawing, unseen.
constexpr double kRingFramesPerSecond = 30;
}  // namespace

PulseRing pulseRingAt(double elapsed) {
  const double t = std::fmod(std::max(0.0, elapsed), kPulseSeconds) / kPulseSeconds;
  const double eased = ui::Timing::easeOut().progress(t);
  return {1 + (kRingScale - 1) * eased, 1 - eased};
}

ui::Node PulsingBadge(ui::Color color, double size, bool pulses) {
  if (!pulses) return Circle().fill(color).frame(size, size).accessibilityIdentifier("pulsingBadge");
  return Component([color, size](ui::BuildContext& ctx) {
    // When this badge first drew: kept without notifying, since the
    // timeline redraws it every frame anyway.
    auto start = ctx.state<std::shared_ptr<std::optional<double>>>(std::make_shared<std::optional<double>>());
    auto appeared = start.get();
    return TimelineView([color, size, appeared](double now) {
      if (!*appeared) *appeared = now;
      const PulseRing ring = pulseRingAt(now - **appeared);
      return ZStack({Circle()
                         .fill(color.withAlphaComponent(0.6))
                         .frame(size, size)
                         .scaleEffect(ring.scale)
                         .opacity(ring.opacity),
                     Circle().fill(color).frame(size, size)})
          .accessibilityIdentifier("pulsingBadge");
    }, kRingFramesPerSecond);
  });
}

ui::Node NavigationPromotionBadge(ui::Node content, ui::Color color, bool isActive) {
  ui::Node badge = isActive ? PulsingBadge(color, 8).transition(ui::TransitionKind::opacity).offset(0, 2) : EmptyNode();
  return content.overlay(badge, ui::Alignment::topTrailing()).animation(ui::Animation::easeInOut(), isActive);
}

}  // namespace zorb::shell::navigation
