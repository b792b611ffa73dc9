// MainHorizontalPagerViewController: the main screen's pager (sidebar, chat,
// Lumora feed, companions). It settles like the base pager and adds the
// subject the main screen watches for a drag released to start a new
// conversation.
//
// Lives on the main loop; made and owned by the main screen.
//
//   auto pager = std::make_shared<MainHorizontalPagerViewController>(manager, avatarsEnabled);
//   pager->releasedToCreateConversation.sink([&](bool released) { ... });
#pragma once

#include "app/ui/horizontal_pager_view_controller.h"

namespace zorb::appui {

class MainHorizontalPagerViewController : public HorizontalPagerViewController {
 public:
  using HorizontalPagerViewController::HorizontalPagerViewController;
  std::string className() const override { return "MainHorizontalPagerViewController"; }

  runtime::CurrentValueSubject<bool> releasedToCreateConversation{false};

  void settleOnDetent(const HorizontalPagerResolvedDetent& detent, ui::Point& targetContentOffset) override {
    HorizontalPagerViewController::settleOnDetent(detent, targetContentOffset);
  }
};

}  // namespace zorb::appui
