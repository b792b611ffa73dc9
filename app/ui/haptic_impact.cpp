/*
 * Maps impact styles to haptic kinds and sends them to a window's system services, asking a
 * shared, replaceable settings reader first where a setting gates the haptic.
 */
#include "app/ui/haptic_impact.h"

#include "platform/ui/views/window.h"

namespace zorb::appui {

std::function<bool(const std::string&)>& HapticImpact::userSettings() {
  static std::function<bool(const std::string&)> reader;
  return reader;
}

std::optional<ui::HapticKind> HapticImpact::generatorKind(ImpactStyle style) {
  switch (style) {
    case ImpactStyle::light:
    case ImpactStyle::medium: return ui::HapticKind::impactLight;
    case ImpactStyle::heavy: return ui::HapticKind::impactHeavy;
    case ImpactStyle::soft: return ui::HapticKind::impactSoft;
    case ImpactStyle::rigid: return ui::HapticKind::impactRigid;
  }
  return std::nullopt;
}

void HapticImpact::perform(ui::Window* window, ImpactStyle style, const std::string& settingKey) {
  const auto& settings = userSettings();
  // The reader is tested before it is called, since calling an empty std::function throws. Without
  // a window the setting is not even read.
  if (!window || !settings || !settings(settingKey)) return;
  if (auto kind = generatorKind(style)) window->system().haptic(*kind);
}

void HapticImpact::softImpactOccurred(ui::Window* window) {
  if (window) window->system().haptic(ui::HapticKind::impactSoft);
}

}  // namespace zorb::appui
