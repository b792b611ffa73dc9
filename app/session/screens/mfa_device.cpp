/*
 * Copies the account service's device records into plain values and formats a time as a short date
 * in the local zone.
 */
#include "app/session/screens/mfa_device.h"

#include <ctime>

#include "auth_mgmt/sign_in_requests.pb.h"

namespace zorb::session::screens {

// The result keeps the wire's order and length; repeated or empty ids pass through.
std::vector<MfaDevice> mfaDevicesFromWire(const std::vector<::auth_mgmt::MfaDevice>& devices) {
  std::vector<MfaDevice> out;
  out.reserve(devices.size());
  for (const auto& d : devices) {
    MfaDevice device{d.device_id(), d.name(), static_cast<int>(d.device_type()), std::nullopt};
    // An unset protobuf message reads as its default, 0 seconds, so without this test a device
    // never used would seem last used in 1970.
    if (d.has_last_used_time()) device.lastUsedSeconds = d.last_used_time().seconds();
    out.push_back(std::move(device));
  }
  return out;
}

std::string mediumDate(std::int64_t secondsSince1970) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  localtime_r(&t, &parts);
  return std::string(kMonths[parts.tm_mon]) + " " + std::to_string(parts.tm_mday) + ", " +
         std::to_string(parts.tm_year + 1900);
}

}  // namespace zorb::session::screens
