#include "app/models/answer_card_payloads.h"

#include <gtest/gtest.h>

#include "app/models/zorb_card.h"

namespace zorb::models {
namespace {

const Date kNow = Date::fromUnixSeconds(1700000000);

TEST(AnswerCardPayloadsTest, DecodesTheFourKindsTheRepliesReadFromTheCardObject) {
  auto image = parseZorbCard(R"({"id":"g1","cardType":"image_generation_card",
      "image_chunk":{"imageUuid":"u","imageUrl":"https://x/i.png","progress":42.5,"moderated":false}})", kNow);
  ASSERT_TRUE(image.ok()) << image.error().describe();
  EXPECT_EQ(image->variant, "image_generation_card");
  const auto* g = image->payloadAs<ImageGenerationCard>();
  ASSERT_TRUE(g && g->imageChunk);
  EXPECT_EQ(g->imageChunk->progress, 42.5);
  EXPECT_EQ(g->imageChunk->imageURL, "https://x/i.png");

  auto citation = parseZorbCard(R"({"id":"c1","cardType":"citation_card","url":"not checked"})", kNow);
  ASSERT_TRUE(citation.ok());
  EXPECT_EQ(citation->createdAt, kNow) << "no created_at: the moment of decoding";
  auto dated = parseZorbCard(R"({"id":"c1","cardType":"citation_card","url":"u","created_at":"2025-03-04T05:06:07.123456Z"})", kNow);
  ASSERT_TRUE(dated.ok()) << dated.error().describe();
  EXPECT_NEAR(dated->createdAt.timeIntervalSince1970(), 1741064767.123456, 1e-5);
  EXPECT_EQ(citation->payloadAs<CitationCard>()->url, "not checked");

  auto posts = parseZorbCard(R"({"id":"p","cardType":"vane_posts_card","created_at":"whenever","vaneposts":[]})", kNow);
  ASSERT_FALSE(posts.ok()) << "the envelope reads created_at in its own form";
  posts = parseZorbCard(R"({"id":"p","cardType":"vane_posts_card","vaneposts":[]})", kNow);
  ASSERT_TRUE(posts.ok()) << posts.error().describe();
  ASSERT_TRUE(posts->payloadAs<VanePostsCard>()->posts);
  EXPECT_TRUE(posts->payloadAs<VanePostsCard>()->posts->empty()) << "an empty list, not an absent one";

  auto users = parseZorbCard(R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"Ann",
      "username":"ann","verified":true,"verified_type":"grey","affiliation":{}}]})", kNow);
  ASSERT_TRUE(users.ok()) << users.error().describe();
  const VaneUser& ann = users->payloadAs<VaneUsersCard>()->users->at(0);
  EXPECT_EQ(ann.verified_type, VaneUser::VerifiedType::grey);
  ASSERT_TRUE(ann.affiliation);
  EXPECT_FALSE(ann.affiliation->description);

  auto weather = parseZorbCard(R"({"id":"w","cardType":"weather_card"})", kNow);
  ASSERT_TRUE(weather.ok());
  EXPECT_EQ(weather->payload, nullptr) << "known kinds without a payload read here";
}

TEST(AnswerCardPayloadsTest, BadCardsAreErrorsAndKeepNothing) {
  const char* cases[] = {
      "not json",
      "[1]",
      R"({"id":"x"})",
      R"({"id":"x","cardType":3})",
      R"({"id":"x","cardType":"horoscope_card"})",
      R"({"cardType":"citation_card","url":"u"})",
      R"({"id":"c","cardType":"citation_card"})",
      R"({"id":"g","cardType":"image_generation_card","image_chunk":{"moderated":"no"}})",
      R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a"}]})",
      R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a","verified":true,"verified_type":"Blue"}]})",
      R"({"id":"x","cardType":"citation_card","url":"u","created_at":"2025-03-04"})",
  };
  for (const char* json : cases) EXPECT_FALSE(parseZorbCard(json, kNow).ok()) << json;
}

TEST(AnswerCardPayloadsTest, CardTimesReadOnlyTheirOneFormAndWriteItBack) {
  std::optional<Date> t = cardTimeFromText("2025-03-04T05:06:07.123456");
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->timeIntervalSince1970(), 1741064767.123456, 1e-5);
  EXPECT_EQ(cardTimeText(*t), "2025-03-04T05:06:07.123456");
  EXPECT_EQ(cardTimeText(Date::fromUnixSeconds(0)), "1970-01-01T00:00:00.000000");
  for (const char* bad : {"2025-03-04T05:06:07", "2025-03-04T05:06:07.123456Z", "2025-02-30T05:06:07.123456",
                          "2025-03-04 05:06:07.123456", "2025-03-04T24:06:07.123456", "2025-03-04T05:06:07.12345a", ""}) {
    EXPECT_FALSE(cardTimeFromText(bad)) << bad;
  }
}

TEST(AnswerCardPayloadsTest, ProfileLinksEncodeTheUserName) {
  VaneUser user{.username = "a b/c"};
  EXPECT_EQ(user.profileURL("https://vane.example/"), "https://vane.example/a%20b%2Fc");
  EXPECT_EQ(user.appProfileURL(), "quillet://user?screen_name=a%20b%2Fc");
  EXPECT_EQ(VaneUser{}.profileURL("https://vane.example"), std::nullopt);
}

}  // namespace
}  // namespace zorb::models
