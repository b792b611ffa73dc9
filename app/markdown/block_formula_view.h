// blockFormulaView: a block formula (display mathematics) of the two older
// markdown paths. It typesets its TeX off the main loop through the
// typesetter's cached display images and shows the result as a template
// image (drawn in the foreground colour) at its natural size: centred when it
// fits the width offered, in a horizontal scroll view without indicators when
// it is wider. Until an image exists it is a blank area of the minimum height
// (scaled with the body text style). It renders when it appears without an
// image and whenever its formula (or final flag) changes; of renders that
// overlap, the latest request's image is kept. A failed render leaves the
// view as it was.
//
// The middle generation's formula has a context menu that copies the TeX
// text ("Copy LaTeX") or the image as PNG ("Copy Image"; an empty pasteboard
// while there is no image) to the window's pasteboard. The oldest
// renderer's twin (`legacy`, shown as OldLaTeXSVGView) clips the scroll view
// of a formula wider than the space offered and has no context menu.
//
// How formulas render comes from the environment (`formulaRenderingKey`):
// the queue renders run on, the main queue answers arrive on, and the
// typesetter. Without queues formulas stay blank.
//
// Built anywhere; evaluated on the main loop; renders run on the given
// background queue, their answers on the main queue.
//
//   Node formula = blockFormulaView({"\\frac{a}{b}", true}, 30, false)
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

// `minimumHeight` is at the default text size; `legacy` makes the oldest
// renderer's twin.
ui::Node blockFormulaView(DisplayedLaTeX displayedLaTeX, double minimumHeight, bool legacy);

}  // namespace zorb::markdown
