// LoginButtons: the group of sign-in buttons at the bottom of the
// onboarding screen: the social network Vane (through its own app when it
// is installed, first in the column then; through the accounts site
// otherwise, last), Google, Apple and, after "Other options", e-mail. Each
// tap records "auth_login_tapped" with its provider and starts the session
// model's flow; the busy provider's button shows a spinner and a glow;
// failures end in the shared error alert (a web sign-in the user cancelled
// ends silently).
//
// The group mirrors the session model's `authOptions` (a native Vane tap
// made before its option is ready waits for it behind a progress
// indicator) and `currentLoadingAuthProvider`.
//
// Declarative node; built and run on the main loop. Sign-in tasks hold the
// model; what they do to the group afterwards (alerts) is skipped once the
// group is gone.
//
//   Node buttons = LoginButtons(context, showAllLoginOptions.binding());
#pragma once

#include <memory>
#include <string>

#include "app/session/screens/app_shell_hooks.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

// The URL whose answer tells whether the social network's app is installed.
inline constexpr const char* kVaneAppURL = "quillet://";

ui::Node LoginButtons(std::shared_ptr<OnboardingContext> context, ui::Binding<bool> showAllLoginOptions);

// The alert message when the native Vane option could not be prepared.
inline constexpr const char* kNativeVaneOptionFailedMessage =
    "Please try a different login method (failed to get auth option for native Vane)";

}  // namespace zorb::session::screens
