/*
 * Checks how a user profile is read from and written to its stored JSON text, and how its full
 * name is put together. Reading tolerates missing, null and unknown keys but refuses a wrong type,
 * and writing puts out the keys in a fixed order. Round trips are tested from both ends, from a
 * profile to text and back and from stored text to a profile and back.
 */
#include "app/models/user_profile.h"

#include <gtest/gtest.h>


namespace zorb::models {
namespace {

TEST(UserProfileTest, EmptyObjectDecodesToEmptyIdsAndWritesEveryKey) {
  auto profile = UserProfile::fromRawValue("{}");
  ASSERT_TRUE(profile);
  // userID and email are plain texts that fall back to empty, while the other fields stay absent
  // and are written as null.
  EXPECT_EQ(profile->userID, "");
  EXPECT_EQ(profile->email, "");
  EXPECT_FALSE(profile->givenName || profile->birthYear || profile->deleteTime);
  EXPECT_EQ(profile->rawValue(),
            R"({"userID":"","familyName":null,"givenName":null,"profileImage":null,"email":"",)"
            R"("vaneUsername":null,"birthYear":null,"deleteTime":null})");
}

TEST(UserProfileTest, DecodingCases) {
  // A null passes for any of the fields tried here, but one value of the wrong type fails the
  // whole profile: a birthYear of null decodes, and "1990" in quotes does not.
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
  auto back = UserProfile::fromRawValue(p.rawValue());
  ASSERT_TRUE(back);
  // signInMethod is "apple" in `p` and absent in `back`, so this also shows that equality leaves
  // it out.
  EXPECT_EQ(*back, p);
  EXPECT_FALSE(back->signInMethod);
  EXPECT_EQ(back->deleteTime, p.deleteTime);
  // The date is stored as a bare number of reference seconds, with its fraction kept.
  EXPECT_NE(p.rawValue().find(R"("deleteTime":1234.5)"), std::string::npos);
  back->familyName = "Lovelace";
  EXPECT_NE(*back, p);
}

TEST(UserProfileTest, FullNameTrimsAndDropsBlankParts) {
  UserProfile p;
  EXPECT_EQ(p.fullName(), "");
  p.givenName = "  Ada ";
  p.familyName = "\n";
  // The family name is only a line break and trims to nothing, so no joining space is left behind
  // the given name.
  EXPECT_EQ(p.fullName(), "Ada");
  p.familyName = " Lovelace";
  EXPECT_EQ(p.fullName(), "Ada Lovelace");
  EXPECT_EQ(ChronoUserProfile::fromProfile(p).name, "Ada Lovelace");
}

TEST(UserProfileTest, ProfilesStoredByEarlierVersionsLoadAndAreWrittenBackUnchanged) {
  // Texts as the app has stored them under "cachedUserProfile".
  static const struct {
    const char* name;
    const char* stored;
  } cases[] = {
      {"every field",
       R"({"userID":"u-7f3a","familyName":"O'Neil \"Jr\"","givenName":"Zoë",)"
       R"("profileImage":"https://assets.example/u-7f3a.png","email":"zoe@example.org","vaneUsername":"zoe_o",)"
       R"("birthYear":1987,"deleteTime":725846400.25})"},
      {"absent fields",
       R"({"userID":"u-1","familyName":null,"givenName":null,"profileImage":null,"email":"",)"
       R"("vaneUsername":null,"birthYear":null,"deleteTime":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto profile = UserProfile::fromRawValue(c.stored);
    ASSERT_TRUE(profile);
    // The texts must agree byte for byte, so key order, escaped quotes, the unescaped "ë" and the
    // digits of the date all count. A change to any of them would alter what is already stored.
    EXPECT_EQ(profile->rawValue(), c.stored);
  }
  auto full = UserProfile::fromRawValue(cases[0].stored);
  EXPECT_EQ(full->familyName, "O'Neil \"Jr\"");
  EXPECT_EQ(full->givenName, "Zo\u00eb");
  EXPECT_EQ(full->birthYear, 1987);
  EXPECT_EQ(full->deleteTime, Date::fromReferenceSeconds(725846400.25));
  EXPECT_EQ(full->fullName(), "Zo\u00eb O'Neil \"Jr\"");
}

}  // namespace
}  // namespace zorb::models
