#include "app/companions/screens/share_sheet_button.h"

#include "app/ui/background_highlight_view.h"
#include "platform/ui/core/image.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kButtonIconSide = 24;
constexpr double kDiscSide = 40;
constexpr double kBorderWidth = 1.5;
constexpr double kPadding = 6;

}  // namespace

ui::Node ShareSheetButton(ui::Binding<bool> isOn, ShareSheetButtonConfig config, std::function<void()> action) {
  const bool on = isOn.get();
  const ui::Image icon = ui::Image::named(config.icon, {kButtonIconSide, kButtonIconSide})
                             .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
  ui::Node background = on ? Rectangle().fill(ui::Color::white())
                           : ZStack({appui::BackgroundHighlightView(0.5, 0.1),
                                     Rectangle().fill(ui::Color::system(ui::SystemColor::label).opacity(0.03))});
  // The border lies inside the edge: a circle inset by half its width.
  const ui::Color border(175.0 / 255, 175.0 / 255, 175.0 / 255, 0.15, ui::ColorSpace::displayP3);
  return ImageNode(icon)
      .resizable()
      .foregroundColor(on ? config.tintColor : ui::Color::white())
      .frame(kButtonIconSide, kButtonIconSide)
      .shadow(ui::Color::black().withAlphaComponent(0.5), 8)
      .frame(kDiscSide, kDiscSide)
      .background(std::move(background))
      .overlay(Circle().stroke(border, kBorderWidth).padding(kBorderWidth / 2))
      .clipShape({ui::ShapeKind::circle})
      .padding(kPadding)
      .contentShape({ui::ShapeKind::rectangle})
      .onTapGesture([action = std::move(action)] {
        if (action) action();
      });
}

}  // namespace zorb::companions
