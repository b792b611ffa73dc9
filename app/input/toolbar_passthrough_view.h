// ToolbarPassthroughView: the root view of the toolbar's window. It takes a
// touch only where one of the toolbar's interactive regions lies (the
// frames its views register in the toolbar view model) and lets every other
// touch fall through to the views beneath. While the toolbar is disabled
// every touch falls through, whatever the regions. The regions are read in
// this view's coordinates (`appui::readTouchRegion`), so they stay right
// when the screen it lies in slides, as the chat does beside the sidebar.
//
// Lives on the main loop; holds the toolbar view model strongly.
//
//   auto root = std::make_shared<ToolbarPassthroughView>(toolbar);
//   toolbar->toolbarAllowHitTest["ToolbarInputView"] = inputFrame;
#pragma once

#include <memory>

#include "app/input/toolbar/toolbar_view_model.h"
#include "app/ui/touch_region.h"

namespace zorb::input {

class ToolbarPassthroughView final : public appui::TouchRegionRootView {
 public:
  explicit ToolbarPassthroughView(std::shared_ptr<ToolbarViewModel> toolbar)
      : appui::TouchRegionRootView(ui::Rect{}), toolbar_(std::move(toolbar)) {}

  // Points are compared with the regions as they are, both in this view's
  // coordinates.
  ui::View* hitTest(ui::Point p) override {
    if (toolbar_->isDisabled()) return nullptr;
    for (const auto& [key, rect] : toolbar_->toolbarAllowHitTest) {
      if (rect.contains(p)) return ui::View::hitTest(p);
    }
    return nullptr;
  }

 private:
  std::shared_ptr<ToolbarViewModel> toolbar_;
};

}  // namespace zorb::input
