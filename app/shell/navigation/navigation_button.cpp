/*
 * Wraps a label in a fixed-height, tappable frame shifted toward its screen edge, and builds
 * label-coloured image icons that can serve as that label.
 */
#include "app/shell/navigation/navigation_button.h"

#include "platform/ui/core/image.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;

ui::Node NavigationButton(ui::Node label, NavigationAlignment alignment, std::function<void()> action,
                          double buttonHeight, double buttonWidth) {
  const bool leading = alignment == NavigationAlignment::leading;
  // The content shape comes after both frames, so the whole padded area takes taps, not just the
  // icon itself.
  ui::Node framed = label.padding(ui::Edge::horizontal, buttonWidth * 8 / 46)
                        .frame(buttonWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               leading ? ui::Alignment::trailing() : ui::Alignment::leading())
                        .frame(std::nullopt, buttonHeight)
                        .contentShape({ui::ShapeKind::rectangle});
  // Padding and nudge scale with the width: at 46 they are 8 and 16, the nudge negative for a
  // leading button.
  const double nudge = buttonWidth * 16 / 46;
  return Button(framed, std::move(action)).offset(leading ? -nudge : nudge, 0);
}

ui::Node navigationAssetIcon(const std::string& asset, double offsetSize) {
  return ImageNode(ui::Image::named(asset, {24, 24}))
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .offset(0, -0.07 * offsetSize);
}

}  // namespace zorb::shell::navigation
