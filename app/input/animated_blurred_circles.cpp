/*
 * Computes where the background circles stand at one instant and draws them as blurred shapes. The
 * timeline supplies the time and the geometry reader the size; both go to circles with the dark
 * trait, so no state is carried between frames.
 */
#include "app/input/animated_blurred_circles.h"

#include <cmath>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"

namespace zorb::input {

using namespace ui::nodes;

std::vector<AnimatedBlurredCircles::Circle> AnimatedBlurredCircles::circles(double seconds, double width,
                                                                            double height, bool dark) {
  // Base colours: light (0, 135/255, 1), dark (0, 160/255, 1).
  const double baseGreen = (dark ? 160.0 : 135.0) / 255.0;
  std::vector<Circle> out;
  out.reserve(kItems.size());
  for (const auto& item : kItems) {
    // The offset is in seconds and is added before the speed applies: 0.3 at -1.2 starts at -0.36
    // radians. A negative multiplier reverses the direction.
    const double angle = (seconds + item.timeOffset) * item.multiplier;
    const double r = item.radius * width;
    Circle c;
    // On a 390 x 844 canvas the first item has r = 117 and circles (39, 759.6) at a distance of
    // 58.5.
    c.centre = {item.x * width + 0.5 * r * std::cos(angle), item.y * height + 0.5 * r * std::sin(angle)};
    c.radius = r;
    c.red = 0 + item.adjustment;
    c.green = baseGreen + item.adjustment;
    c.blue = 1 + item.adjustment;
    out.push_back(c);
  }
  return out;
}

ui::Node AnimatedBlurredCirclesView() {
  return Component([](ui::BuildContext& ctx) {
    const bool dark = ctx.traits().isDark();
    return TimelineView([dark](double now) {
      return GeometryReader([dark, now](const ui::GeometryProxy& proxy) {
        const auto size = proxy.size;
        std::vector<ui::Node> shapes;
        for (const auto& c : AnimatedBlurredCircles::circles(now, size.width, size.height, dark)) {
          // Drawing clamps what the screen cannot show; the values stay unclamped.
          auto clamp = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
          // The stack aligns to the top leading corner, so subtracting the radius puts the
          // circle's middle on its centre.
          shapes.push_back(Circle()
                               .fill(ui::Color{clamp(c.red), clamp(c.green), clamp(c.blue)})
                               .frame(2 * c.radius, 2 * c.radius)
                               .blur(c.radius)
                               .offset(c.centre.x - c.radius, c.centre.y - c.radius));
        }
        return ZStack(ui::Alignment::topLeading(), std::move(shapes)).allowsHitTesting(false);
      });
    });
  });
}

}  // namespace zorb::input
