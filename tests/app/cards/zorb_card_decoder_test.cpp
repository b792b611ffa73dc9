/*
 * Feeds JSON texts to the card decoder and checks the card, the error or the re-encoded text that
 * comes back. A card is one object in which id, cardType and created_at stand beside the payload's
 * own fields; cardType chooses how the payload is read. Faults in the envelope come back as card
 * errors, while faults in single fields keep their coding error kind. The places kind has to be
 * registered before a decoder meets such a card, which a constant's initializer does ahead of the
 * tests. Decoding takes the current time as an argument, so a fixed moment stands in for the clock
 * throughout.
 */
#include "app/cards/zorb_card_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/cards/images_card.h"
#include "app/cards/kinds/places/place_card.h"
#include "app/cards/kinds/places/place_card_kind.h"
#include "app/cards/wire_forms.h"
#include "app/cards/zorb_card_error.h"
#include "app/cards/zorb_card_kind.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_users_card.h"
#include "platform/foundation/coding_error.h"
#include "platform/foundation/json_document.h"

namespace zorb::cards {
namespace {

// The places payload stands for a payload of a kind the app registers; the
// decoders below read it as the app's do.
[[maybe_unused]] const bool kDecoderTestKinds = [] {
  // Runs while the program's global objects are set up, before the tests start. The constant
  // exists only for this effect and its value is not read, hence maybe_unused.
  registerCardKind(placeCardKind());
  return true;
}();

using foundation::CodingErrorKind;
using models::Date;

// Well away from the March 2025 stamps used below, so a card that took the moment of decoding
// cannot be mistaken for one whose created_at was read.
const Date kNow = Date::fromUnixSeconds(1700000000);
// 2025-03-04T05:06:07.123456 UTC.
constexpr double kMarch4 = 1741064767.123456;

// A decoder whose log lines are kept for the test. `lines` is declared before `decoder` so that it
// is built first and destroyed last, as the log closure writes to it. That closure holds `this`,
// so an instance must not be copied or moved.
struct LoggedDecoder {
  std::vector<std::string> lines;
  ZorbCardDecoder decoder{CardPayloadCoders::builtIn(),
                          [this](std::string_view m, foundation::LogLevel l) {
                            // Joins the level's symbol and the message with a space, as in "⚠️
                            // Unimplemented card: Sports_Card".
                            lines.push_back(std::string(foundation::logLevelSymbol(l)) + " " + std::string(m));
                          }};
};

// The payloads are close to the least each kind accepts. They show what is tolerated: a citation
// url that is no address, an image chunk with nothing but its progress, a users card with no list,
// and empty lists of images and posts.
TEST(ZorbCardDecoderTest, EveryBuiltPayloadDecodesThroughTheEnvelope) {
  static const struct {
    const char* json;
    ZorbCardKind kind;
  } cases[] = {
      {R"({"id":"c1","cardType":"citation_card","url":"not an address","created_at":null})", ZorbCardKind::citationCard},
      {R"({"id":"g1","cardType":"image_generation_card","image_chunk":{"progress":42}})", ZorbCardKind::imageGenerationCard},
      {R"({"id":"i1","cardType":"images_card","chunk_div":"d","num_items_to_render":0,"images":[]})", ZorbCardKind::imagesCard},
      {R"({"id":"p1","cardType":"vane_posts_card","vaneposts":[]})", ZorbCardKind::vanePostsCard},
      {R"({"id":"u1","cardType":"vane_users_card"})", ZorbCardKind::vaneUsersCard},
      {R"({"id":"l1","cardType":"places_card","locs":[{"display_name":{"text":"Cafe"}}]})", ZorbCardKind::placeCard},
  };
  ZorbCardDecoder decoder;
  for (const auto& c : cases) {
    Result<models::ZorbCard> card = decoder.fromJSONString(c.json, kNow);
    ASSERT_TRUE(card.ok()) << c.json << ": " << card.error().describe();
    // The variant must be the registered type string of the kind, which ties the wire name to the
    // enum value.
    EXPECT_EQ(card->variant, zorbCardKindInfo(c.kind).typeString);
    EXPECT_EQ(card->createdAt, kNow) << "absent or null created_at is the moment of decoding";
    EXPECT_NE(card->payload, nullptr) << c.json;
  }
  // Index 5 is the places card, so a case added before it would have to move this index. The
  // payload is checked for null before it is read, as payloadAs may find no payload of the type
  // asked for.
  Result<models::ZorbCard> places = decoder.fromJSONString(cases[5].json, kNow);
  ASSERT_NE(places->payloadAs<PlaceCard>(), nullptr);
  EXPECT_EQ(places->payloadAs<PlaceCard>()->places[0].displayName.text, "Cafe");
}

// The accepted form needs six fractional digits and may end in one Z. The Z is cut before parsing,
// which is why the error texts below show the stamp without it: a stamp in whole seconds fails for
// want of a fraction, and a double Z fails because one is left over.
TEST(ZorbCardDecoderTest, CreationTimeIsReadInTheEnvelopeFormWithOneTrailingZDropped) {
  ZorbCardDecoder decoder;
  for (const char* stamp : {"2025-03-04T05:06:07.123456Z", "2025-03-04T05:06:07.123456"}) {
    std::string json = std::string(R"({"id":"c","cardType":"citation_card","url":"u","created_at":")") + stamp + "\"}";
    Result<models::ZorbCard> card = decoder.fromJSONString(json, kNow);
    ASSERT_TRUE(card.ok()) << card.error().describe();
    // A double near 1.7 billion seconds moves in steps of about 0.00000024, so the microseconds
    // cannot be compared exactly. The tolerance of 0.00001 covers that and still notices a lost
    // fraction.
    EXPECT_NEAR(card->createdAt.timeIntervalSince1970(), kMarch4, 1e-5) << stamp;
  }
  static const struct {
    const char* stamp;
    const char* description;
  } bad[] = {
      {"2025-03-04T05:06:07Z", "Invalid date format: 2025-03-04T05:06:07"},
      {"2025-03-04T05:06:07.123456ZZ", "Invalid date format: 2025-03-04T05:06:07.123456Z"},
  };
  for (const auto& c : bad) {
    std::string json = std::string(R"({"id":"c","cardType":"citation_card","url":"u","created_at":")") + c.stamp + "\"}";
    Result<models::ZorbCard> card = decoder.fromJSONString(json, kNow);
    ASSERT_FALSE(card.ok()) << c.stamp;
    EXPECT_EQ(foundation::codingErrorKind(card.error()), CodingErrorKind::kDataCorrupted);
    EXPECT_NE(card.error().message().find(c.description), std::string::npos) << card.error().message();
  }
  // A number is a fault of type, not of format, so it must be reported as a mismatch and not as
  // corrupted data.
  Result<models::ZorbCard> number = decoder.fromJSONString(R"({"id":"c","cardType":"citation_card","url":"u","created_at":5})", kNow);
  ASSERT_FALSE(number.ok());
  EXPECT_EQ(foundation::codingErrorKind(number.error()), CodingErrorKind::kTypeMismatch);
}

// These payloads have a createdAt of their own, read from the same created_at key as the
// envelope's. Both readers must therefore accept the same form, with the Z and without it, or a
// card with a valid envelope would fail in its payload.
TEST(ZorbCardDecoderTest, ImageCardsWithACreationTimeDecodeInTheEnvelopeForm) {
  ZorbCardDecoder decoder;
  Result<models::ZorbCard> generated = decoder.fromJSONString(
      R"({"id":"g","cardType":"image_generation_card","created_at":"2025-03-04T05:06:07.123456Z"})", kNow);
  ASSERT_TRUE(generated.ok()) << generated.error().describe();
  ASSERT_TRUE(generated->payloadAs<models::ImageGenerationCard>()->createdAt);
  EXPECT_NEAR(generated->payloadAs<models::ImageGenerationCard>()->createdAt->timeIntervalSince1970(), kMarch4, 1e-5);
  Result<models::ZorbCard> search = decoder.fromJSONString(
      R"({"id":"s","cardType":"images_card","created_at":"2025-03-04T05:06:07.123456","chunk_div":"d","num_items_to_render":1,"images":[]})",
      kNow);
  ASSERT_TRUE(search.ok()) << search.error().describe();
  EXPECT_TRUE(search->payloadAs<ImagesCard>()->createdAt);
}

// Covers three stages of failure. Bytes that are not UTF-8, such as 0xff, give noJSONData. Text
// that is not a JSON object with a string cardType gives couldNotDecode, and so do 600 nested
// arrays. A readable cardType then splits in two: Sports_Card matches no kind because case counts,
// while sports_card is a known kind for which this decoder has no payload coder.
TEST(ZorbCardDecoderTest, EnvelopeFaultsAreCardErrors) {
  static const struct {
    std::string json;
    ZorbCardError error;
  } cases[] = {
      {std::string("{\"id\":\"x\",\"cardType\":\"citation_card\",\"url\":\"\xff\"}"), ZorbCardError::noJSONData},
      {"not json", ZorbCardError::couldNotDecode},
      {"[1]", ZorbCardError::couldNotDecode},
      {"null", ZorbCardError::couldNotDecode},
      {"", ZorbCardError::couldNotDecode},
      {R"({"id":"x"})", ZorbCardError::couldNotDecode},
      {R"({"id":"x","cardType":5})", ZorbCardError::couldNotDecode},
      {std::string(600, '[') + std::string(600, ']'), ZorbCardError::couldNotDecode},
      {R"({"id":"x","cardType":"Sports_Card"})", ZorbCardError::unimplemented},
      {R"({"id":"x","cardType":"sports_card"})", ZorbCardError::missingPayload},
      {R"({"id":"x","cardType":"weather_card"})", ZorbCardError::missingPayload},
      {R"({"id":"x","cardType":"weather_card"})", ZorbCardError::missingPayload},
  };
  LoggedDecoder logged;
  for (const auto& c : cases) {
    Result<models::ZorbCard> card = logged.decoder.fromJSONString(c.json, kNow);
    // Only the first 60 characters go into the message, as the nested arrays run to 1200.
    ASSERT_FALSE(card.ok()) << c.json.substr(0, 60);
    EXPECT_EQ(zorbCardErrorOf(card.error()), c.error) << c.json.substr(0, 60) << ": " << card.error().describe();
  }
  // The whole log is compared, so the other cases must have written nothing: only the unknown type
  // is logged, and a missing payload is reported through its error alone.
  EXPECT_EQ(logged.lines, std::vector<std::string>{"⚠️ Unimplemented card: Sports_Card"});
  Result<models::ZorbCard> sports = logged.decoder.fromJSONString(R"({"id":"x","cardType":"sports_card"})", kNow);
  EXPECT_NE(sports.error().message().find("SportsCard"), std::string::npos) << "names the missing payload";
}

// Each case has one fault and names a piece of text the message must contain. That may be the
// card's type and id, or the path to the field: a missing height in the first image is reported
// under images[0], a missing name text as display_name.text. Without an id the message says so.
// The post with 07.5Z shows that createTime has a form of its own, since the fraction is refused
// there while whole seconds pass in the encoding test.
TEST(ZorbCardDecoderTest, FieldFaultsKeepTheDecodersKindAndNameKeyPathTypeAndId) {
  static const struct {
    const char* json;
    CodingErrorKind kind;
    const char* mentions;
  } cases[] = {
      {R"({"cardType":"citation_card","url":"u"})", CodingErrorKind::kKeyNotFound, "citation_card card without id"},
      {R"({"id":"c1","cardType":"citation_card"})", CodingErrorKind::kKeyNotFound, "citation_card card c1"},
      {R"({"id":"g","cardType":"image_generation_card","image_chunk":{"moderated":"no"}})", CodingErrorKind::kTypeMismatch,
       "image_chunk.moderated"},
      {R"({"id":"s","cardType":"images_card","num_items_to_render":1,"images":[]})", CodingErrorKind::kKeyNotFound, "chunk_div"},
      {R"({"id":"s","cardType":"images_card","chunk_div":"d","images":[]})", CodingErrorKind::kKeyNotFound, "num_items_to_render"},
      {R"({"id":"s","cardType":"images_card","chunk_div":"d","num_items_to_render":1,"images":[{"thumbnail":"t","source":"s","title":"t","link":"l","original":"o","original_width":1}]})",
       CodingErrorKind::kKeyNotFound, "images[0]"},
      {R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a"}]})",
       CodingErrorKind::kKeyNotFound, "verified"},
      {R"({"id":"u","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"A","username":"a","verified":true,"verified_type":"Blue"}]})",
       CodingErrorKind::kDataCorrupted, "verified_type"},
      {R"({"id":"p","cardType":"vane_posts_card","created_at":5})", CodingErrorKind::kTypeMismatch, "created_at"},
      {R"({"id":"p","cardType":"vane_posts_card","vaneposts":[{"username":"a","name":"A","text":"t","createTime":"2025-03-04T05:06:07.5Z","profileImageUrl":"p","postId":"1"}]})",
       CodingErrorKind::kDataCorrupted, "createTime"},
      {R"({"id":"l","cardType":"places_card"})", CodingErrorKind::kKeyNotFound, "locs"},
      {R"({"id":"l","cardType":"places_card","locs":[{"display_name":{}}]})", CodingErrorKind::kKeyNotFound, "display_name.text"},
      {R"({"id":"l","cardType":"places_card","locs":[{"display_name":{"text":"a"},"coordinates":{"latitude":1}}]})",
       CodingErrorKind::kKeyNotFound, "longitude"},
      {R"({"id":"l","cardType":"places_card","locs":[{"display_name":{"text":"a"},"rating":"4"}]})",
       CodingErrorKind::kTypeMismatch, "rating"},
      {R"({"id":"l","cardType":"places_card","locs":[{"display_name":{"text":"a"},"opening_hours":{"next_close_time":1000}}]})",
       CodingErrorKind::kTypeMismatch, "next_close_time"},
  };
  ZorbCardDecoder decoder;
  for (const auto& c : cases) {
    Result<models::ZorbCard> card = decoder.fromJSONString(c.json, kNow);
    ASSERT_FALSE(card.ok()) << c.json;
    EXPECT_EQ(foundation::codingErrorKind(card.error()), c.kind) << c.json << ": " << card.error().describe();
    // Looks for a part of the message, so the wording around the path or id may change without
    // failing the case.
    EXPECT_NE(card.error().message().find(c.mentions), std::string::npos) << card.error().message();
  }
}

// Takes each input through decode, encode, decode and encode. Inputs without a created_at receive
// the fixed moment, which keeps their result from depending on when the test runs.
TEST(ZorbCardDecoderTest, EncodingWritesOneObjectThatDecodesToTheSameCard) {
  ZorbCardDecoder decoder;
  const char* inputs[] = {
      R"({"id":"c1","cardType":"citation_card","created_at":"2025-03-04T05:06:07.123456Z","url":"https://a.example"})",
      R"({"id":"g1","cardType":"image_generation_card","created_at":"2025-03-04T05:06:07.123456","query":"q","image_chunk":{"imageUuid":"u","imagePrompt":{"prompt":"a cat","modelName":"m"},"progress":42.5,"moderated":false}})",
      R"({"id":"s1","cardType":"images_card","chunk_div":"d","header":"H","num_items_to_render":1,"images":[{"thumbnail":"t","source":"s","title":"T","link":"l","original":"o","original_width":640,"original_height":480}]})",
      R"({"id":"u1","cardType":"vane_users_card","vaneusers":[{"id":"1","name":"Ann","username":"ann","verified":true,"verified_type":"business","affiliation":{"badge_url":"b"}}]})",
      R"({"id":"p1","cardType":"vane_posts_card","created_at":"2025-03-04T05:06:07.123456","vaneposts":[{"username":"a","name":"A","text":"t","createTime":"2025-03-04T05:06:07Z","profileImageUrl":"p","postId":"1","viewCount":3}]})",
      R"({"id":"l1","cardType":"places_card","locs":[{"id":"x","display_name":{"text":"Cafe"},"price_level":"PRICE_LEVEL_MODERATE","coordinates":{"latitude":48.85,"longitude":2.35},"opening_hours":{"open_now":true,"next_close_time":"2025-03-04T20:00:00Z"},"photos":[{"width_px":10}]}]})",
  };
  // The stored form of each input, byte for byte, as the app has always written it.
  const std::vector<std::string> expected = readWireForms("built_in_cards.txt");
  // The file's lines pair with the inputs by position, so both must be extended together and in
  // the same order. A missing file reads as no lines and stops here, before expected[i] is used.
  ASSERT_EQ(expected.size(), std::size(inputs));
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    const char* input = inputs[i];
    Result<models::ZorbCard> card = decoder.fromJSONString(input, kNow);
    ASSERT_TRUE(card.ok()) << input << ": " << card.error().describe();
    Result<std::string> text = decoder.encode(*card);
    ASSERT_TRUE(text.ok()) << text.error().describe();
    // An exact match also pins the order of the keys and the way numbers are written, which a
    // comparison of parsed values would let pass.
    EXPECT_EQ(*text, expected[i]);
    // A plain search is enough because no input holds the letters "null" in a value; a new input
    // must keep to that.
    EXPECT_EQ(text->find("null"), std::string::npos) << "absent values are left out: " << *text;
    Result<models::ZorbCard> again = decoder.fromJSONString(*text, kNow);
    ASSERT_TRUE(again.ok()) << *text << ": " << again.error().describe();
    // The fields are compared one by one because cards of the same type count as equal whatever
    // they hold, so comparing the two cards themselves would prove little.
    EXPECT_EQ(again->id, card->id);
    EXPECT_EQ(again->variant, card->variant);
    EXPECT_NEAR(again->createdAt.timeIntervalSince1970(), card->createdAt.timeIntervalSince1970(), 1e-5);
    Result<std::string> twice = decoder.encode(*again);
    // The second text stands in for a comparison of the payloads: a field lost on the way back in
    // would be absent here.
    EXPECT_EQ(*twice, *text) << "a second round trip changes nothing";
  }
  // Index 3 is the users card. Its user lists are compared as values, which the card's own
  // equality would not do.
  Result<models::ZorbCard> users = decoder.fromJSONString(inputs[3], kNow);
  Result<models::ZorbCard> usersAgain = decoder.fromJSONString(*decoder.encode(*users), kNow);
  EXPECT_EQ(users->payloadAs<models::VaneUsersCard>()->users, usersAgain->payloadAs<models::VaneUsersCard>()->users);
  // The first input's stamp ends in Z, so this shows that the stored form drops it and keeps the
  // six digits.
  Result<foundation::JsonDocument> written = foundation::parseJson(*decoder.encode(*decoder.fromJSONString(inputs[0], kNow)));
  EXPECT_EQ(written->value["created_at"], "2025-03-04T05:06:07.123456") << "UTC, six digits, no Z";
}

// Shares one const decoder among 8 threads with 200 decodes each. A thread counts its successes
// and leaves the checks to the main thread after the joins.
TEST(ZorbCardDecoderTest, OneDecoderServesManyThreads) {
  const ZorbCardDecoder decoder;
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized afterwards. Each thread touches only its own
  // element, so the counts need no lock.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and lives until the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Ids such as "3-17" are unique across threads, so a result mixed up with another thread's
        // card does not count as good.
        std::string id = std::to_string(t) + "-" + std::to_string(i);
        auto card = decoder.fromJSONString(R"({"id":")" + id + R"(","cardType":"citation_card","url":"u"})", kNow);
        if (card.ok() && card->id == id) ++good[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int g : good) EXPECT_EQ(g, 200);
}

// The first two cards differ in id, url and creation time and are still equal; the third shares
// its id with the first but has another type and is not. Code that needs to tell two cards of one
// type apart must compare their ids or payloads.
TEST(ZorbCardDecoderTest, CardsOfOneTypeAreEqualAndHashAlike) {
  ZorbCardDecoder decoder;
  auto a = decoder.fromJSONString(R"({"id":"a","cardType":"citation_card","url":"1"})", kNow);
  auto b = decoder.fromJSONString(R"({"id":"b","cardType":"citation_card","url":"2","created_at":"2025-03-04T05:06:07.123456"})", kNow);
  auto c = decoder.fromJSONString(R"({"id":"a","cardType":"vane_users_card"})", kNow);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
  // Each card feeds a hasher of its own, since a shared one would mix both. Hashed containers rely
  // on equal values giving equal hashes, so the hash may not take in the id or other fields that
  // equality ignores.
  models::Hasher ha, hb;
  a->hashInto(ha);
  b->hashInto(hb);
  EXPECT_EQ(ha.finalize(), hb.finalize()) << "equal cards hash alike";
}

}  // namespace
}  // namespace zorb::cards
