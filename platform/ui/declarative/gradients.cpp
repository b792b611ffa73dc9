/*
 * Builds nodes backed by a GradientView. Each function captures its stops and geometry in a
 * closure, and gradientNode pairs that closure with the factory that makes the view. Lists of
 * plain colours are turned into stops once, when the node is built, and the closure then copies
 * them into the view.
 */
#include "platform/ui/declarative/gradients.h"

#include <memory>

namespace zorb::ui::nodes {

namespace {

// The cast below holds because the factory passed beside it makes nothing but GradientViews.
Node gradientNode(std::function<void(GradientView&)> configure) {
  return Hosted([] { return std::make_shared<GradientView>(); },
                [configure = std::move(configure)](View& v) { configure(static_cast<GradientView&>(v)); });
}

}  // namespace

Node LinearGradient(std::vector<GradientView::Stop> stops, UnitPoint startPoint, UnitPoint endPoint) {
  return gradientNode([stops = std::move(stops), startPoint, endPoint](GradientView& g) {
    g.kind = GradientView::Kind::axial;
    g.stops = stops;
    g.startPoint = startPoint;
    g.endPoint = endPoint;
  });
}

Node LinearGradient(std::vector<Color> colors, UnitPoint startPoint, UnitPoint endPoint) {
  return LinearGradient(GradientView::evenStops(colors), startPoint, endPoint);
}

Node RadialGradient(std::vector<Color> colors, UnitPoint center, double startRadius, double endRadius) {
  return gradientNode([stops = GradientView::evenStops(colors), center, startRadius, endRadius](GradientView& g) {
    g.kind = GradientView::Kind::radial;
    g.stops = stops;
    g.center = center;
    g.startRadius = startRadius;
    g.endRadius = endRadius;
  });
}

Node StandardGradient(Color color) {
  // A white wash of 15 % over the colour at the top.
  Color top = Color::dynamic([color](const TraitCollection& t) {
    // Each channel moves 15 % of its distance to 1, so 0.2 becomes 0.32 and 1 stays 1; alpha is
    // kept. Resolving inside the closure lets the wash follow the traits.
    Color c = color.resolved(t).toSRGB();
    return Color{c.red() + (1 - c.red()) * 0.15, c.green() + (1 - c.green()) * 0.15,
                 c.blue() + (1 - c.blue()) * 0.15, c.alpha()};
  });
  // Naming the vector type selects the overload that takes colours.
  return LinearGradient(std::vector<Color>{top, color}, UnitPoint::top(), UnitPoint::bottom());
}

}  // namespace zorb::ui::nodes
