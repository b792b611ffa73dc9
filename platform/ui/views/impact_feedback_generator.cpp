/*
 * Picks the haptic by the style's position, so kKinds must list its entries in the order of
 * ImpactStyle.
 */
#include "platform/ui/views/impact_feedback_generator.h"

namespace zorb::ui {

void ImpactFeedbackGenerator::impactOccurred() {
  static constexpr HapticKind kKinds[] = {HapticKind::impactLight, HapticKind::impactMedium, HapticKind::impactHeavy,
                                          HapticKind::impactSoft, HapticKind::impactRigid};
  system_.haptic(kKinds[static_cast<int>(style_)]);
}

}  // namespace zorb::ui
