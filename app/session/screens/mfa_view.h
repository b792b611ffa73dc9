// MFAView: the second-factor step of the account-recovery screen. It lists
// the account's devices, lets the user pick one and starts a verification
// for it; for an authenticator app it takes the six-character one-time
// password and finishes the verification, after which the session is fully
// signed in and, 0.5 s later, the recovery status is cleared. Security keys
// can be picked but not completed here: their step points to the account
// site. "Try another way" signs out.
//
// Log lines name the step and the error only: the code, the challenge and
// the session never reach the log.
//
// MFADeviceView is one row of the device list; SelectedMFADeviceView the
// chosen device with its code entry.
//
// Declarative nodes; built and run on the main loop. Alerts and state
// changes after a remote call are dropped once the step is gone.
//
//   Node step = MFAView(context);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/mfa_device_date.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node MFAView(std::shared_ptr<OnboardingContext> context);

ui::Node MFADeviceView(MfaDevice device, std::function<void()> action);

ui::Node SelectedMFADeviceView(std::shared_ptr<OnboardingContext> context, MfaDevice device,
                               ui::Binding<std::string> otp, std::function<void()> cancel);

// `otp` cut to its first six characters (whole code points).
std::string limitOneTimeCode(const std::string& otp);
// The number of characters (code points) of `text`.
std::size_t characterCount(const std::string& text);

// The system symbol of a device type: "app.badge", "key" or "circle".
const char* mfaDeviceSymbol(int deviceType);

}  // namespace zorb::session::screens
