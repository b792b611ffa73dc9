// HorizontalPagerManager: what the main screen tells the horizontal pager
// about itself: areas where a pan must not page (the voice switcher, the
// character overlay), whether paging is off, and whether a page change it
// started is still running.
//
// Lives on the main loop; one per main screen, shared by the screen and its
// pager.
//
//   auto manager = std::make_shared<HorizontalPagerManager>();
//   manager->voiceSwitcherFrame = ui::Rect{120, 700, 150, 44};
#pragma once

#include <optional>

#include "platform/ui/core/rect.h"

namespace zorb::appui {

struct HorizontalPagerManager {
  // In the coordinates of the pager scroll view's superview.
  std::optional<ui::Rect> voiceSwitcherFrame;
  std::optional<ui::Rect> characterOverlayFrame;
  bool isScrollDisabled = false;
  // Set by the main screen before an animated page change; the pager clears
  // it when the user takes over or the page comes to rest.
  bool triggeringSidebarProgrammatically = false;
};

}  // namespace zorb::appui
