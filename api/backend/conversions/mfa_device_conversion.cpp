/*
 * Copies a device record into the app's value, keeping the last use in whole seconds and dropping
 * any nanoseconds.
 */
#include "api/backend/conversions/mfa_device_conversion.h"

#include "auth_mgmt/sign_in_requests.pb.h"

namespace zorb::backend {

models::MfaDevice mfaDeviceFromWire(const auth_mgmt::MfaDevice& device) {
  models::MfaDevice out{device.device_id(), device.name(), static_cast<int>(device.device_type()), std::nullopt};
  if (device.has_last_used_time()) out.lastUsedSeconds = device.last_used_time().seconds();
  return out;
}

}  // namespace zorb::backend
