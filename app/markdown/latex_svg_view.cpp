/*
 * Typesets a formula on the pool and hands the image back to the main loop, where `image_` is
 * written. `onAppear` and `setDisplayedLaTeX` both go through `render`, and a shared flag cleared
 * by the destructor tells a late answer that the view is gone.
 */
#include "app/markdown/latex_svg_view.h"

namespace zorb::markdown {

LaTeXSVGView::LaTeXSVGView(runtime::MainLoop& loop, runtime::ThreadPool& pool, FormulaTypesetter typesetter,
                           DisplayedLaTeX displayedLaTeX, double minimumHeight)
    : loop_(loop),
      pool_(pool),
      typesetter_(std::make_shared<const FormulaTypesetter>(std::move(typesetter))),
      displayedLaTeX_(std::move(displayedLaTeX)),
      minimumHeight_(minimumHeight) {}

// The flag is a plain bool, so the view must be destroyed on the loop, where the answers test it.
LaTeXSVGView::~LaTeXSVGView() { *alive_ = false; }

void LaTeXSVGView::onAppear() {
  loop_.assertCurrent();
  if (!image_) render(displayedLaTeX_.latexString, displayedLaTeX_.isFinal);
}

void LaTeXSVGView::setDisplayedLaTeX(DisplayedLaTeX value) {
  loop_.assertCurrent();
  if (value == displayedLaTeX_) return;
  displayedLaTeX_ = std::move(value);
  render(displayedLaTeX_.latexString, displayedLaTeX_.isFinal);
}

void LaTeXSVGView::render(std::string text, bool /*isFinal*/) {
  // The job holds the typesetter and the loop, never the view's members, so
  // a view destroyed mid-render leaves nothing dangling; the alive flag drops
  // the answer on the loop.
  pool_.post([this, &loop = loop_, alive = alive_, typesetter = typesetter_, text = std::move(text)] {
    auto image = typesetter->typesetDisplay(text);
    if (!image.ok()) return;
    loop.async([this, alive, image = image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate)] {
      if (*alive) image_ = image;
    });
  });
}

// An exact fit doesn't scroll: for an image 200 wide, an offer of 200 gives false and 199 gives
// true.
LaTeXSVGView::Layout LaTeXSVGView::layout(double availableWidth) const {
  if (!image_) return {false, minimumHeight_};
  return {availableWidth < image_->size().width, image_->size().height};
}

const std::array<LaTeXSVGView::MenuItem, 2>& LaTeXSVGView::menuItems() {
  static const std::array<MenuItem, 2> kItems = {MenuItem{"Copy LaTeX", "document.on.document"},
                                                 MenuItem{"Copy Image", "photo"}};
  return kItems;
}

}  // namespace zorb::markdown
