// VisualEffectView: a blur or vibrancy material behind its content view.
// Headless it keeps the effect for rendering and tests; its content view
// fills it.
//
// Lives on the main loop. Owns its content view.
//
//   auto glass = std::make_shared<VisualEffectView>(BlurStyle::systemMaterial);
//   glass->contentView().addSubview(label);
#pragma once

#include <optional>

#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/views/drawn_value.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

enum class BlurStyle {
  extraLight,
  light,
  dark,
  regular,
  prominent,
  systemUltraThinMaterial,
  systemThinMaterial,
  systemMaterial,
  systemThickMaterial,
  systemChromeMaterial,
};

struct VisualEffect {
  BlurStyle style = BlurStyle::systemMaterial;
  bool vibrancy = false;
  // A blur radius in points of its own instead of the style's.
  std::optional<double> blurRadius;
  // False: the blur alone, without the style's colour over it (a custom
  // blur whose own tint lies over it).
  bool materialFill = true;
  bool operator==(const VisualEffect&) const = default;
};

class VisualEffectView : public View {
 public:
  explicit VisualEffectView(std::optional<VisualEffect> effect = std::nullopt)
      : effect(*this, effect), content_(std::make_shared<View>()) {
    content_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    addSubview(content_);
  }
  explicit VisualEffectView(BlurStyle style) : VisualEffectView(VisualEffect{style, false}) {}
  std::string className() const override { return "VisualEffectView"; }

  // Null: no effect (a fully faded blur).
  DrawnValue<std::optional<VisualEffect>> effect;
  // How much of the effect shows, 0..1: what a paused animation from no
  // effect to `effect` leaves at its fraction.
  DrawnValue<double> effectFraction{*this, 1};
  // How strongly the effect shows across the view: the alpha of an image
  // stretched over its bounds (0: none of it, 255: all of it), so a
  // progressive blur fades along its mask, its colour with it. None: the
  // same strength everywhere.
  DrawnValue<std::optional<PixelBuffer>> strengthMask{*this, std::nullopt};
  View& contentView() { return *content_; }

  void layoutSubviews() override {
    View::layoutSubviews();
    content_->setFrame(bounds());
  }

 private:
  std::shared_ptr<View> content_;
};

}  // namespace zorb::ui
