// GlassEffectView: the stand-in for the system's glass material (systems
// from 26): a translucent surface in a shape, regular or identity (no
// material), optionally tinted and reacting to touches. Headless it keeps
// what it was asked to show; renderers draw it as a thin material.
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
    contentView().backgroundColor = glass.tint;
  }
};

}  // namespace zorb::ui
