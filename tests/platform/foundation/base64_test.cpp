#include "platform/foundation/base64.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

Data bytes(std::string_view s) { return Data(s.begin(), s.end()); }

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  static const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(std::string_view(c.plain)), c.encoded);
    EXPECT_EQ(base64Decode(c.encoded), bytes(c.plain)) << c.encoded;
  }
  const Data all = [] {
    Data d;
    for (int i = 0; i < 256; ++i) d.push_back(static_cast<std::uint8_t>(i));
    return d;
  }();
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

TEST(Base64Test, RejectsNonCanonicalText) {
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zh==", "Zm9v\n", "Zm-v", "=Zm9"}) {
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
  }
}

TEST(HexTest, RoundTripsAndRejectsBadDigits) {
  const Data d = {0x00, 0xab, 0xff};
  EXPECT_EQ(hexEncode(d), "00abff");
  EXPECT_EQ(hexDecode("00ABff"), d);
  EXPECT_FALSE(hexDecode("abc").has_value());
  EXPECT_FALSE(hexDecode("zz").has_value());
}

}  // namespace
}  // namespace zorb::foundation
