#include "app/cards/base64_image.h"

#include <gtest/gtest.h>

#include "platform/foundation/base64.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::cards {
namespace {

std::string pngBase64() {
  ui::PixelBuffer pixels(5, 3);
  return foundation::base64Encode(ui::encodePng(pixels).value());
}

TEST(ImageFromBase64StringTest, DecodesDataURLsAndToleratesStrayCharacters) {
  const std::string b64 = pngBase64();
  std::string wrapped = b64;
  wrapped.insert(10, "\n  ");
  wrapped.insert(30, "*");
  static const struct {
    const char* name;
    std::string text;
    bool decodes;
  } cases[] = {
      {"plain", b64, true},
      {"png data URL", "data:image/png;base64," + b64, true},
      {"jpeg prefix on png bytes", "data:image/jpeg;base64," + b64, true},
      {"line breaks and stray characters", wrapped, true},
      {"cut short", b64.substr(0, b64.size() - 7), false},
      {"not a picture", foundation::base64Encode(std::string("just some text bytes")), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    auto image = imageFromBase64String(c.text);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.has_value(), c.decodes) << c.name;
    if (image) {
      EXPECT_EQ(image->size(), (ui::Size{5, 3})) << c.name;
    } else {
      EXPECT_TRUE(printed.rfind("Failed to decode base64 string: ", 0) == 0 ||
                  printed.rfind("Failed to create UIImage from data", 0) == 0)
          << c.name << ": " << printed;
    }
  }
}

}  // namespace
}  // namespace zorb::cards
