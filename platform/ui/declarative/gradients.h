// LinearGradient and RadialGradient: declarative fills of a colour gradient
// (over the whole space they are given, like a colour), drawn by a
// GradientView. Clip them to a shape or use them as a mask for other forms.
//
// Nodes; built on the main loop.
//
//   Node glow = RadialGradient({blue.opacity(0.4), Color::clear()}, UnitPoint::center(), 5, 200)
//                   .clipShape({ShapeKind::circle});
#pragma once

#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::ui::nodes {

Node LinearGradient(std::vector<Color> colors, UnitPoint startPoint, UnitPoint endPoint);
Node LinearGradient(std::vector<GradientView::Stop> stops, UnitPoint startPoint, UnitPoint endPoint);
Node RadialGradient(std::vector<Color> colors, UnitPoint center, double startRadius, double endRadius);
// The soft top-to-bottom gradient a colour is shown with as a fill style:
// slightly lighter at the top, the colour itself at the bottom.
Node StandardGradient(Color color);

}  // namespace zorb::ui::nodes
