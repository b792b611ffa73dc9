#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"

namespace zorb::imagegen {

ui::View* PassthroughOnlyHitSubviewsView::hitTest(ui::Point p) {
  for (const auto& subview : subviews()) {
    if (subview->bounds().contains(subview->convertFrom(p, this))) return View::hitTest(p);
  }
  return nullptr;
}

}  // namespace zorb::imagegen
