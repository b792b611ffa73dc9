// MfaDevice: one second-factor device of the account, as the recovery
// screens show it: its id, name, kind and when it was last used. Made from
// the account service's wire record in one place (mfaDevicesFromWire).
//
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace auth_mgmt {
class MfaDevice;
}

namespace zorb::session::screens {

struct MfaDevice {
  std::string deviceID;
  std::string name;
  // The wire number of the device's type: 0 an authenticator app, 1 a
  // security key; any other number is a type this app does not know.
  int deviceType = 0;
  // Seconds since 1970 of the last use; absent when never used.
  std::optional<std::int64_t> lastUsedSeconds;
  bool operator==(const MfaDevice&) const = default;
};

std::vector<MfaDevice> mfaDevicesFromWire(const std::vector<::auth_mgmt::MfaDevice>& devices);

// "Mar 3, 2025": abbreviated month, day and year of the date, in the
// user's time zone.
std::string mediumDate(std::int64_t secondsSince1970);

}  // namespace zorb::session::screens
