// ButtonView: the app's standard tappable control. It wraps any content in
// a button whose pressed flag springs in (0.1 s) when a finger goes down and
// back out (0.5 s) when it lifts, and hands the flag to the label so the
// label can dim or shrink itself; the springs never overshoot. It may play
// an impact haptic on touch-down and another when the action fires, each
// only when both its style and its user setting are given and the setting
// is on. One tap, or an activation without touch, runs the action once; a
// press dragged away and cancelled only springs back.
//
// pressedEffect is the standard pressed look (half opacity, 98 % scale);
// StyledButton is the full-width solid button (96 % and half opacity when
// pressed); UnstyledButtonStyle shows a button's label unchanged, so that
// ButtonView alone decides how a press looks.
//
// Declarative nodes; built and run on the main loop.
//
//   Node copy = ButtonView([&] { copyText(); }, [](bool pressed) {
//     return pressedEffect(Image(copyIcon), pressed);
//   });
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ui/haptic_impact.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct ButtonViewOptions {
  // Touch-down haptic, played when both are set and the setting is on.
  std::optional<ImpactStyle> downHapticFeedbackStyle;
  std::optional<std::string> downHapticFeedbackKeyPath;
  // Haptic played as the action fires, under the same rule.
  std::optional<ImpactStyle> actionHapticFeedbackStyle;
  std::optional<std::string> actionHapticFeedbackKeyPath;
  // Spring responses, in seconds, of the press-in and release animations.
  double downDuration = 0.1;
  double upDuration = 0.5;
};

ui::Node ButtonView(std::function<void()> action, std::function<ui::Node(bool isPressed)> label,
                    ButtonViewOptions options = {});

// The inner view of ButtonView: a button over `label` that writes the
// pressed flag through `isPressed`.
ui::Node ButtonViewContent(ButtonViewOptions options, ui::Binding<bool> isPressed, std::function<void()> action,
                           std::function<ui::Node()> label);

ui::Node pressedEffect(ui::Node content, bool isPressed);

ui::Node StyledButton(ui::Node label, std::function<void()> action, double cornerRadius);

ui::ButtonStyle UnstyledButtonStyle();

// The plain look: the label in the primary colour (where it sets none),
// with no press styling of the platform's own.
ui::ButtonStyle PlainButtonStyle();

}  // namespace zorb::appui
