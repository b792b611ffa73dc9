/*
 * Picks the source view's look from its animation and whether the menu is up; scaleAndFade makes
 * the source grow, blur and vanish.
 */
#include "app/ui/control_menu.h"

namespace zorb::appui {

ControlMenu::SourceAppearance ControlMenu::sourceAppearance(const AnchorAnimation& animation,
                                                            bool presented) {
  switch (animation.kind) {
    case AnchorAnimation::Kind::none:
      return {};
    case AnchorAnimation::Kind::scaleAndFade:
      return presented ? SourceAppearance{2, 15, 0, {}}
                       : SourceAppearance{animation.baseScale, 0, 1, {}};
    case AnchorAnimation::Kind::custom:
      // The custom values describe the presented look alone, so dismissal returns to the defaults.
      return presented
                 ? SourceAppearance{animation.scale, animation.blur, animation.opacity, animation.offset}
                 : SourceAppearance{};
  }
  return {};
}

}  // namespace zorb::appui
