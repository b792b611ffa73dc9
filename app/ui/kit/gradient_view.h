// GradientView: a band of one colour that fades in from transparent to 75 %
// in the middle and out again, along a horizontal or vertical axis. The
// shimmer views sweep it across their content. Its stops are set again on
// every appearance change, so dynamic colours follow light and dark.
//
// Main loop only.
//
//   auto band = std::make_shared<GradientView>(ui::Color::white(), GradientView::Axis::horizontal);
#pragma once

#include <string>

#include "platform/ui/views/gradient_view.h"

namespace zorb::appui {

class GradientView : public ui::GradientView {
 public:
  enum class Axis { vertical, horizontal };

  GradientView(ui::Color color = ui::Color::white(), Axis axis = Axis::vertical);
  std::string className() const override { return "ShimmerGradientView"; }

  Axis axis() const { return axis_; }
  void setAxis(Axis axis);
  const ui::Color& color() const { return color_; }
  void setColor(ui::Color color);

  virtual void updateGradient();
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  Axis axis_;
  ui::Color color_;
};

}  // namespace zorb::appui
