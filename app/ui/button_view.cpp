/*
 * ButtonView owns the pressed flag and hands a binding to ButtonViewContent, whose press callback
 * writes it. That write rebuilds ButtonView, which calls the label again with the new value, so
 * the look of a press is decided wholly by the label. Haptics go to the window found at build
 * time, held weakly so that a stored closure does not keep it alive. StyledButton is a ready-made
 * label on top of the same path.
 */
#include "app/ui/button_view.h"

#include <memory>

#include "app/ui/color_palette.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// The second argument is the damping fraction; 1 settles without bouncing.
ui::Animation pressSpring(double response) { return ui::Animation::spring(response, 1.0); }

// The window of a build, held weakly by the closures that play haptics.
std::weak_ptr<ui::View> hostWindowOf(ui::BuildContext& ctx) {
  ui::Window* w = ctx.window();
  // Without a window the pointer is empty, and locking it later gives null.
  return w ? std::weak_ptr<ui::View>(w->sharedSelf()) : std::weak_ptr<ui::View>();
}

void playHaptic(const std::weak_ptr<ui::View>& window, const std::optional<ImpactStyle>& style,
                const std::optional<std::string>& key) {
  if (!style || !key) return;
  auto w = window.lock();
  // The downcast holds because hostWindowOf puts only a ui::Window in this pointer. A window that
  // has gone is passed on as null.
  HapticImpact::perform(static_cast<ui::Window*>(w.get()), *style, *key);
}

}  // namespace

ui::ButtonStyle UnstyledButtonStyle() {
  return [](const ui::ButtonStyleConfiguration& c) { return c.label; };
}

ui::ButtonStyle PlainButtonStyle() {
  return [](const ui::ButtonStyleConfiguration& c) {
    return c.label.foregroundColor(ui::Color::system(ui::SystemColor::label));
  };
}

ui::Node ButtonViewContent(ButtonViewOptions options, ui::Binding<bool> isPressed, std::function<void()> action,
                           std::function<ui::Node()> label) {
  return Component([options = std::move(options), isPressed, action = std::move(action),
                    label = std::move(label)](ui::BuildContext& ctx) {
    auto window = hostWindowOf(ctx);
    // The haptic comes before the action, so it is requested even if the action then changes the
    // screen.
    auto perform = [options, action, window] {
      playHaptic(window, options.actionHapticFeedbackStyle, options.actionHapticFeedbackKeyPath);
      if (action) action();
    };
    auto pressing = [options, isPressed, window](bool pressed) {
      if (pressed) {
        playHaptic(window, options.downHapticFeedbackStyle, options.downHapticFeedbackKeyPath);
        // Setting the flag inside the animation makes whatever the label derives from it, such as
        // scale or opacity, spring along. Press and release have separate responses.
        ui::withAnimation(pressSpring(options.downDuration), [&] { isPressed.set(true); });
      } else {
        ui::withAnimation(pressSpring(options.upDuration), [&] { isPressed.set(false); });
      }
    };
    // The unstyled look keeps the button from adding a press effect on top of the label's own.
    return Button(label(), perform, pressing).buttonStyle(UnstyledButtonStyle());
  });
}

ui::Node ButtonView(std::function<void()> action, std::function<ui::Node(bool isPressed)> label,
                    ButtonViewOptions options) {
  return Component([action = std::move(action), label = std::move(label),
                    options = std::move(options)](ui::BuildContext& ctx) {
    auto isPressed = ctx.state<bool>(false);
    // Read during the build and captured by value: the label sees the flag of this build, and a
    // change brings a new build.
    bool pressed = isPressed.get();
    return ButtonViewContent(options, isPressed.binding(), action, [label, pressed] { return label(pressed); });
  });
}

ui::Node pressedEffect(ui::Node content, bool isPressed) {
  return content.opacity(isPressed ? 0.5 : 1.0).scaleEffect(isPressed ? 0.98 : 1.0);
}

ui::Node StyledButton(ui::Node label, std::function<void()> action, double cornerRadius) {
  ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, cornerRadius, true};
  return ButtonView(std::move(action), [label = std::move(label), shape](bool pressed) {
    // Order matters here: padding and full width come before the fill so that the fill covers
    // them, and scale and opacity come last so that fill, text and outline shrink and fade as one.
    return label.font(ui::Font::preferred(ui::TextStyle::title3))
        .fontWeight(ui::FontWeight::medium)
        .foregroundColor(ColorPalette::contrastForeground())
        .tint(ColorPalette::contrastForeground())
        .padding(ui::Edge::horizontal, 20)
        .padding(ui::Edge::vertical, 16)
        .maxWidth()
        .background(ColorPalette::contrastFill())
        .clipShape(shape)
        .overlay(StrokeBorder::standard(shape))
        .scaleEffect(pressed ? 0.96 : 1.0)
        .opacity(pressed ? 0.5 : 1.0);
  });
}

}  // namespace zorb::appui
