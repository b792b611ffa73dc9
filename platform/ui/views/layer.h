// Layer: the drawing attributes of a view that sit below its geometry:
// anchor point, corner radius and curve, border, shadow, mask and a
// transform of the picture alone.
//
// Lives on the main loop, as part of its View; a plain aggregate.
//
//   view->layer().cornerRadius = 12;
//   view->layer().cornerCurve = CornerCurve::continuous;
//   view->layer().shadowOpacity = 0.2f;
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/core/affine_transform.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/unit_point.h"

namespace zorb::ui {

class View;

enum class CornerCurve { circular, continuous };

// Which corners a corner radius rounds (the platform's masked corners).
namespace Corner {
inline constexpr unsigned minXMinY = 1;
inline constexpr unsigned maxXMinY = 2;
inline constexpr unsigned minXMaxY = 4;
inline constexpr unsigned maxXMaxY = 8;
inline constexpr unsigned all = 15;
}  // namespace Corner

struct Layer {
  UnitPoint anchorPoint = UnitPoint::center();
  double cornerRadius = 0;
  CornerCurve cornerCurve = CornerCurve::circular;
  unsigned maskedCorners = Corner::all;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  double shadowOpacity = 0;
  Point shadowOffset{0, -3};
  double shadowRadius = 3;
  // Clips the view's content to its bounds (with the corner radius).
  bool masksToBounds = false;
  // The mask's alpha, in the view's bounds coordinates, limits what shows.
  std::shared_ptr<View> mask;
  double zPosition = 0;
  // Applied on top of the view's transform when it is drawn, about the
  // same anchor, and nowhere else: the view's frame, hit testing and
  // conversions stay as they are (a presenter pushed back behind a sheet
  // still lays out as the screen it is).
  AffineTransform drawingTransform;
  // Clips the drawn content to the bounds (with the corner radius), as
  // `masksToBounds` does, for the picture alone: hit testing and the views'
  // own bounds do not change.
  bool drawingClipsToBounds = false;
};

}  // namespace zorb::ui
