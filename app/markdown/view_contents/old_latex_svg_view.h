// OldLaTeXSVGView: a block formula in the oldest markdown path. It typesets
// its TeX off the main loop through the typesetter's cached display images
// and shows the result as a template image (drawn in the foreground
// colour) at its natural size: centred when it fits the width offered, in a
// horizontal scroll view without indicators, clipped at its edges, when it
// is wider. Until an image exists it is a blank area of the minimum height
// (30 points by default, scaled with the body text style). It renders when
// it appears without an image and whenever its formula (or final flag)
// changes; of renders that overlap, the latest request's image is kept. A
// failed render leaves the view as it was. It has no context menu.
//
// `blockFormulaView` is the same view for the middle generation, whose
// wide formulas scroll unclipped and whose context menu copies the TeX text
// ("Copy LaTeX") or the image as PNG ("Copy Image"; an empty pasteboard
// while there is no image) to the window's pasteboard.
//
// How formulas render comes from the environment (`formulaRenderingKey`):
// the queue renders run on, the main queue answers arrive on, and the
// typesetter. Without queues formulas stay blank.
//
// Built anywhere; evaluated on the main loop; renders run on the given
// background queue, their answers on the main queue.
//
//   Node formula = OldLaTeXSVGView{{"\\frac{a}{b}", true}}.body()
//                      .environment(formulaRenderingKey(), {&pool, &mainLoop, typesetter});
#pragma once

#include "app/markdown/formula_typesetter.h"
#include "app/markdown/latex_svg_view.h"
#include "platform/runtime/executor.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct FormulaRendering {
  runtime::Executor* background = nullptr;
  runtime::Executor* main = nullptr;
  FormulaTypesetter typesetter;
};

// No queues by default.
const ui::EnvironmentKey<FormulaRendering>& formulaRenderingKey();

struct OldLaTeXSVGView {
  DisplayedLaTeX displayedLaTeX;
  double minimumHeight = 30;  // at the default text size; scaled like body text

  ui::Node body() const;
};

// A block formula view as above; `legacy` makes the oldest renderer's twin,
// which clips the scroll view of a formula wider than the space offered and
// has no context menu.
ui::Node blockFormulaView(DisplayedLaTeX displayedLaTeX, double minimumHeight, bool legacy);

}  // namespace zorb::markdown
