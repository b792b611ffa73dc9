/*
 * Draws the round icon once, as a tinted symbol over a clipped contrast background with a border
 * on top; the label form reuses that disc and adds a margin.
 */
#include "app/imagegen/input/image_input_buttons.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

ui::Color primaryColor() { return ui::Color::system(ui::SystemColor::label); }

ui::Node CircleIconButtonLabel(const std::string& asset, double inputButtonLength) {
  // For a length of 48 the disc is 40 points, and 4 points on each side bring the label back to
  // 48.
  return CircleIconDisc(asset, inputButtonLength - 8).padding(4);
}

ui::Node CircleIconDisc(const std::string& asset, double disc) {
  const ui::ShapeSpec circle{ui::ShapeKind::circle};
  return ImageNode(ui::Image::named(asset, {17, 17}))
      .foregroundColor(primaryColor())
      .frame(disc, disc)
      .background(ZStack({appui::BackgroundContrastView(0.2, 0.2), ColorNode(primaryColor().opacity(0.2))})
                      .clipShape(circle))
      .overlay(appui::StrokeBorder::alt(circle));
}

}  // namespace zorb::imagegen
