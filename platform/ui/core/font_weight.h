// FontWeight and FontDesign: the system font's weights (with the platform's
// numeric weight values) and design variants.
#pragma once

namespace zorb::ui {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The platform's numeric weights: -0.8 (ultra light) .. 0 (regular) .. 0.62 (black).
constexpr double numericWeight(FontWeight w) {
  constexpr double kValues[] = {-0.8, -0.6, -0.4, 0.0, 0.23, 0.3, 0.4, 0.56, 0.62};
  return kValues[static_cast<int>(w)];
}

// Weights from semibold up count as bold when choosing a bold face.
constexpr bool isBoldWeight(FontWeight w) { return w >= FontWeight::semibold; }

enum class FontDesign { standard, rounded, serif, monospaced };

}  // namespace zorb::ui
