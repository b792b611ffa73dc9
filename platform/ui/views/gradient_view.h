// GradientView: a view filled with a linear gradient from `startPoint` to
// `endPoint` (unit points of its bounds: (0, 0) top-leading, (1, 1)
// bottom-trailing; points outside 0 to 1 lie outside the view, and the end
// colours extend past them). Stops with no locations are spread evenly.
//
// Lives on the main loop.
//
//   auto fade = std::make_shared<GradientView>();
//   fade->stops = {{0, Color::black()}, {1, Color::clear()}};
//   fade->startPoint = UnitPoint::top();
//   fade->endPoint = UnitPoint::bottom();
#pragma once

#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

struct ColorStop {
  double location = 0;
  Color color;
  bool operator==(const ColorStop&) const = default;
};

class GradientView : public View {
 public:
  std::string className() const override { return "GradientView"; }

  std::vector<ColorStop> stops;
  UnitPoint startPoint{0.5, 0};
  UnitPoint endPoint{0.5, 1};

  // Colours spread evenly from 0 to 1.
  static std::vector<ColorStop> evenly(const std::vector<Color>& colors) {
    std::vector<ColorStop> out;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      double at = colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
      out.push_back({at, colors[i]});
    }
    return out;
  }
};

}  // namespace zorb::ui
