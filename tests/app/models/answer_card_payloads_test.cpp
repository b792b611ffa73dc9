
/*
 * Decodes small JSON cards into typed records and checks which fields must be present, which may
 * be missing and what a malformed value does to the result. The local decode helper builds a
 * decoder with a chosen date coding, so a case can pick the rule its card needs. The remaining
 * cases call the card time functions and the profile link methods directly, without a decoder. No
 * state is shared between the cases.
 */
#include <gtest/gtest.h>

#include "app/models/card_time.h"
#include "app/models/citation_card.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "app/models/vane_users_card.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::models {
namespace {

// The payload of one card object, decoded under the date rule its kind uses.
template <class T>
Result<T> decode(std::string_view json, foundation::DateCoding dates = foundation::DateCoding::kIso8601) {
  return foundation::JsonDecoder({.dates = dates}).decode<T>(json);
}

// Image and post cards use the ISO 8601 default here, while citation and user cards pass the
// reference-date coding.
TEST(AnswerCardPayloadsTest, DecodesTheFourKindsTheRepliesReadFromTheCardObject) {
  auto image = decode<ImageGenerationCard>(R"({"id":"g1","cardType":"image_generation_card",
      "image_chunk":{"imageUuid":"u","imageUrl":"https://x/i.png","progress":42.5,"moderated":false}})");
  ASSERT_TRUE(image.ok()) << image.error().describe();
  ASSERT_TRUE(image->imageChunk);
  EXPECT_EQ(image->imageChunk->progress, 42.5);
  EXPECT_EQ(image->imageChunk->imageURL, "https://x/i.png");

  auto citation = decode<CitationCard>(R"({"id":"c1","cardType":"citation_card","url":"not checked"})",
                                       foundation::DateCoding::kSecondsSinceReferenceDate);
  ASSERT_TRUE(citation.ok()) << citation.error().describe();
  EXPECT_EQ(citation->url, "not checked");

  // The timestamp has no zone and is read as UTC: midnight of 2025-03-04 is 1741046400, and
  // 05:06:07 adds 18367 seconds, giving 1741064767.
  auto dated = decode<ImageGenerationCard>(
      R"({"id":"g","cardType":"image_generation_card","created_at":"2025-03-04T05:06:07.123456"})");
  ASSERT_TRUE(dated.ok()) << dated.error().describe();
  ASSERT_TRUE(dated->createdAt);
  EXPECT_NEAR(dated->createdAt->timeIntervalSince1970(), 1741064767.123456, 1e-5);

  // This kind keeps created_at as plain text, so a value that is no date still decodes.
  auto posts = decode<VanePostsCard>(R"({"id":"p","cardType":"vane_posts_card","created_at":"whenever","vaneposts":[]})");
  ASSERT_TRUE(posts.ok()) << posts.error().describe();
  EXPECT_EQ(posts->createdAt, "whenever") << "kept as the text the card holds";
  ASSERT_TRUE(posts->posts);
  EXPECT_TRUE(posts->posts->empty()) << "an empty list, not an absent one";

  auto users = decode<VaneUsersCard>(R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"Ann",
      "username":"ann","verified":true,"verified_type":"grey","affiliation":{}}]})",
                                     foundation::DateCoding::kSecondsSinceReferenceDate);
  ASSERT_TRUE(users.ok()) << users.error().describe();
  const VaneUser& ann = users->users->at(0);
  EXPECT_EQ(ann.verified_type, VaneUser::VerifiedType::grey);
  // An empty affiliation object counts as present, with its own fields absent.
  ASSERT_TRUE(ann.affiliation);
  EXPECT_FALSE(ann.affiliation->description);
}

TEST(AnswerCardPayloadsTest, BadPayloadsAreErrors) {
  // The first payload lacks id and the second lacks url, and either gap fails the card.
  EXPECT_FALSE(decode<CitationCard>(R"({"cardType":"citation_card","url":"u"})").ok());
  EXPECT_FALSE(decode<CitationCard>(R"({"id":"c","cardType":"citation_card"})").ok());
  // The chunk may be left out, but once given, a wrongly typed field inside it fails the whole
  // card.
  EXPECT_FALSE(decode<ImageGenerationCard>(
                   R"({"id":"g","cardType":"image_generation_card","image_chunk":{"moderated":"no"}})")
                   .ok());
  EXPECT_FALSE(decode<ImageGenerationCard>(
                   R"({"id":"g","cardType":"image_generation_card","created_at":"2025-03-04"})")
                   .ok());
  // The first user has no verified key. The second has a verified_type whose spelling matches no
  // case.
  const char* users[] = {
      R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a"}]})",
      R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a","verified":true,"verified_type":"Blue"}]})",
  };
  for (const char* json : users) EXPECT_FALSE(decode<VaneUsersCard>(json).ok()) << json;
}

TEST(AnswerCardPayloadsTest, CardTimesReadOnlyTheirOneFormAndWriteItBack) {
  std::optional<Date> t = cardTimeFromText("2025-03-04T05:06:07.123456");
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->timeIntervalSince1970(), 1741064767.123456, 1e-5);
  EXPECT_EQ(cardTimeText(*t), "2025-03-04T05:06:07.123456");
  EXPECT_EQ(cardTimeText(Date::fromUnixSeconds(0)), "1970-01-01T00:00:00.000000");
  // In order: no fraction, a zone suffix, a day February lacks, a space for the T, hour 24, a
  // letter among the fraction digits, and no text.
  for (const char* bad : {"2025-03-04T05:06:07", "2025-03-04T05:06:07.123456Z", "2025-02-30T05:06:07.123456",
                          "2025-03-04 05:06:07.123456", "2025-03-04T24:06:07.123456", "2025-03-04T05:06:07.12345a", ""}) {
    EXPECT_FALSE(cardTimeFromText(bad)) << bad;
  }
}

TEST(AnswerCardPayloadsTest, ProfileLinksEncodeTheUserName) {
  VaneUser user{.username = "a b/c"};
  // The slash in the name becomes %2F so that it cannot split the path, and a base ending in a
  // slash does not produce a double one.
  EXPECT_EQ(user.profileURL("https://vane.example/"), "https://vane.example/a%20b%2Fc");
  EXPECT_EQ(user.appProfileURL(), "quillet://user?screen_name=a%20b%2Fc");
  EXPECT_EQ(VaneUser{}.profileURL("https://vane.example"), std::nullopt);
}

}  // namespace
}  // namespace zorb::models
