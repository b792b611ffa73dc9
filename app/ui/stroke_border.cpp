/*
 * Builds outline nodes whose colour and width are picked when the node is built, from the
 * environment and the current appearance. standard and alt differ only in the environment key they
 * hand to outline, which reads the border, lets resolve choose the pair and passes it to
 * strokeInside.
 */
#include "app/ui/stroke_border.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

ui::Color primary(double opacity) { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(opacity); }

ui::Node outline(const ui::EnvironmentKey<StrokeBorder>& key, ui::ShapeSpec shape,
                 std::optional<ui::Color> customLight, std::optional<ui::Color> customDark) {
  // The key is captured by reference, so it must outlive the node; both callers pass
  // function-local statics, which do. The shape is owned by the closure and copied on each build,
  // so the component can be built again.
  return Component([&key, shape = std::move(shape), customLight, customDark](ui::BuildContext& ctx) {
    auto [color, width] = ctx.environment(key).resolve(ctx.traits().isDark(), customLight, customDark);
    return StrokeBorder::strokeInside(shape, color, width);
  });
}

}  // namespace

const ui::EnvironmentKey<StrokeBorder>& StrokeBorder::standardStrokeBorder() {
  // The initialiser is positional: dark colour, light colour, dark width, light width.
  static const ui::EnvironmentKey<StrokeBorder> key{"standardStrokeBorder",
                                                    StrokeBorder{primary(0.05), primary(0.1), 2, 0.75}};
  return key;
}

const ui::EnvironmentKey<StrokeBorder>& StrokeBorder::altStrokeBorder() {
  static const ui::EnvironmentKey<StrokeBorder> key{"altStrokeBorder",
                                                    StrokeBorder{primary(0.05), primary(0.05), 1, 1}};
  return key;
}

std::pair<ui::Color, double> StrokeBorder::resolve(bool dark, const std::optional<ui::Color>& customLightColor,
                                                   const std::optional<ui::Color>& customDarkColor) const {
  // With only a custom light colour set, dark appearance still gets darkColor and darkLineWidth,
  // while light gets the custom colour at lightLineWidth.
  if (dark) return {customDarkColor.value_or(darkColor), darkLineWidth};
  return {customLightColor.value_or(lightColor), lightLineWidth};
}

ui::Node StrokeBorder::standard(ui::ShapeSpec shape, std::optional<ui::Color> customLightColor,
                                std::optional<ui::Color> customDarkColor) {
  return outline(standardStrokeBorder(), std::move(shape), std::move(customLightColor), std::move(customDarkColor));
}

ui::Node StrokeBorder::alt(ui::ShapeSpec shape, std::optional<ui::Color> customLightColor,
                           std::optional<ui::Color> customDarkColor) {
  return outline(altStrokeBorder(), std::move(shape), std::move(customLightColor), std::move(customDarkColor));
}

ui::Node StrokeBorder::strokeInside(ui::ShapeSpec shape, const ui::Color& color, double width) {
  // A shape's stroke is drawn on the shape inset by half the line width (the
  // corner radius shrinking with it), so the line stays within the frame.
  return ShapeNode(std::move(shape)).stroke(color, width);
}

}  // namespace zorb::appui
