/*
 * Runs tables of short texts, colours and one JSON document through the card formatting helpers
 * and compares the exact results. Unreadable input has its own answer in each helper: no value for
 * a score, 0 for a colour.
 */
#include "app/cards/card_value_formatting.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/cards/any_codable.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::cards {
namespace {

TEST(CardValueFormattingTest, ResultAndScoreCells) {
  // Repeated spaces and a plus sign are accepted, while trailing text, a second dash or a number
  // too large for an int gives no value.
  static const struct {
    const char* text;
    std::optional<ResultAndScore> parsed;
  } cases[] = {
      {"W 102-98", ResultAndScore{"W", 102, 98}}, {"W  102-98", ResultAndScore{"W", 102, 98}},
      {"L +3-4", ResultAndScore{"L", 3, 4}},      {"102-98", std::nullopt},
      {"W 102-98 OT", std::nullopt},              {"W 102:98", std::nullopt},
      {"W 1-2-3", std::nullopt},                  {"W 1-x", std::nullopt},
      {"W 99999999999999999999-1", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseResultAndScore(c.text), c.parsed) << c.text;
}

TEST(CardValueFormattingTest, HexColoursAndTheirDarkForms) {
  // Seventeen hex digits need more than 64 bits, so the result is 0 rather than a cut-off number.
  static const struct {
    const char* text;
    std::int64_t value;
  } hex[] = {{"#1D428A", 0x1D428A}, {"1d428a", 0x1D428A}, {"", 0},  {"#", 0}, {"#GG0000", 0},
             {"-1", -1},            {"12345678901234567", 0}, {"+", 0}, {"#-", 0}};
  for (const auto& c : hex) EXPECT_EQ(hexColorValue(c.text), c.value) << c.text;

  // Each channel rises by the same amount: 29, 66, 138 plus 89 gives 118, 155, 227. Mid grey and
  // white stay as they are.
  static const struct {
    std::uint32_t rgb;
    std::uint32_t dark;
  } dark[] = {{0x000000, 0x999999}, {0x1D428A, 0x769BE3}, {0x808080, 0x808080}, {0xFFFFFF, 0xFFFFFF}};
  for (const auto& c : dark) EXPECT_EQ(brightenedForDark(c.rgb, 0.1), c.dark) << std::hex << c.rgb;
}

TEST(CardValueFormattingTest, OffsetsOfDateTimeTexts) {
  // The sign covers hours and minutes: +05:30 is 5 * 3600 + 30 * 60 = 19800. A text without an
  // offset counts as 0, but +19:00 gives no value.
  static const struct {
    const char* text;
    std::optional<int> seconds;
  } cases[] = {{"2024-05-01T09:30:00-04:00", -14400}, {"2024-05-01T09:30:00+05:30", 19800},
               {"2024-05-01T09:30:00Z", 0},           {"no offset", 0},
               {"+19:00", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(timeZoneOffsetSeconds(c.text), c.seconds) << c.text;
}

TEST(CardValueFormattingTest, DynamicJsonValuesKeepTheirKindsAndRoundTrip) {
  auto v = foundation::JsonDecoder().decode<AnyCodable>(
      R"({"s":"12","i":12,"f":12.5,"b":true,"n":null,"a":[1,"x",null,[true]],"big":1e30,"o":{}})");
  ASSERT_TRUE(v.ok());
  const auto& o = std::get<AnyCodable::Object>(v->value);
  EXPECT_EQ(std::get<std::string>(o.at("s").value), "12");
  EXPECT_EQ(std::get<std::int64_t>(o.at("i").value), 12);
  EXPECT_EQ(std::get<double>(o.at("f").value), 12.5);
  EXPECT_TRUE(std::get<bool>(o.at("b").value));
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(o.at("n").value));
  // 1e30 does not fit in 64 bits, so it is held as a double.
  EXPECT_TRUE(std::holds_alternative<double>(o.at("big").value));
  const auto& a = std::get<AnyCodable::Array>(o.at("a").value);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_TRUE(std::get<bool>(std::get<AnyCodable::Array>(a[3].value)[0].value));
  auto text = foundation::JsonEncoder().encode(*v);
  ASSERT_TRUE(text.ok());
  auto again = foundation::JsonDecoder().decode<AnyCodable>(*text);
  // Compares two encodings, not the source text, so key order and number spelling may differ from
  // the input.
  EXPECT_EQ(*foundation::JsonEncoder().encode(*again), *text);
  EXPECT_NE(text->find(R"("o":{})"), std::string::npos) << *text;
  AnyCodable nan{std::numeric_limits<double>::quiet_NaN()};
  // JSON has no form for NaN, so encoding has to fail.
  EXPECT_FALSE(foundation::JsonEncoder().encode(nan).ok());
}

}  // namespace
}  // namespace zorb::cards
