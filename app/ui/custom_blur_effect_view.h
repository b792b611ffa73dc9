// CustomBlurEffectView: a live blur of what lies behind it, at a blur radius
// of its own, laid over with a tint colour at a chosen alpha. The blur is a
// visual-effect view with an explicit radius; the tint is a view of its own
// over the blur. A new radius replaces the effect view (and its effect); a
// new tint or alpha only recolours the tint view.
//
// `CustomBlurEffectViewRepresentable` puts one into a declarative tree; it is
// made once from its values, and later values do not reach it.
//
// Lives on the main loop. Owns its effect view and tint view.
//
//   auto blur = std::make_shared<CustomBlurEffectView>(Color::black(), 8, 0.1);
//   blur->setBlurRadius(12);  // a new effect view
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {

class CustomBlurEffectView : public ui::View {
 public:
  CustomBlurEffectView(std::optional<ui::Color> colorTint, double blurRadius, double colorTintAlpha);
  std::string className() const override { return "CustomBlurEffectView"; }

  double blurRadius() const { return blurRadius_; }
  void setBlurRadius(double radius);
  const std::optional<ui::Color>& colorTint() const { return colorTint_; }
  void setColorTint(std::optional<ui::Color> tint);
  double colorTintAlpha() const { return colorTintAlpha_; }
  void setColorTintAlpha(double alpha);

  ui::VisualEffectView& visualEffectView() const { return *visualEffectView_; }
  ui::View& tintView() const { return *tintView_; }

 private:
  void recreateEffectView();
  void retint();

  double blurRadius_;
  std::optional<ui::Color> colorTint_;
  double colorTintAlpha_;
  std::shared_ptr<ui::VisualEffectView> visualEffectView_;
  std::shared_ptr<ui::View> tintView_;
};

// A CustomBlurEffectView made once from the three values.
ui::Node CustomBlurEffectViewRepresentable(double radius, std::optional<ui::Color> color, double colorAlpha);

}  // namespace zorb::appui
