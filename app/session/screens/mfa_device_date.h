// The second-factor devices as the recovery screens show them: the device
// (models::MfaDevice) and the date line under its name.
//
// Pure functions; any thread.
//
//   std::string line = "Last used " + mediumDate(*device.lastUsedSeconds);
#pragma once

#include <cstdint>
#include <string>

#include "app/models/mfa_device.h"

namespace zorb::session::screens {

using MfaDevice = models::MfaDevice;

// "Mar 3, 2025": abbreviated month, day and year of the date, in the
// user's time zone.
std::string mediumDate(std::int64_t secondsSince1970);

}  // namespace zorb::session::screens
