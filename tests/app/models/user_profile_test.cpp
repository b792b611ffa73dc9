#include "app/models/user_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "prod_auth/user.pb.h"

namespace zorb::models {
namespace {

TEST(UserProfileTest, EmptyObjectDecodesToEmptyIdsAndWritesEveryKey) {
  auto profile = UserProfile::fromRawValue("{}");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->userID, "");
  EXPECT_EQ(profile->email, "");
  EXPECT_FALSE(profile->givenName || profile->birthYear || profile->deleteTime);
  EXPECT_EQ(profile->rawValue(),
            R"({"userID":"","familyName":null,"givenName":null,"profileImage":null,"email":"",)"
            R"("vaneUsername":null,"birthYear":null,"deleteTime":null})");
}

TEST(UserProfileTest, DecodingCases) {
  struct Case {
    const char* name;
    const char* text;
    bool decodes;
  } cases[] = {
      {"nulls everywhere", R"({"userID":null,"email":null,"birthYear":null})", true},
      {"unknown keys", R"({"userID":"u","nickname":"x"})", true},
      {"birth year as text", R"({"userID":"u","birthYear":"1990"})", false},
      {"id as number", R"({"userID":7})", false},
      {"date as text", R"({"deleteTime":"2024-01-01"})", false},
      {"not an object", R"(["u"])", false},
      {"truncated", R"({"userID":"u")", false},
      {"not JSON", "cached", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserProfile::fromRawValue(c.text).has_value(), c.decodes) << c.name;
  }
}

TEST(UserProfileTest, RoundTripKeepsCodedFieldsAndIgnoresMemoryOnlyOnes) {
  UserProfile p;
  p.userID = "u1";
  p.givenName = "Ada";
  p.email = "ada@example.org";
  p.birthYear = 1990;
  p.deleteTime = Date::fromReferenceSeconds(1234.5);
  p.signInMethod = "apple";
  auto user = std::make_shared<prod_auth::User>();
  user->set_user_id("u1");
  p.user = user;
  auto back = UserProfile::fromRawValue(p.rawValue());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
  EXPECT_FALSE(back->signInMethod);
  EXPECT_FALSE(back->user);
  EXPECT_EQ(back->deleteTime, p.deleteTime);
  EXPECT_NE(p.rawValue().find(R"("deleteTime":1234.5)"), std::string::npos);
  back->familyName = "Lovelace";
  EXPECT_NE(*back, p);
}

TEST(UserProfileTest, FullNameTrimsAndDropsBlankParts) {
  UserProfile p;
  EXPECT_EQ(p.fullName(), "");
  p.givenName = "  Ada ";
  p.familyName = "\n";
  EXPECT_EQ(p.fullName(), "Ada");
  p.familyName = " Lovelace";
  EXPECT_EQ(p.fullName(), "Ada Lovelace");
  EXPECT_EQ(ChronoUserProfile::fromProfile(p).name, "Ada Lovelace");
}

TEST(UserProfileTest, BuildsFromAuthUser) {
  setenv("TZ", "UTC", 1);
  tzset();
  prod_auth::User record;
  record.set_user_id("u");
  record.mutable_birth_date()->set_seconds(631152000);  // 1990-01-01T00:00:00Z
  record.mutable_delete_time()->set_nanos(500);
  auto p = UserProfile::fromAuthUser(record, "google");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->givenName, "");
  EXPECT_FALSE(p->profileImage);
  EXPECT_FALSE(p->vaneUsername);
  EXPECT_EQ(p->birthYear, 1990);
  EXPECT_FALSE(p->deleteTime);
  EXPECT_EQ(p->signInMethod, "google");
  ASSERT_TRUE(p->user);
  EXPECT_EQ(p->user->user_id(), "u");

  record.clear_birth_date();
  record.mutable_delete_time()->set_seconds(1700000000);
  record.mutable_delete_time()->set_nanos(0);
  p = UserProfile::fromAuthUser(record, std::nullopt);
  EXPECT_FALSE(p->birthYear);
  EXPECT_EQ(p->deleteTime, Date::fromUnixSeconds(1700000000));

  record.clear_user_id();
  auto failed = UserProfile::fromAuthUser(record, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Could not fetch user profile");
}

}  // namespace
}  // namespace zorb::models
