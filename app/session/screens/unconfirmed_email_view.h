// UnconfirmedEmailView: the recovery step for an account whose e-mail
// address is not confirmed. "Verify" opens the accounts site outside the
// app, where the confirmation is completed; "Logout" clears the recovery
// and signs out. Each time the app becomes active while the step is shown
// it asks the backend for the session's status; once it is accepted the
// step finishes the recovery once: the main screen starts afresh, the
// session becomes fully signed in and, 0.5 s later, the recovery status is
// cleared. A status that is not accepted changes nothing.
//
// Declarative node; built and run on the main loop.
//
//   Node step = UnconfirmedEmailView(context);
#pragma once

#include <memory>
#include <string>

#include "app/session/screens/app_shell_hooks.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node UnconfirmedEmailView(std::shared_ptr<OnboardingContext> context);

// "Please verify your <address> email to continue using Zorb."
std::string unconfirmedEmailDescription(const std::string& address);

}  // namespace zorb::session::screens
