// LoginButton: the wide, dark, rounded button of one sign-in provider on
// the onboarding screen. It shrinks to 96 % and fades to half opacity
// while pressed (springs of 0.1 s in, 0.5 s out), and while its provider is
// busy (`isAnimating`) a glow behind it fades in and pulses. The action
// runs on every tap, busy or not; the button is never disabled. It knows
// nothing of sign-in: the sign-in group decides what is busy and what a
// tap does.
//
// Declarative node; built and run on the main loop.
//
//   Node google = LoginButton(busy, [] { signIn(); }, HStack({icon, Text("Continue with Google")}), 20);
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node LoginButton(bool isAnimating, std::function<void()> action, ui::Node content, double cornerRadius);

// The button's body for an appearance: black overlaid by #0A0A0A in light,
// by a faint white gradient (0.1 to 0.07 top to bottom) in dark.
ui::Node loginButtonBody(bool dark, double cornerRadius);

}  // namespace zorb::session::screens
