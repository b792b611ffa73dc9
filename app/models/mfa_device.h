// MfaDevice: one second-factor device of the account, as the recovery
// screens show it: its id, name, kind and when it was last used.
//
// Plain value; any thread.
//
//   for (const models::MfaDevice& d : devices) rows.push_back(d.name);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorb::models {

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

}  // namespace zorb::models
