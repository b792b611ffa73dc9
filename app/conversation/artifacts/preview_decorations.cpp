#include "app/conversation/artifacts/preview_decorations.h"

#include <cmath>
#include <numbers>

#include "platform/ui/canvas/canvas.h"
#include "platform/ui/canvas/canvas_context.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/path.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

namespace {

ui::Color p3(int r, int g, int b) {
  return ui::Color::fromRGB24(static_cast<std::uint32_t>((r << 16) | (g << 8) | b), 1, ui::ColorSpace::displayP3);
}

}  // namespace

std::vector<BlurredCircleItem> defaultBlurredCircleItems() {
  return {
      {{0, 0.6}, p3(0, 202, 255), 20, 0.4, 1},
      {{0.2, 0.5}, p3(0, 126, 255), 50, 0, 2},
      {{0.5, 0.3}, p3(0, 187, 255), 60, 0.3, -1.2},
      {{0.8, 0.8}, p3(58, 108, 255), 30, 0.9, 1},
      {{1, 0.5}, p3(90, 44, 255), 20, 1.1, -2},
  };
}

ui::Point blurredCircleCenter(const BlurredCircleItem& item, double t, ui::Size size) {
  const double angle = (t + item.timeOffset) * item.multiplier;
  return {item.position.x * size.width + 20 * std::cos(angle), item.position.y * size.height + 20 * std::sin(angle)};
}

Node AnimatedBlurredCircles(std::optional<std::vector<BlurredCircleItem>> items) {
  auto list = std::make_shared<std::vector<BlurredCircleItem>>(items ? std::move(*items) : defaultBlurredCircleItems());
  auto date = std::make_shared<double>(0);
  return AnimatedCanvas(
      true, [date](double now, ui::Size) { *date = now; },
      [list, date](ui::CanvasContext& context, ui::Size size) {
        for (const BlurredCircleItem& item : *list) {
          const ui::Point c = blurredCircleCenter(item, *date, size);
          // Blurs add up: each circle is drawn through every blur so far.
          context.addBlur(item.radius);
          context.fill(ui::Path::ellipse({c.x - item.radius, c.y - item.radius, 2 * item.radius, 2 * item.radius}),
                       item.color);
        }
      });
}

Node CircleProgressView(double lineWidth, bool animating) {
  return Component([lineWidth, animating](ui::BuildContext& ctx) {
    // Spinning starts when the view appears, unless it was made spinning.
    auto spinning = ctx.state<bool>(false);
    auto date = std::make_shared<double>(0);
    const bool spins = spinning.get() && !animating;
    const ui::Color head = ui::Color::system(ui::SystemColor::label).resolved(ctx.traits());
    return AnimatedCanvas(
               spins, [date](double now, ui::Size) { *date = now; },
               [lineWidth, head, date, spins](ui::CanvasContext& context, ui::Size size) {
                 const double side = std::min(size.width, size.height);
                 const double radius = (side - lineWidth) / 2;
                 if (radius <= 0) return;
                 const ui::Point c{size.width / 2, size.height / 2};
                 const double turn = spins ? std::fmod(*date, 0.6) / 0.6 * 2 * std::numbers::pi : 0;
                 // An angular gradient from clear at angle 0 to the colour at a full turn,
                 // drawn as short arcs of interpolated alpha.
                 constexpr int kSegments = 72;
                 for (int i = 0; i < kSegments; ++i) {
                   const double a0 = turn + 2 * std::numbers::pi * i / kSegments;
                   const double a1 = turn + 2 * std::numbers::pi * (i + 1.05) / kSegments;
                   ui::Path arc;
                   arc.addArc(c, radius, a0, a1, true);
                   context.stroke(arc, head.withAlphaComponent(head.alpha() * (i + 1.0) / kSegments), lineWidth);
                 }
               })
        .onAppear([spinning] {
          if (!spinning.get()) spinning.set(true);
        });
  });
}

Node OverlayView(int count, Node content) {
  std::vector<Node> copies;
  for (int i = 0; i < count; ++i) copies.push_back(content.blendMode(ui::BlendMode::overlay).id(std::to_string(i)));
  return ZStack(std::move(copies));
}

}  // namespace zorb::conversation::artifacts
