// AgeVerificationView: asks for the year of birth before an age-restricted
// feature opens: a heading, a wheel of years (2024 down to 1900, 2000 at
// first) and "Continue", which hands the chosen year to `action` each time
// it is pressed. It judges nothing and never closes itself: its host
// applies the age rules and closes the sheet.
//
// Declarative node; built and run on the main loop.
//
//   Node sheet = AgeVerificationView([host](int year) { host->report(year); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

ui::Node AgeVerificationView(std::function<void(int year)> action);

// The selectable years, newest first.
const std::vector<int>& selectableBirthYears();

}  // namespace zorb::session::screens
