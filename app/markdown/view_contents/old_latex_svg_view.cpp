#include "app/markdown/view_contents/old_latex_svg_view.h"

namespace zorb::markdown {

ui::Node OldLaTeXSVGView::body() const { return blockFormulaView(displayedLaTeX, minimumHeight, true); }

}  // namespace zorb::markdown
