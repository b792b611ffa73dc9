/*
 * Works directly on the retained views and controllers it is handed and keeps no state of its own;
 * the one lasting effect is a static scroll view default. The searches return pointers or
 * references into the live tree, so a result is good only while that view or controller exists.
 */
#include "app/ui/view_controller_utilities.h"

#include <string>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::appui {

void pinToSuperviewEdges(ui::View& view) {
  ui::View* superview = view.superview();
  if (!superview) return;
  // Left on, the autoresizing mask would add constraints of its own that compete with the four
  // below.
  view.setTranslatesAutoresizingMaskIntoConstraints(false);
  ui::LayoutConstraint::activate({
      view.topAnchor().constraintEqualTo(superview->topAnchor()),
      view.rightAnchor().constraintEqualTo(superview->rightAnchor()),
      view.bottomAnchor().constraintEqualTo(superview->bottomAnchor()),
      view.leftAnchor().constraintEqualTo(superview->leftAnchor()),
  });
}

ui::View* findFirstResponder(ui::View& view) {
  if (view.isFirstResponder()) return &view;
  for (const auto& sub : view.subviews()) {
    if (ui::View* found = findFirstResponder(*sub)) return found;
  }
  return nullptr;
}

void removeChildViewController(bool finished, ui::ViewController& from, ui::ViewController& to,
                               ui::ViewController& parent) {
  if (!finished) return;
  from.view()->removeFromSuperview();
  from.removeFromParent();
  to.didMoveToParent(&parent);
}

void installAppScrollViewDefaults() { ui::ScrollView::defaultDelaysContentTouches() = false; }

bool isLumoraScreen(const ui::ViewController& controller) {
  // Whole names are compared, so a new screen of this kind is not descended into until its name is
  // listed here.
  const std::string name = controller.className();
  return name == "LumoraFeedViewController" || name == "LumoraLibraryViewController" ||
         name == "LumoraLightboxViewController";
}

ui::ViewController& topMostViewControllerInLumoraStack(ui::ViewController& controller) {
  ui::ViewController* current = &controller;
  // `controller` itself is not tested: a settings screen that presents the feed, which presents an
  // alert, yields the feed.
  while (ui::ViewController* presented = current->presentedViewController()) {
    if (!isLumoraScreen(*presented)) break;
    current = presented;
  }
  return *current;
}

}  // namespace zorb::appui
