// The companion puppet pictures of the render review, written to the build
// folder (companion-puppet/) and checked by their frames.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "platform/ui/core/image_codec.h"
#include "app/companions/screens/companion_puppet_gallery.h"
#include "app/root/sample_screens.h"

namespace zorb::tools {
namespace {

// Pixels in a box (fractions of the picture) whose colour is near `rgb`.
int near(const ui::PixelBuffer& p, double x0, double y0, double x1, double y1, std::array<int, 3> rgb, int tolerance) {
  int count = 0;
  for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); ++y) {
    for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x) {
      auto px = p.at(x, y);
      if (std::abs(px[0] - rgb[0]) <= tolerance && std::abs(px[1] - rgb[1]) <= tolerance &&
          std::abs(px[2] - rgb[2]) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

TEST(CompanionScreensTest, ThePuppetIdleSpeakingDressedAndOverABackground) {
  auto pictures = companions::drawPuppetStates(root::builtPuppetEngine(), 360, 640);
  ASSERT_TRUE(pictures.ok()) << pictures.error().message();
  ASSERT_EQ(pictures->size(), 4u);
  const auto folder = std::filesystem::path(ZORB_BUILD_DIR) / "companion-puppet";
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < pictures->size(); ++i) {
    auto png = ui::encodePng((*pictures)[i].pixels);
    ASSERT_TRUE(png.ok());
    std::ofstream(folder / ("puppet-" + std::to_string(i) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  const auto& idle = (*pictures)[0].pixels;
  const auto& speaking = (*pictures)[1].pixels;
  const auto& dressed = (*pictures)[2].pixels;
  const auto& background = (*pictures)[3].pixels;
  const std::array<int, 3> mouth = {0x5a, 0x1e, 0x24};
  // The mouth region around (0.5, 0.5): closed lips at rest, open while speaking.
  EXPECT_EQ(near(idle, 0.4, 0.45, 0.6, 0.58, mouth, 12), 0);
  EXPECT_GT(near(speaking, 0.4, 0.45, 0.6, 0.58, mouth, 12), 150);
  // The outfit's colour at the bottom centre: casual blue, then the dress's purple.
  EXPECT_GT(near(idle, 0.45, 0.9, 0.55, 1.0, {0x3b, 0x6f, 0xb6}, 6), 500);
  EXPECT_GT(near(dressed, 0.45, 0.9, 0.55, 1.0, {0x8e, 0x44, 0xad}, 6), 500);
  // The night outfit background, then the generated sunset's orange sky at the top.
  EXPECT_GT(near(dressed, 0.0, 0.15, 0.1, 0.2, {0x2c, 0x3e, 0x66}, 30), 100);
  EXPECT_GT(near(background, 0.8, 0.15, 0.95, 0.2, {240, 150, 100}, 40), 100);
}

}  // namespace
}  // namespace zorb::tools
