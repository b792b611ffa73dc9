/*
 * Builds a view's glass surface as a node tree. Each build reads the system version and whether a
 * control menu is presenting, then picks one of three results: the system's glass, the bare
 * content, or the clipped content with a plate and light layered around it. In the last case a
 * drag gesture may write a pressed flag and a translation into component state, and one pure
 * function turns them into opacity, brightness, scale and z-order.
 */
#include "app/ui/glass_modifier.h"

#include <algorithm>
#include <cmath>

#include "app/ui/control_menu_host_view_controller.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/glass_effect_view.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::ShapeSpec GlassShape::shape() const {
  switch (kind) {
    case Kind::roundedRectangle: return {ui::ShapeKind::roundedRectangle, cornerRadius, true};
    case Kind::circle: return {ui::ShapeKind::circle};
    case Kind::capsule: return {ui::ShapeKind::capsule, 0, true};
    case Kind::rectangle: return {ui::ShapeKind::rectangle};
  }
  return {};
}

const ui::EnvironmentKey<bool>& isGlassKey() {
  static const ui::EnvironmentKey<bool> key{"isGlass", false};
  return key;
}

GlassPressLook glassPressLook(bool p, ui::Size drag) {
  // A drag counts in units of 400 per axis, without its sign, so left and right stretch alike.
  const double nx = std::abs(drag.width) / 400, ny = std::abs(drag.height) / 400;
  GlassPressLook look;
  look.contentOpacity = p ? 0.8 : 1;
  look.zIndex = p ? 999 : 0;
  // The light grows with the length of the drag and stops at 0.2: a drag of 240 by 320 gives 0.6
  // and 0.8, length 1, so 0.1 + 0.1.
  look.brightness = p ? 0.1 + std::min(0.1 * std::sqrt(nx * nx + ny * ny), 0.1) : 0;
  // The stretch has no such limit and is separate per axis: the same drag scales by 1.08 across
  // and 1.09 down.
  look.scaleX = (p ? 1.05 : 1) + (p ? 0.05 * nx : 0);
  look.scaleY = (p ? 1.05 : 1) + (p ? 0.05 * ny : 0);
  return look;
}

namespace {

ui::Node plate(const GlassOptions& options) {
  ui::ShapeSpec s = options.shape.shape();
  // A tint replaces the blur instead of colouring it. The blur has to be clipped to the shape,
  // while the tint is a filled shape already.
  ui::Node bottom = options.tint ? ShapeNode(s).fill(*options.tint)
                                 : CustomBlurEffectViewRepresentable(12, std::nullopt, 0.5).clipShape(s);
  return ZStack({bottom, ShapeNode(s).stroke(ui::Color::white().opacity(0.15), 1)})
      .shadow(ui::Color::black().opacity(0.15), 18, 0, 4)
      .accessibilityIdentifier("glassPlate");
}

ui::Node systemGlass(ui::Node content, const GlassOptions& options, bool menu) {
  ui::Glass glass;
  glass.tint = options.tint;
  if (!options.isEnabled || menu) {
    glass.kind = ui::Glass::Kind::identity;
  } else {
    glass.interactive = options.isInteractive;
  }
  ui::ShapeSpec s = options.shape.shape();
  // The glass draws its own outline (and the shadow outside it): not clipped.
  switch (options.shape.kind) {
    case GlassShape::Kind::roundedRectangle: glass.cornerRadius = options.shape.cornerRadius; break;
    case GlassShape::Kind::circle:
    case GlassShape::Kind::capsule: glass.cornerRadius = 1e6; break;  // clamped to half the shorter side
    case GlassShape::Kind::rectangle: break;
  }
  // The fade is applied before the background, so it takes only the content; isGlassKey follows
  // isEnabled and ignores the menu.
  return content.clipShape(s)
      .opacity(menu ? 0 : 1)
      .animation(ui::Animation::defaultAnimation())
      .environment(isGlassKey(), options.isEnabled)
      .background(Hosted([] { return std::make_shared<ui::GlassEffectView>(); },
                         [glass](ui::View& v) { static_cast<ui::GlassEffectView&>(v).setGlass(glass); })
                      .accessibilityIdentifier("systemGlass"));
}

}  // namespace

ui::Node glassEffect(ui::Node content, GlassOptions options) {
  return Component([content, options](ui::BuildContext& ctx) {
    auto isPressed = ctx.state<bool>(false);
    auto dragAmount = ctx.state<ui::Size>({});
    const bool menu = ctx.environment(ControlMenuEnvironment::isControlMenuPresenting());
    const ui::SystemVersion version = ctx.environment(ui::SystemVersion::key());
    // Tested before isEnabled: disabled glass still gets its hosted view here, while the older
    // path below adds only the environment value, with no clip, plate or menu fade.
    if (version.isAtLeast(26)) return systemGlass(content, options, menu);
    if (!options.isEnabled) return content.environment(isGlassKey(), false);

    ui::ShapeSpec s = options.shape.shape();
    GlassPressLook look = glassPressLook(isPressed.get(), dragAmount.get());
    const ui::Animation spring = ui::Animation::spring(0.5, 0.7);
    // The order matters: opacity comes before the plate, which keeps its strength when the content
    // dims, and scaling comes after plate and light so that all three swell together.
    ui::Node glazed = content.clipShape(s)
                          .opacity(menu ? 0 : 1)
                          .environment(isGlassKey(), true)
                          .opacity(look.contentOpacity)
                          .accessibilityIdentifier("glassContent")
                          .background(plate(options))
                          // Brightness: white light over content and plate.
                          .overlay(ShapeNode(s).fill(ui::Color::white().opacity(look.brightness)).allowsHitTesting(false))
                          .scaleEffect(look.scaleX, look.scaleY)
                          .animation(spring)
                          // Pressed, the surface draws above its siblings.
                          .zIndex(look.zIndex);
    if (!options.isInteractive || !version.isAtLeast(18)) return glazed;
    const ui::Animation pressSpring = ui::Animation::spring(0.3, 0.6);
    return glazed.simultaneousGesture(ui::Gesture::drag(
        0,
        [isPressed, dragAmount, pressSpring](const ui::DragValue& d) {
          // Only the first change of a press sets the flag, inside the press spring; the
          // translation is set outside it.
          if (!isPressed.get()) ui::withAnimation(pressSpring, [&] { isPressed.set(true); });
          dragAmount.set({d.translation.x, d.translation.y});
        },
        [isPressed, dragAmount, pressSpring](const ui::DragValue&) {
          ui::withAnimation(pressSpring, [&] {
            isPressed.set(false);
            dragAmount.set({});
          });
        }));
  });
}

}  // namespace zorb::appui
