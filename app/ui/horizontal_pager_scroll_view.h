// HorizontalPagerScrollView: the pager's scroll view. Its pan begins only
// when paging is allowed: never while the manager turns scrolling off,
// inside the voice switcher or the character overlay, or for a pan that is
// more vertical than horizontal; a pan without velocity begins only right
// of the sidebar's edge on screen.
//
// Lives on the main loop. Holds the manager strongly and asks the pager
// through the two providers, which hold it weakly.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/horizontal_pager_detent.h"
#include "app/ui/horizontal_pager_manager.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::appui {

class HorizontalPagerScrollView : public ui::ScrollView {
 public:
  explicit HorizontalPagerScrollView(std::shared_ptr<HorizontalPagerManager> manager);
  std::string className() const override { return "HorizontalPagerScrollView"; }

  const std::shared_ptr<HorizontalPagerManager> horizontalPagerManager;
  std::function<double()> getToolbarHeight;
  std::function<std::optional<HorizontalPagerResolvedDetents>()> getResolvedDetents;

  // Whether `recognizer` may begin (the pan of this scroll view asks).
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer);
};

}  // namespace zorb::appui
