// UnevenRoundedRectangleView: a bubble with four independent corner radii,
// drawn by a shape view kept at the back of its subviews. In light
// appearance it fills with the base fill colour at 50 % and strokes the
// base stroke colour 0.75 wide; in dark appearance at 10 % and 2 wide. A
// change of appearance lays it out again.
//
// Lives on the main loop.
//
//   auto bubble = std::make_shared<UnevenRoundedRectangleView>();
//   bubble->bottomTrailing = 4;
//   bubble->setFrame({0, 0, 320, 200});
#pragma once

#include <memory>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ShapeView;
}

namespace zorb::appui {

class UnevenRoundedRectangleView : public ui::View {
 public:
  UnevenRoundedRectangleView();
  std::string className() const override { return "UnevenRoundedRectangleView"; }

  double topLeading = 24;
  double topTrailing = 24;
  double bottomTrailing = 12;
  double bottomLeading = 24;
  ui::Color baseFillColor = ui::Color::white();
  ui::Color baseStrokeBorderColor = ui::Color::system(ui::SystemColor::label);

  // The outline for `rect`; each radius is limited to half the shorter side.
  static ui::Path outline(const ui::Rect& rect, double topLeading, double topTrailing, double bottomTrailing,
                          double bottomLeading);

  const ui::ShapeView& shape() const { return *shape_; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  std::shared_ptr<ui::ShapeView> shape_;
};

}  // namespace zorb::appui
