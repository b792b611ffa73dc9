/*
 * Creates shared UI objects on first use and keeps them: the colour and key for the whole process,
 * the generators for each HapticImpacts.
 */
#include "app/telemetry/analytics_view_utilities.h"

namespace zorb::telemetry {

const ui::Color& systemBackgroundColor() {
  static const ui::Color color = ui::Color::system(ui::SystemColor::systemBackground);
  return color;
}

const ui::EnvironmentKey<std::optional<ui::GeometryProxy>>& geometryEnvironmentKey() {
  static const ui::EnvironmentKey<std::optional<ui::GeometryProxy>> key{"GeometryEnvironmentKey", std::nullopt};
  return key;
}

void HapticImpacts::performHapticImpact(ui::ImpactStyle style, std::optional<bool> setting) {
  // Returns before the lookup, so a disabled setting creates no generator.
  if (!setting || !*setting) return;
  // Medium shares the light generator.
  const ui::ImpactStyle generatorStyle = style == ui::ImpactStyle::medium ? ui::ImpactStyle::light : style;
  auto& generator = generators_[static_cast<std::size_t>(generatorStyle)];
  if (!generator) generator = std::make_unique<ui::ImpactFeedbackGenerator>(generatorStyle, system_);
  generator->impactOccurred();
}

// Medium never fills a slot of its own: a light impact followed by a medium one counts as 1.
int HapticImpacts::generatorCount() const {
  int n = 0;
  for (const auto& g : generators_) n += g != nullptr;
  return n;
}

}  // namespace zorb::telemetry
