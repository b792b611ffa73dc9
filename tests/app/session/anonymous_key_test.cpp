#include "app/session/anonymous_key.h"

#include <gtest/gtest.h>

#include "platform/foundation/base64.h"

namespace zorb::session {
namespace {

std::string hex(const std::string& bytes) {
  return foundation::hexEncode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string unhex(std::string_view text) {
  auto bytes = foundation::hexDecode(text);
  return std::string(bytes->begin(), bytes->end());
}

TEST(AnonymousKeyTest, SignsTheWellKnownDeterministicVector) {
  // Secret key 1 and the message "Satoshi Nakamoto": the published RFC 6979
  // signature over its SHA-256 (already in low-S form).
  auto key = AnonymousKey::fromSecret(unhex("0000000000000000000000000000000000000000000000000000000000000001"));
  ASSERT_TRUE(key);
  EXPECT_EQ(hex(key->compressedPublicKey()), "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
  auto signature = key->sign("Satoshi Nakamoto");
  ASSERT_TRUE(signature);
  EXPECT_EQ(hex(*signature),
            "934b1ea10a4b3c1757e2b0c017d0b6143ce3c9a7e6a4a49860d7a6ab210ee3d8"
            "2442ce9d2b916064108014783e923ec36b49743e2ffa1c4496f01a512aafd9e5");
}

TEST(AnonymousKeyTest, NewKeysSignVerifiablyAndDeterministically) {
  auto key = AnonymousKey::generate();
  ASSERT_TRUE(key);
  const std::string publicKey = key->compressedPublicKey();
  ASSERT_EQ(publicKey.size(), 33u);
  EXPECT_TRUE(publicKey[0] == 0x02 || publicKey[0] == 0x03);
  const std::string challenge("\x00\xff challenge", 12);
  auto first = key->sign(challenge);
  auto second = key->sign(challenge);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(*first, *second);
  EXPECT_TRUE(AnonymousKey::verify(publicKey, challenge, *first));
  EXPECT_FALSE(AnonymousKey::verify(publicKey, challenge + "x", *first));

  auto restored = AnonymousKey::fromSecret(key->secret());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->compressedPublicKey(), publicKey);
  EXPECT_EQ(*restored->sign(challenge), *first);
}

TEST(AnonymousKeyTest, RefusesSecretsThatAreNotKeys) {
  static const char* const cases[] = {
      "0000000000000000000000000000000000000000000000000000000000000000",  // zero
      "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141",  // the group order
      "01",                                                                // too short
  };
  for (const char* secret : cases) {
    auto key = AnonymousKey::fromSecret(unhex(secret));
    ASSERT_FALSE(key) << secret;
    EXPECT_EQ(key.error().domain(), kAnonymousKeyErrorDomain);
  }
}

}  // namespace
}  // namespace zorb::session
