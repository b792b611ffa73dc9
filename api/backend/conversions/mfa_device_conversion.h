// A second-factor device, from the account service's wire record to the
// app's value.
//
// Pure function; any thread.
//
//   models::MfaDevice device = mfaDeviceFromWire(reply.devices(0));
#pragma once

#include "app/models/mfa_device.h"

namespace auth_mgmt {
class MfaDevice;
}  // namespace auth_mgmt

namespace zorb::backend {

// The device's type number as sent, known or not; no last use when the
// record has no time.
models::MfaDevice mfaDeviceFromWire(const auth_mgmt::MfaDevice& device);

}  // namespace zorb::backend
