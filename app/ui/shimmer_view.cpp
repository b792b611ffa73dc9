#include "app/ui/shimmer_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ui/app_environment.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

double ShimmerAnimation::progress(double elapsed) const {
  const double cycle = delay + duration;
  if (cycle <= 0 || elapsed < 0) return 0;
  const double k = std::floor(elapsed / cycle);
  const double local = elapsed - k * cycle;
  double f = duration > 0 ? std::clamp((local - delay) / duration, 0.0, 1.0) : 1;
  if (autoreverses && static_cast<long>(k) % 2 == 1) f = 1 - f;
  return f;
}

const std::vector<ui::Color>& shimmerDefaultGradient() {
  static const std::vector<ui::Color> g{ui::Color::white().opacity(0.3), ui::Color::white(), ui::Color::white().opacity(0.3)};
  return g;
}

const std::vector<ui::Color>& shimmerSoftGradient() {
  static const std::vector<ui::Color> g{ui::Color::white().opacity(0.3), ui::Color::white().opacity(0.7),
                                        ui::Color::white().opacity(0.3)};
  return g;
}

namespace {

ui::UnitPoint lerp(ui::UnitPoint a, ui::UnitPoint b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

}  // namespace

ui::Node shimmering(ui::Node content, bool active, ShimmerAnimation animation, std::vector<ui::Color> gradient,
                    double bandSize, ShimmerMode mode, Shimmer::Direction direction) {
  return Component([content, active, animation, gradient, bandSize, mode, direction](ui::BuildContext& ctx) {
    if (!active) return content;
    const auto gate = ctx.environment(AppEnvironment::featureGate());
    if (!Shimmer::isShimmering(active, gate && gate(Shimmer::kFeatureGate))) return content;
    // When the sweep started: set once, right after the view comes on screen.
    auto startedAt = ctx.state<std::optional<double>>(std::nullopt);
    const bool rtl = ctx.traits().layoutDirection == ui::LayoutDirection::rightToLeft;
    const double min = Shimmer::minimum(bandSize), max = Shimmer::maximum(bandSize);
    const Shimmer::Points before = Shimmer::points(direction, rtl, true, min, max);
    const Shimmer::Points after = Shimmer::points(direction, rtl, false, min, max);
    ui::Node band = TimelineView([startedAt, animation, before, after, gradient](double now) {
      const double f = startedAt.get() ? animation.progress(now - *startedAt.get()) : 0;
      return LinearGradient(gradient, lerp(before.start, after.start, f), lerp(before.end, after.end, f))
          .accessibilityIdentifier("shimmerBand");
    });
    ui::Node shown;
    switch (mode.kind) {
      case ShimmerMode::Kind::mask: shown = content.mask(band); break;
      case ShimmerMode::Kind::overlay: shown = content.overlay(band.blendMode(mode.blendMode).ignoresSafeArea()); break;
      case ShimmerMode::Kind::background: shown = content.background(band.ignoresSafeArea()); break;
    }
    ui::Window* window = ctx.window();
    return shown.onAppear([startedAt, window] {
      if (!window) return;
      ui::Timeline* timeline = &window->timeline();
      timeline->post(0, [startedAt, timeline] {
        if (!startedAt.get()) startedAt.set(timeline->now());
      });
    });
  });
}

ui::Node shimmering(ui::Node content, bool active, bool autoreverses, double duration, double delay) {
  return shimmering(std::move(content), active, {duration, delay, autoreverses}, shimmerDefaultGradient(), 0.8,
                    ShimmerMode::mask(), Shimmer::Direction::vertical);
}

namespace {

// The repeating swing of a pulsing container; cancelled when it stops.
// `wanted` is the container's latest `isPulsing`: a swing that outlives it
// (its view left the window before the stop was applied) ends itself.
// `host` is the hosting view the container is drawn in: a swing that finds
// it in no window stops there, and sets `stalled` so that the container's
// next evaluation, which the host runs once it is in a window again, starts
// it anew.
struct PulseDriver {
  ui::TimerHandle timer;
  bool wanted = false;
  std::weak_ptr<ui::View> host;
};

void swing(const ui::State<bool>& pulse, const ui::State<bool>& stalled, ui::Timeline* timeline, double duration,
           const std::shared_ptr<PulseDriver>& driver) {
  driver->timer = timeline->schedule(duration, [pulse, stalled, timeline, duration,
                                                weak = std::weak_ptr<PulseDriver>(driver)] {
    auto d = weak.lock();
    if (!d || !d->wanted) return;
    auto host = d->host.lock();
    if (!host || !host->window()) {
      stalled.set(true);
      return;
    }
    ui::withAnimation(ui::Animation::linear(duration), [&] { pulse.set(!pulse.get()); });
    swing(pulse, stalled, timeline, duration, d);
  });
}

}  // namespace

ui::Node PulsingContainer(bool isPulsing, double duration, std::function<ui::Node(bool phase)> content) {
  return Component([isPulsing, duration, content](ui::BuildContext& ctx) {
    auto shouldPulse = ctx.state<bool>(false);
    auto pulse = ctx.state<bool>(false);
    auto stalled = ctx.state<bool>(false);
    auto driver = ctx.state<std::shared_ptr<PulseDriver>>(std::make_shared<PulseDriver>()).get();
    driver->wanted = isPulsing;
    driver->host = ctx.hostView().sharedSelf();
    ui::Window* window = ctx.window();
    ui::Timeline* timeline = window ? &window->timeline() : nullptr;
    return content(pulse.get())
        .onAppear([shouldPulse, driver, timeline] {
          if (!timeline) return;
          timeline->post(0.1, [shouldPulse, driver] {
            if (driver->wanted && !shouldPulse.get()) shouldPulse.set(true);
          });
        })
        .onChange<bool>(isPulsing, [shouldPulse, driver](const bool&, const bool& now) {
          // The swing stops at once: the settling back to rest below waits
          // for the next build, which a view out of its window never gets.
          if (!now) driver->timer.cancel();
          shouldPulse.set(now);
        })
        .onChange<bool>(shouldPulse.get(), [pulse, stalled, timeline, duration, driver](const bool&, const bool& now) {
          driver->timer.cancel();
          ui::withAnimation(ui::Animation::linear(duration), [&] { pulse.set(now); });
          if (now && timeline) swing(pulse, stalled, timeline, duration, driver);
        })
        .onChange<bool>(stalled.get(), [pulse, stalled, timeline, duration, driver](const bool&, const bool& now) {
          // Back in a window after the swing stopped out of it.
          if (!now) return;
          stalled.set(false);
          if (driver->wanted && timeline) swing(pulse, stalled, timeline, duration, driver);
        });
  });
}

}  // namespace zorb::appui
