// OldLaTeXSVGView: a block formula in the oldest markdown path: the
// oldest renderer's twin of the formula view (blockFormulaView with
// `legacy`). It typesets its TeX off the main loop and shows it as a template
// image at its natural size: centred when it fits the width offered, in a
// horizontal scroll view without indicators, clipped at its edges, when it is
// wider. Until an image exists it is a blank area of the minimum height (30
// points by default, scaled with the body text style). It has no context
// menu. Renders follow the environment's `formulaRenderingKey`.
//
// Built anywhere; evaluated on the main loop; renders run on the given
// background queue, their answers on the main queue.
//
//   Node formula = OldLaTeXSVGView{{"\\frac{a}{b}", true}}.body()
//                      .environment(formulaRenderingKey(), {&pool, &mainLoop, typesetter});
#pragma once

#include "app/markdown/block_formula_view.h"
#include "app/markdown/latex_svg_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct OldLaTeXSVGView {
  DisplayedLaTeX displayedLaTeX;
  double minimumHeight = 30;  // at the default text size; scaled like body text

  ui::Node body() const;
};

}  // namespace zorb::markdown
