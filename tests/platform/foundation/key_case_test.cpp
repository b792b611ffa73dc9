#include "platform/foundation/key_case.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

TEST(KeyCaseTest, FromSnakeCase) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"user_id", "userId"},           {"url_STRING", "urlString"}, {"_private_key_", "_privateKey_"},
      {"__a__b__", "__aB__"},          {"URL", "URL"},              {"plain", "plain"},
      {"", ""},                        {"___", "___"},              {"Max_image_uploads", "MaxImageUploads"},
      {"video_gen_2x", "videoGen2x"},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromSnakeCase(c.in), c.out) << c.in;
}

TEST(KeyCaseTest, ToSnakeCase) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"userId", "user_id"},         {"userID", "user_id"},   {"myURLValue", "my_url_value"},
      {"_privateKey", "_private_key"}, {"already_snake", "already_snake"}, {"a", "a"},
      {"value2FA", "value2_fa"},     {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keyToSnakeCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zorb::foundation
