/*
 * Decides whether the pager's pan may start, from the manager's flag and frames, the resolved
 * detents and the pan's own motion.
 */
#include "app/ui/horizontal_pager_scroll_view.h"

#include <cmath>

#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::appui {

HorizontalPagerScrollView::HorizontalPagerScrollView(std::shared_ptr<HorizontalPagerManager> manager)
    : ui::ScrollView(ui::Rect{}), horizontalPagerManager(std::move(manager)) {
  panGestureRecognizer()->shouldBegin = [this] { return gestureRecognizerShouldBegin(*panGestureRecognizer()); };
}

bool HorizontalPagerScrollView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  if (horizontalPagerManager && horizontalPagerManager->isScrollDisabled) return false;
  std::optional<HorizontalPagerResolvedDetents> resolved = getResolvedDetents ? getResolvedDetents() : std::nullopt;
  if (!resolved || resolved->resolvedDetents.empty()) return true;  // the platform's own answer
  // The front detent is the narrowest one and is taken for the sidebar.
  const double sidebarWidth = resolved->resolvedDetents.front().resolvedWidth;
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan) return false;
  // Measured in the superview, where the manager's frames are given; in the scroll view's own
  // space the location would shift with the offset.
  const ui::Point velocity = pan->velocity(superview());
  const ui::Point location = pan->location(superview());
  if (horizontalPagerManager) {
    if (horizontalPagerManager->voiceSwitcherFrame && horizontalPagerManager->voiceSwitcherFrame->contains(location)) {
      return false;
    }
    if (horizontalPagerManager->characterOverlayFrame &&
        horizontalPagerManager->characterOverlayFrame->contains(location)) {
      return false;
    }
  }
  // The right side is the sidebar's edge on screen: 280 wide and scrolled by 100, it lies at 180,
  // and a still touch must be beyond it.
  if (velocity.x == 0 && velocity.y == 0) return location.x > sidebarWidth - contentOffset().x;
  return std::abs(velocity.y) <= std::abs(velocity.x);
}

}  // namespace zorb::appui
