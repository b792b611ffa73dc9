// ConstraintEngine: turns the constraints a view holds (and those of its
// subviews and their subviews) into frames during that view's layout pass,
// with the project's own simplex solver.
//
// Lives on the main loop. Stateless apart from a count of active
// constraints that lets trees without constraints skip the solver.
//
// Coordinates are the laid-out view's bounds coordinates. The view itself,
// its safe-area, margins and keyboard guides, and any subview that still
// translates its autoresizing mask, are fixed; subviews that do not are
// solved. Their intrinsic sizes join as hugging (<=) and compression
// resistance (>=) constraints at their priorities. Inside a scroll view the
// scroll view's edges mean its content area, whose solved size becomes the
// content size. A required constraint that contradicts the others is left
// out and reported in View::layoutIssues.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/core/rect.h"

namespace zorb::ui {

class View;
class LayoutGuide;

class ConstraintEngine {
 public:
  static void layout(View& view);
  static Size fittingSize(View& view, Size target, double horizontalPriority,
                          double verticalPriority);
  static void noteActivated();
  static void noteDeactivated();

  // Access for the solving pass.
  static std::vector<std::string>& issues(View& v);
  static Rect& solvedFrame(LayoutGuide& g);
};

}  // namespace zorb::ui
