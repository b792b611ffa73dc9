#include "platform/foundation/json_fields.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::foundation {
namespace {

// A count written as text ("3"), as some peers send numbers.
struct CountAsText {
  static void read(const KeyedDecoder& d, std::string_view key, int& out) {
    const std::string text = d.require<std::string>(key);
    if (d.failed()) return;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
      d.fail(key, CodingErrorKind::kDataCorrupted, "Not a count: " + text);
      return;
    }
    out = std::stoi(text);
  }
  static void write(KeyedEncoder& e, std::string_view key, int value) { e.set(key, std::to_string(value)); }
};

struct Track {
  std::string title;
  std::optional<std::string> artist;
  std::optional<double> rating;
  int plays = 0;
  std::vector<std::string> tags;

  static Track decode(const Decoder& decoder);
  void encode(Encoder& encoder) const;
};

constexpr auto kTrackFields =
    jsonFields(field("title", &Track::title), field("artist", &Track::artist), nullableField("rating", &Track::rating),
               codedField<CountAsText>("plays", &Track::plays), field("tags", &Track::tags));

Track Track::decode(const Decoder& decoder) { return decodeFields<Track>(decoder, kTrackFields); }
void Track::encode(Encoder& encoder) const { encodeFields(encoder, *this, kTrackFields); }

TEST(JsonFieldsTest, WritesKeysInTableOrderAndReadsBackTheSameText) {
  const struct {
    const char* text;
  } cases[] = {
      {R"({"title":"Blue","artist":"Ana","rating":4.5,"plays":"12","tags":["a","b"]})"},
      // No artist: the key is left out; no rating: written as null.
      {R"({"title":"Blue","rating":null,"plays":"0","tags":[]})"},
  };
  for (const auto& c : cases) {
    Result<Track> track = JsonDecoder().decode<Track>(c.text);
    ASSERT_TRUE(track.ok()) << track.error().message();
    Result<std::string> text = JsonEncoder().encode(*track);
    ASSERT_TRUE(text.ok()) << text.error().message();
    EXPECT_EQ(*text, c.text);
  }
}

TEST(JsonFieldsTest, ReadsOptionalFieldsAsAbsentWhenMissingOrNull) {
  Result<Track> track = JsonDecoder().decode<Track>(R"({"artist":null,"title":"x","plays":"3","tags":["t"]})");
  ASSERT_TRUE(track.ok()) << track.error().message();
  EXPECT_EQ(track->title, "x");
  EXPECT_FALSE(track->artist);
  EXPECT_FALSE(track->rating);
  EXPECT_EQ(track->plays, 3);
  EXPECT_EQ(track->tags, std::vector<std::string>{"t"});
}

TEST(JsonFieldsTest, FailsOnTheFirstBadFieldInTableOrder) {
  const struct {
    const char* text;
    CodingErrorKind kind;
    const char* where;
  } cases[] = {
      // Both "title" and "tags" are missing: the table reads "title" first.
      {R"({"plays":"1"})", CodingErrorKind::kKeyNotFound, "at title"},
      {R"({"title":null,"plays":"1","tags":[]})", CodingErrorKind::kValueNotFound, "at title"},
      {R"({"title":"x","artist":7,"plays":"1","tags":[]})", CodingErrorKind::kTypeMismatch, "at artist"},
      {R"({"title":"x","rating":"high","plays":"1","tags":[]})", CodingErrorKind::kTypeMismatch, "at rating"},
      {R"({"title":"x","plays":"many","tags":[]})", CodingErrorKind::kDataCorrupted, "Not a count: many"},
      {R"({"title":"x","plays":"1","tags":[1]})", CodingErrorKind::kTypeMismatch, "at tags[0]"},
      {R"(["title"])", CodingErrorKind::kTypeMismatch, ""},
  };
  for (const auto& c : cases) {
    Result<Track> track = JsonDecoder().decode<Track>(c.text);
    ASSERT_FALSE(track.ok()) << c.text;
    EXPECT_EQ(codingErrorKind(track.error()), c.kind) << track.error().message();
    EXPECT_NE(track.error().message().find(c.where), std::string::npos) << track.error().message();
  }
}

}  // namespace
}  // namespace zorb::foundation
