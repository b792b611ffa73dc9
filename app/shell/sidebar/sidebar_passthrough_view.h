// SidebarPassthroughView: the container the main screen puts the sidebar
// controller's view in. While the sidebar is at most 10 % shown it takes
// touches only within the sidebar's width, so the chat behind it stays
// usable; once the sidebar slides further in it takes them all.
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
    return ui::View::hitTest(p);
  }

 private:
  std::shared_ptr<SidebarHost> host_;
};

}  // namespace zorb::sidebar
