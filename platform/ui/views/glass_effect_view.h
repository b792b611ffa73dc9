// GlassEffectView: the stand-in for the system's glass material (systems
// from 26): a translucent surface in a shape, regular or identity (no
// material), optionally tinted and reacting to touches. Headless it keeps
// what it was asked to show; renderers draw it as a thin material in its
// outline, with the soft shadow and the fine rim that set the system's
// glass apart from what lies under it (a white menu over a white page).
//
// Lives on the main loop.
//
//   auto glass = std::make_shared<GlassEffectView>();
//   glass->glass = {Glass::Kind::regular, std::nullopt, true};
#pragma once

#include <optional>

#include "platform/ui/views/visual_effect_view.h"

namespace zorb::ui {

struct Glass {
  enum class Kind { identity, regular };
  Kind kind = Kind::regular;
  std::optional<Color> tint;
  bool interactive = false;
  // The glass's outline: the bounds with corners of this radius (half the
  // shorter side or more: a capsule).
  double cornerRadius = 0;
  bool operator==(const Glass&) const = default;
};

class GlassEffectView : public VisualEffectView {
 public:
  GlassEffectView() : VisualEffectView(VisualEffect{BlurStyle::systemUltraThinMaterial}) {}
  std::string className() const override { return "GlassEffectView"; }

  Glass glass;
  // Identity glass draws no material.
  void setGlass(Glass g) {
    glass = std::move(g);
    effect = glass.kind == Glass::Kind::identity ? std::nullopt
                                                 : std::optional<VisualEffect>(VisualEffect{BlurStyle::systemUltraThinMaterial});
    contentView().setBackgroundColor(glass.tint);
    const bool regular = glass.kind == Glass::Kind::regular;
    layer().cornerRadius = glass.cornerRadius;
    contentView().layer().cornerRadius = glass.cornerRadius;
    layer().shadowColor = Color::black();
    layer().shadowOpacity = regular ? kShadowOpacity : 0;
    layer().shadowRadius = 10;
    layer().shadowOffset = {0, 4};
    layer().borderWidth = regular ? 0.5 : 0;
    layer().borderColor = Color::dynamic(Color::gray(0, 0.12), Color::gray(1, 0.2));
  }

 private:
  // Of the material's translucent fill, which casts it.
  static constexpr double kShadowOpacity = 0.35;
};

}  // namespace zorb::ui
