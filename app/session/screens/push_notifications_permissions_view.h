// PushNotificationsPermissionsView: asks whether the app may send push
// notifications. Over the onboarding screen's picture it draws only a
// faint dim, and 0.1 s after it comes into view it shows the app's own
// alert. "Allow" asks the system (alert, sound and badge), refreshes the
// status, registers for remote notifications whatever the answer, records
// the status and ends the request; "Don't Allow" stores the time of the
// refusal and ends the request. A system request that fails is logged and
// also ends the request (no refusal time is stored), so the screen never
// stays dimmed without a way on.
//
// Declarative node; built and run on the main loop. The delayed alert is
// dropped once the view is gone.
//
//   Node permission = PushNotificationsPermissionsView(context);
#pragma once

#include <memory>

#include "app/session/screens/app_shell_hooks.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node PushNotificationsPermissionsView(std::shared_ptr<OnboardingContext> context);

}  // namespace zorb::session::screens
