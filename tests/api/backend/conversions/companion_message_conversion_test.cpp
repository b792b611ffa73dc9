/*
 * Checks that companion messages are serialized to exactly the bytes expected.
 */
#include "api/backend/conversions/companion_message_conversion.h"

#include <gtest/gtest.h>

#include "zorb_api/avatars.pb.h"

namespace zorb::backend {
namespace {

TEST(CompanionMessageConversionTest, RoleTextAndSecondsAreWrittenAsTheServiceReadsThem) {
  using Role = models::CompanionSessionMessage::Role;
  // Comparing bytes and not fields also catches a changed field number or type. In the companion
  // row the empty text and zero time are left out like any default, so only the role is written.
  static const struct {
    const char* name;
    models::CompanionSessionMessage message;
    std::string bytes;
  } cases[] = {
      // The user's role is the enumeration's zero, which the wire leaves out.
      {"user", {.role = Role::user, .content = "hi", .timestampSeconds = 1}, std::string("\x12\x02hi\x18\x01", 6)},
      {"companion", {.role = Role::companion, .content = "", .timestampSeconds = 0}, std::string("\x08\x01", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(companionMessageToWire(c.message).SerializeAsString(), c.bytes);
  }
}

}  // namespace
}  // namespace zorb::backend
