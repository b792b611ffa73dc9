// VoiceButton: the capsule button of the voice controls and of the voice
// screen's own controls: one template icon (a system symbol or an image
// asset) on a translucent capsule with the standard outline, an optional
// fill behind the icon, and a press effect (90 % size and opacity while a
// finger is down). The environment value `voiceControlsButtonIconsShown`
// hides every icon below it while the buttons keep their place and their
// taps. The button takes all the room its parent offers.
//
// Declarative node; main loop.
//
//   Node flip = VoiceButton(appui::IconName::image("zorb-flip"), [&] { flipCamera(); }).frame(48, 48);
#pragma once

#include <functional>
#include <optional>

#include "app/ui/blur_and_overlay.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// Whether the icons of the voice buttons below are drawn (default true).
const ui::EnvironmentKey<bool>& voiceControlsButtonIconsShown();

// `iconColor` tints the icon; the primary colour when none.
ui::Node VoiceButton(appui::IconName icon, std::function<void()> action, ui::Node background = ui::nodes::EmptyNode(),
                     std::optional<ui::Color> iconColor = std::nullopt);

}  // namespace zorb::voice
