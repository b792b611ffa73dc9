/*
 * Builds a profile from a user record, first with few fields set and then with more, and checks
 * which become empty optionals. The sign-in method comes from the caller, and a record without a
 * user id gives an error.
 */
#include "api/backend/conversions/user_profile_conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "prod_auth/user.pb.h"

namespace zorb::backend {
namespace {

TEST(UserProfileConversionTest, BuildsTheProfileFromTheUserRecord) {
  // The birth date below is the first instant of 1990 in UTC. In a zone west of it that same
  // instant still falls in 1989, so the zone is fixed first.
  setenv("TZ", "UTC", 1);
  tzset();
  prod_auth::User record;
  record.set_user_id("u");
  record.set_email("u@example.org");
  record.mutable_birth_date()->set_seconds(631152000);  // 1990-01-01T00:00:00Z
  // The deletion time is present but its seconds are 0, which counts as not deleted.
  record.mutable_delete_time()->set_nanos(500);
  auto p = userProfileFromWire(record, "google");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->userID, "u");
  EXPECT_EQ(p->email, "u@example.org");
  EXPECT_EQ(p->givenName, "");  // empty stays empty
  EXPECT_FALSE(p->profileImage);
  EXPECT_FALSE(p->vaneUsername);
  EXPECT_EQ(p->birthYear, 1990);
  EXPECT_FALSE(p->deleteTime);  // seconds 0
  EXPECT_EQ(p->signInMethod, "google");

  record.clear_birth_date();
  record.set_profile_image("devbackend://assets/u.png");
  record.set_vane_username("u_handle");
  record.mutable_delete_time()->set_seconds(1700000000);
  record.mutable_delete_time()->set_nanos(0);
  p = userProfileFromWire(record, std::nullopt);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->birthYear);
  EXPECT_EQ(p->profileImage, "devbackend://assets/u.png");
  EXPECT_EQ(p->vaneUsername, "u_handle");
  EXPECT_EQ(p->deleteTime, models::Date::fromUnixSeconds(1700000000));
  EXPECT_FALSE(p->signInMethod);

  record.clear_user_id();
  auto failed = userProfileFromWire(record, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Could not fetch user profile");
}

}  // namespace
}  // namespace zorb::backend
