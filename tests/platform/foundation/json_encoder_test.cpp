#include "platform/foundation/json_encoder.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/foundation/json_decoder.h"

namespace zorb::foundation {
namespace {

struct Entry {
  std::string id;
  std::optional<std::string> superTitle;
  std::optional<std::string> description;
  double ratio = 1;
  std::vector<std::int64_t> counts;
  std::optional<Date> seenAt;

  void encode(Encoder& encoder) const {
    KeyedEncoder e(encoder);
    e.set("id", id);
    e.setOrNull("superTitle", superTitle);
    e.setIfPresent("description", description);
    e.set("ratio", ratio);
    e.set("counts", counts);
    e.setIfPresent("seenAt", seenAt);
  }
  static Entry decode(const Decoder& decoder) {
    KeyedDecoder d(decoder);
    Entry x;
    x.id = d.require<std::string>("id");
    x.superTitle = d.optional<std::string>("superTitle");
    x.description = d.optional<std::string>("description");
    x.ratio = d.require<double>("ratio");
    x.counts = d.require<std::vector<std::int64_t>>("counts");
    x.seenAt = d.optional<Date>("seenAt");
    return x;
  }
  bool operator==(const Entry&) const = default;
};

TEST(JsonEncoderTest, WritesKeysInRecordOrderWithNullOrAbsentAsChosen) {
  Entry entry{.id = "zorb_3", .ratio = 0.5, .counts = {1, 2}};
  EXPECT_EQ(*JsonEncoder().encode(entry), R"({"id":"zorb_3","superTitle":null,"ratio":0.5,"counts":[1,2]})");
  entry.description = "d";
  entry.superTitle = "s";
  EXPECT_EQ(*JsonEncoder().encode(entry),
            R"({"id":"zorb_3","superTitle":"s","description":"d","ratio":0.5,"counts":[1,2]})");
}

TEST(JsonEncoderTest, RoundTripsThroughTheDecoderInEveryDateForm) {
  const Entry entry{.id = "a/b", .superTitle = "t", .ratio = 1e-7, .counts = {-3}, .seenAt = Date::fromUnixSeconds(1700000000.25)};
  for (DateCoding coding : {DateCoding::kSecondsSinceReferenceDate, DateCoding::kSecondsSince1970,
                            DateCoding::kMillisecondsSince1970, DateCoding::kIso8601FractionalSeconds}) {
    const auto text = JsonEncoder({.dates = coding}).encode(entry);
    ASSERT_TRUE(text.ok());
    const auto back = JsonDecoder({.dates = coding}).decode<Entry>(*text);
    ASSERT_TRUE(back.ok()) << *text << " " << back.error().message();
    EXPECT_EQ(*back, entry) << *text;
  }
}

TEST(JsonEncoderTest, ConvertsKeysToSnakeCaseAndFormats) {
  const Entry entry{.id = "x/y", .description = "d"};
  EXPECT_EQ(*JsonEncoder({.keys = KeyEncodingStrategy::kConvertToSnakeCase}).encode(entry),
            R"({"id":"x/y","super_title":null,"description":"d","ratio":1.0,"counts":[]})");
  EXPECT_EQ(*JsonEncoder({.sortedKeys = true, .escapeSlashes = true}).encode(entry),
            R"({"counts":[],"description":"d","id":"x\/y","ratio":1.0,"superTitle":null})");
  EXPECT_EQ(*JsonEncoder({.prettyPrinted = true}).encode(std::vector<int>{1}), "[\n  1\n]");
}

TEST(JsonEncoderTest, ValuesJsonCannotHoldFailWithTheirPath) {
  std::vector<Entry> entries(2);
  entries[1].ratio = std::nan("");
  const auto r = JsonEncoder().encode(entries);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(codingErrorKind(r.error()), CodingErrorKind::kInvalidValue);
  EXPECT_NE(r.error().message().find("at [1].ratio:"), std::string::npos) << r.error().message();

  const auto badText = JsonEncoder().encode(std::string("\xff\xfe"));
  ASSERT_FALSE(badText.ok());
  EXPECT_EQ(codingErrorKind(badText.error()), CodingErrorKind::kInvalidValue);
}

TEST(JsonEncoderTest, DecimalsKeepTheirExactTextInEveryLayout) {
  const std::map<std::string, std::vector<Decimal>> prices = {
      {"a", {*Decimal::parse("0.10"), *Decimal::parse("12345678901234567890.123456789")}}};
  EXPECT_EQ(*JsonEncoder().encode(prices), R"({"a":[0.10,12345678901234567890.123456789]})");
  EXPECT_EQ(*JsonEncoder({.prettyPrinted = true, .sortedKeys = true}).encode(prices),
            "{\n  \"a\": [\n    0.10,\n    12345678901234567890.123456789\n  ]\n}");
  // A string that looks like the marker of another run stays a string.
  const std::vector<std::string> lookalike = {"\x01" "decimal-0:1"};
  EXPECT_EQ(*JsonEncoder().encode(lookalike), R"(["\u0001decimal-0:1"])");
  // Read back, the text is the same.
  const auto back = JsonDecoder().decode<std::map<std::string, std::vector<Decimal>>>(*JsonEncoder().encode(prices));
  EXPECT_EQ(back->at("a")[1].text(), "12345678901234567890.123456789");
}

struct Nested {
  void encode(Encoder& encoder) const {
    KeyedEncoder e(encoder);
    KeyedEncoder inner(e, "mode");
    e.set("after", 1);  // the outer object grows while the inner one is open
    {
      KeyedEncoder fast(inner, "fast");
    }
    UnkeyedEncoder list(e, "list");
    list.append(std::string("a"));
    KeyedEncoder item(list);
    item.set("k", true);
  }
};

TEST(JsonEncoderTest, NestedContainersLandInTheirReservedPlaces) {
  EXPECT_EQ(*JsonEncoder().encode(Nested{}), R"({"mode":{"fast":{}},"after":1,"list":["a",{"k":true}]})");
}

}  // namespace
}  // namespace zorb::foundation
