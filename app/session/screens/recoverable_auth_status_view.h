// RecoverableAuthStatusView: the full-screen page laid over everything
// while the session model's recoverable status asks for a step: the
// second factor (MFAView), an unconfirmed address (UnconfirmedEmailView)
// or a deleted account (DeletedUserView); nothing for `disconnected` or
// none. It follows the session model's `recoverableAuthStatus`.
//
// DeletedUserView says when the account was deleted and offers to re-enable
// it (the backend restores it; once the status is accepted the main screen
// starts afresh, the session is fully signed in and the recovery status is
// cleared 0.5 s later) or to log out.
//
// Declarative nodes; built and run on the main loop.
//
//   auto recovery = std::make_shared<ui::HostingController>(RecoverableAuthStatusView(context));
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/session/screens/app_shell_hooks.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node RecoverableAuthStatusView(std::shared_ptr<OnboardingContext> context);

ui::Node DeletedUserView(std::shared_ptr<OnboardingContext> context);

// "Your account with email <address> was deleted on <date>. Please
// re-enable your account to continue using Zorb."
std::string deletedUserDescription(const std::string& address, const std::string& date);

}  // namespace zorb::session::screens
