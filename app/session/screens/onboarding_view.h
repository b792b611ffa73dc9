// OnboardingView: the screen a person without credentials sees: a
// full-bleed picture that settles into place, the logo lockup fading in, a
// tagline that types itself, an optional prompt (a server-configured
// banner for "auth", else a request to sign in for a car-account link),
// the sign-in buttons, the terms text with its two links, and, when the
// "allow_authless" gate allows it and no stored anonymous birth year is
// under the minimum age, a Skip button that continues anonymously.
// Whenever the session model asks for the push-notification permission,
// the foreground gives way to the permission view over the same picture.
//
// Declarative node; built and run on the main loop, whose clock times the
// delayed steps (they are dropped once the screen is gone). Reads the
// session model, the feature flags and the app shell's hooks through its
// context, which it observes.
//
//   auto controller = std::make_shared<OnboardingViewController>(context);
#pragma once

#include <memory>
#include <optional>

#include "app/models/traffic_banner_config.h"
#include "app/session/screens/app_shell_hooks.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node OnboardingView(std::shared_ptr<OnboardingContext> context);

// The first banner of the dynamic config "traffic_banner_ios_config" for
// the screen "auth"; a config that does not decode logs "FALLING BACK to
// empty traffic config" (warning) and counts as empty.
std::optional<models::TrafficBanner> authTrafficBanner(const OnboardingContext& context);

// Whether Skip shows: `allowAuthless`, unless the user manager exists and
// holds a birth year for which current year minus birth year is under the
// minimum age.
bool skipEligible(bool allowAuthless, const std::optional<std::optional<int>>& anonUserBirthYear, int currentYear,
                  int minimumAge);

// The minimum age of the dynamic config "settings" ("minimum_age"), 13
// when absent.
int minimumAge(const OnboardingContext& context);

// The terms line: "By continuing you agree to the Terms of Service and
// Privacy Policy.", the two names linked to the website's legal pages.
ui::AttributedString termsText(const std::string& websiteHost);

// The full-bleed picture behind the screen: a night sky over a dark
// horizon, drawn once.
const ui::Image& onboardingBackdropImage();

}  // namespace zorb::session::screens
