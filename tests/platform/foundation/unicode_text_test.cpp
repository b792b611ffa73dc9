#include "platform/foundation/unicode_text.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

TEST(UnicodeTextTest, CountsGraphemeClustersAndUtf16Units) {
  static const struct {
    const char* text;
    std::size_t graphemes;
    std::size_t utf16;
  } cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"caf\u00e9", 4, 4},
      {"cafe\u0301", 4, 5},                                          // combining accent
      {"\U0001F600", 1, 2},                                          // one emoji, a surrogate pair
      {"\U0001F44D\U0001F3FD", 1, 4},                                // skin-tone modifier
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 8},          // family (zero-width joiners)
      {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2, 8},            // two flags
      {"\r\n", 1, 2},
      {"\xff", 1, 1},                                                // bad UTF-8 reads as U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphemeCount(c.text), c.graphemes) << c.text;
    EXPECT_EQ(utf16Length(c.text), c.utf16) << c.text;
  }
}

TEST(UnicodeTextTest, ConvertsBetweenUtf8AndUtf16) {
  const std::string text = "a\u00e9\u4e2d\U0001F600";
  const std::u16string wide = utf8ToUtf16(text);
  EXPECT_EQ(wide, u"a\u00e9\u4e2d\U0001F600");
  EXPECT_EQ(utf16ToUtf8(wide), text);
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\uFFFD");  // unpaired surrogate
  EXPECT_EQ(utf8ToUtf16("a\xc3"), u"a\uFFFD");                          // truncated sequence
}

TEST(UnicodeTextTest, CanonicalEquivalenceDrivesEqualityAndHashing) {
  const std::string composed = "caf\u00e9";
  const std::string decomposed = "cafe\u0301";
  EXPECT_TRUE(canonicallyEqual(composed, decomposed));
  EXPECT_EQ(canonicalHash(composed), canonicalHash(decomposed));
  EXPECT_EQ(toNfc(decomposed), composed);
  EXPECT_EQ(toNfd(composed), decomposed);
  // Order of combining marks of different classes does not matter; of letters it does.
  EXPECT_TRUE(canonicallyEqual("a\u0323\u0301", "a\u0301\u0323"));
  EXPECT_FALSE(canonicallyEqual("ab", "ba"));
  // Compatibility forms are not canonical equivalents.
  EXPECT_FALSE(canonicallyEqual("\uFB01", "fi"));
}

TEST(UnicodeTextTest, CaseMappingIsFullAndLocaleIndependentByDefault) {
  EXPECT_EQ(uppercased("stra\u00dfe"), "STRASSE");
  EXPECT_EQ(lowercased("\u0130stanbul"), "i\u0307stanbul");
  EXPECT_EQ(uppercased("istanbul"), "ISTANBUL");
  EXPECT_EQ(uppercased("istanbul", "tr"), "\u0130STANBUL");
  EXPECT_EQ(lowercased("\u03a3\u0391\u03a3"), "\u03c3\u03b1\u03c2");  // final sigma
}

}  // namespace
}  // namespace zorb::foundation
