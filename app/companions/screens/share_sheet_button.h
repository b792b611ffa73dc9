// ShareSheetButton: the small round toggle of the clip share sheet (the
// captions switch, "captions-on" in black, and the user's voice switch,
// "mic-slash" in red). On: a white disc with the icon in its tint; off: a
// translucent disc with a white icon. The button only reads `isOn`; its
// owner flips it in `action`. 52 × 52 points with its padding, all of it
// tappable.
//
// A declarative node; built and run on the main loop.
//
//   Node captions = ShareSheetButton(binding, ShareSheetButton::captions(), [&] { controller.toggleCaptions(); });
#pragma once

#include <functional>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

struct ShareSheetButtonConfig {
  std::string icon;  // an image asset of the app
  ui::Color tintColor;

  static ShareSheetButtonConfig captions() { return {"captions-on", ui::Color::black()}; }
  static ShareSheetButtonConfig microphone() { return {"mic-slash", ui::Color::system(ui::SystemColor::systemRed)}; }
};

ui::Node ShareSheetButton(ui::Binding<bool> isOn, ShareSheetButtonConfig config, std::function<void()> action);

}  // namespace zorb::companions
