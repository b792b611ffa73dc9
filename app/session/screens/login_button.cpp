/*
 * Builds a button from stacked layers that share one rounded shape: a glow at the back, the opaque
 * body over it and a border on top, with the caller's content in front. Press state comes from
 * ButtonView and drives scale and opacity, while isAnimating drives the glow, so the two effects
 * run independently. Light or dark is read from the context at each build.
 */
#include "app/session/screens/login_button.h"

#include "app/ui/button_view.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::session::screens {

using namespace ui::nodes;

namespace {

ui::ShapeSpec buttonShape(double cornerRadius) {
  ui::ShapeSpec s;
  s.kind = ui::ShapeKind::roundedRectangle;
  s.cornerRadius = cornerRadius;
  s.continuous = true;
  return s;
}

ui::Animation glowSpring() { return ui::Animation::spring(0.3, 1); }

}  // namespace

ui::Node loginButtonBody(bool dark, double cornerRadius) {
  // Over solid black, white at 0.1 gives about 26 of 255 at the top and at 0.07 about 18 at the
  // bottom.
  ui::Node overlay = dark ? LinearGradient({ui::Color::white().opacity(0.1), ui::Color::white().opacity(0.07)},
                                           ui::UnitPoint::top(), ui::UnitPoint::bottom())
                          : ColorNode(appui::dynamicColor(0x0A0A0A, 0xFFFFFF));
  return ColorNode(ui::Color::black()).overlay(overlay).clipShape(buttonShape(cornerRadius));
}

ui::Node LoginButton(bool isAnimating, std::function<void()> action, ui::Node content, double cornerRadius) {
  return Component([isAnimating, action = std::move(action), content = std::move(content),
                    cornerRadius](ui::BuildContext& ctx) {
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    const ui::ShapeSpec shape = buttonShape(cornerRadius);
    const ui::Color glowShadow = appui::dynamicColor(0xFBFBFB, 0xF8F7F5);
    return appui::ButtonView(
        action,
        [=](bool pressed) {
          // The two opacities multiply, so a busy button's glow pulses between 0.25 and 0.4. When
          // idle it stays in the tree at 0, which lets the spring fade it in and out.
          ui::Node glow = appui::PulsingContainer(isAnimating, 0.5, [=](bool pulsed) {
                            return ShapeNode(shape)
                                .fill(ui::Color::system(ui::SystemColor::label))
                                .shadow(glowShadow, 10, 0, 2)
                                .opacity(pulsed ? 0.8 : 0.5);
                          })
                              .opacity(isAnimating ? 0.5 : 0)
                              .animation(glowSpring(), isAnimating)
                              .accessibilityIdentifier("loginButton.glow");
          // Padding and width are applied before the background, so the layers fill the enlarged
          // area. The body hides the glow's fill, leaving its shadow visible around the edge.
          return content.font(ui::Font::preferred(ui::TextStyle::title3))
              .fontWeight(ui::FontWeight::medium)
              .foregroundColor(ui::Color::white())
              .tint(ui::Color::system(ui::SystemColor::label))
              .padding(ui::EdgeInsets{16, 20, 16, 20})
              .maxWidth()
              .background(ZStack({glow, loginButtonBody(dark, cornerRadius),
                                  appui::StrokeBorder::standard(shape)}))
              .scaleEffect(pressed ? 0.96 : 1)
              .opacity(pressed ? 0.5 : 1);
        },
        appui::ButtonViewOptions{.downDuration = 0.1, .upDuration = 0.5});
  });
}

}  // namespace zorb::session::screens
