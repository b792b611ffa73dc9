// GradientView: a view that fills its bounds with a colour gradient, along
// a line between two unit points (axial) or in rings around a centre
// (radial, with radii in points), as a gradient layer does. Colours may be
// dynamic; they resolve where the view is drawn. Outside the stops the end
// colours extend.
//
// Lives on the main loop; plain drawing state read by renderers.
//
//   auto fade = std::make_shared<GradientView>();
//   fade->stops = {{0, Color::black()}, {1, Color::clear()}};
//   fade->startPoint = UnitPoint::leading();
//   fade->endPoint = UnitPoint::trailing();
#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class GradientView : public View {
 public:
  enum class Kind { axial, radial };
  struct Stop {
    double location = 0;  // 0 at the start, 1 at the end
    Color color;
    bool operator==(const Stop&) const = default;
  };

  GradientView() { pollDrawing(); }
  std::string className() const override { return "GradientView"; }
  // Its settings below are assigned without its knowing: it is polled.
  bool drawingChangedSincePoll() override;

  Kind kind = Kind::axial;
  std::vector<Stop> stops;
  // Axial: the line the gradient runs along, in the bounds' unit square.
  UnitPoint startPoint = UnitPoint::top();
  UnitPoint endPoint = UnitPoint::bottom();
  // Radial: the centre, and the radii of the first and last stop in points.
  UnitPoint center = UnitPoint::center();
  double startRadius = 0;
  double endRadius = 0;

  // Evenly spread stops for `colors`.
  static std::vector<Stop> evenStops(const std::vector<Color>& colors) {
    std::vector<Stop> out;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      out.push_back({colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0,
                     colors[i]});
    }
    return out;
  }

 private:
  // What its drawing reads, and what it read when last polled: compared
  // where they stand, copied only when they differ.
  using Drawn = std::tuple<Kind, std::vector<Stop>, UnitPoint, UnitPoint, UnitPoint, double, double>;
  auto drawing() const { return std::tie(kind, stops, startPoint, endPoint, center, startRadius, endRadius); }
  std::optional<Drawn> drawn_;
};

inline bool GradientView::drawingChangedSincePoll() {
  if (drawn_ == drawing()) return false;
  drawn_ = drawing();
  return true;
}

}  // namespace zorb::ui
