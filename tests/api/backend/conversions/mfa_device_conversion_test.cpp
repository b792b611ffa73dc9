/*
 * Checks how a device record from the wire becomes the model's device. Its texts are copied, the
 * last use stays optional, and a type number without a name is kept as it came.
 */
#include "api/backend/conversions/mfa_device_conversion.h"

#include <gtest/gtest.h>

#include "auth_mgmt/sign_in_requests.pb.h"

namespace zorb::backend {
namespace {

TEST(MfaDeviceConversionTest, TheLastUseIsKeptOnlyWhenSentAndUnknownTypesKeepTheirNumber) {
  auth_mgmt::MfaDevice key;
  key.set_device_id("key-1");
  key.set_name("Security key");
  key.set_device_type(auth_mgmt::WEB_AUTHN);
  key.mutable_last_used_time()->set_seconds(1700000000);
  EXPECT_EQ(mfaDeviceFromWire(key), (models::MfaDevice{"key-1", "Security key", 1, 1700000000}));

  // Clearing the submessage through its mutable pointer resets the seconds but leaves the field
  // set, so the result holds 0 and not nullopt.
  key.mutable_last_used_time()->Clear();  // present, at the epoch
  EXPECT_EQ(mfaDeviceFromWire(key).lastUsedSeconds, 0);

  auth_mgmt::MfaDevice future;
  future.set_device_type(static_cast<auth_mgmt::MfaType>(7));
  // No last use was sent here, hence nullopt, unlike the cleared one above.
  EXPECT_EQ(mfaDeviceFromWire(future), (models::MfaDevice{"", "", 7, std::nullopt}));
}

}  // namespace
}  // namespace zorb::backend
