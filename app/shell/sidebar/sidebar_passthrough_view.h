// SidebarPassthroughView: the container the main screen puts the sidebar
// controller's view in. While the sidebar is at most 10 % shown it takes
// touches only within the sidebar's width, so the chat behind it stays
// usable; once the sidebar slides further in it hit-tests its content as
// usual. Neither the container nor the column view it holds draws anything
// of its own (the column's background is clear), so a touch that none of
// the sidebar's content takes goes on to the views behind: the page beside
// an open sidebar, or the chat under the container's empty width.
//
// Main loop only.
//
//   auto container = std::make_shared<SidebarPassthroughView>(host);
//   container->addSubview(sidebarController->viewShared());
#pragma once

#include <memory>

#include "app/shell/sidebar/sidebar_host.h"
#include "platform/ui/views/view.h"

namespace zorb::sidebar {

class SidebarPassthroughView : public ui::View {
 public:
  explicit SidebarPassthroughView(std::shared_ptr<SidebarHost> host) : host_(std::move(host)) {}

  ui::View* hitTest(ui::Point p) override {
    if (!passthroughTakesTouch(host_->sidebarShownPercent().value(), p.x, host_->sidebarWidth())) return nullptr;
    ui::View* hit = ui::View::hitTest(p);
    if (hit == this || (hit && hit->superview() == this)) return nullptr;
    return hit;
  }

 private:
  std::shared_ptr<SidebarHost> host_;
};

}  // namespace zorb::sidebar
