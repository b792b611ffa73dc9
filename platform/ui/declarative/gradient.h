// LinearGradient: a declarative node that fills its frame with a linear
// gradient (a GradientView), flexible in both directions like a colour.
//
// Built on the main loop.
//
//   Node fade = LinearGradient(GradientView::evenly({Color::black(), Color::clear()}),
//                              UnitPoint::top(), UnitPoint::bottom()).frame(std::nullopt, 32);
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::ui::nodes {

inline Node LinearGradient(std::vector<ColorStop> stops, UnitPoint start, UnitPoint end) {
  return Hosted([] { return std::make_shared<GradientView>(); },
                [stops = std::move(stops), start, end](View& v) {
                  auto& g = static_cast<GradientView&>(v);
                  g.stops = stops;
                  g.startPoint = start;
                  g.endPoint = end;
                });
}

}  // namespace zorb::ui::nodes
