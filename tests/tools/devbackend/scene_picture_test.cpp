// The development backend's pictures read as scenes of their prompts: the
// words choose the sky and the ground a person sees, the same prompt always
// gives the same picture, and different prompts give clearly different ones.
#include "tools/devbackend/scene_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::devbackend {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;

ui::PixelBuffer scene(const std::string& prompt, int variant = 0) {
  const std::string png = drawScenePng(prompt, variant, kWidth, kHeight);
  auto image = ui::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image && image->pixels()) << prompt;
  return image && image->pixels() ? *image->pixels() : ui::PixelBuffer(kWidth, kHeight);
}

struct Rgb {
  double r, g, b;
  double luma() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

// The mean colour of a band of rows, from `top` to `bottom` (fractions of the
// height), across the left fifth, where no subject stands.
Rgb band(const ui::PixelBuffer& p, double top, double bottom) {
  Rgb sum{0, 0, 0};
  int n = 0;
  for (int y = static_cast<int>(top * p.height); y < static_cast<int>(bottom * p.height); ++y) {
    for (int x = p.width / 20; x < p.width / 5; ++x) {
      const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
      sum.r += px[0];
      sum.g += px[1];
      sum.b += px[2];
      ++n;
    }
  }
  return {sum.r / n, sum.g / n, sum.b / n};
}

double shareOfDifferentPixels(const ui::PixelBuffer& a, const ui::PixelBuffer& b) {
  int differ = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    if (d > 30) ++differ;
  }
  return static_cast<double>(differ) / (a.width * a.height);
}

TEST(ScenePicture, ThePromptsWordsChooseTheSkyAndTheGround) {
  const struct {
    const char* prompt;
    const char* what;
    std::function<bool(Rgb sky, Rgb ground)> shows;
  } cases[] = {
      {"a meadow on a summer day", "a blue sky over green ground",
       [](Rgb sky, Rgb ground) { return sky.b > sky.r + 20 && sky.luma() > 120 && ground.g > ground.r && ground.g > ground.b; }},
      {"a quiet village at night", "a dark sky",
       [](Rgb sky, Rgb) { return sky.luma() < 70; }},
      {"waves on the open sea", "blue water below the horizon",
       [](Rgb, Rgb ground) { return ground.b > ground.r + 40 && ground.b > ground.g; }},
      {"a fox in deep snow", "bright white ground",
       [](Rgb, Rgb ground) { return ground.luma() > 170 && std::abs(ground.r - ground.b) < 40; }},
      {"dunes in the desert", "sandy ground",
       [](Rgb, Rgb ground) { return ground.r > ground.b + 40 && ground.luma() > 100; }},
      {"a harbour at sunset", "a warm sky",
       [](Rgb sky, Rgb) { return sky.r > sky.b; }},
  };
  for (const auto& c : cases) {
    const ui::PixelBuffer p = scene(c.prompt);
    const Rgb sky = band(p, 0.10, 0.30);
    const Rgb ground = band(p, 0.72, 0.80);
    EXPECT_TRUE(c.shows(sky, ground)) << "\"" << c.prompt << "\" should show " << c.what << "; sky " << sky.r << ","
                                      << sky.g << "," << sky.b << " ground " << ground.r << "," << ground.g << ","
                                      << ground.b;
  }
}

TEST(ScenePicture, OnePromptGivesOnePictureAndOtherPromptsOthers) {
  const ui::PixelBuffer fox = scene("a red fox in a snowy forest at dawn");
  EXPECT_EQ(fox.rgba, scene("a red fox in a snowy forest at dawn").rgba);
  // Fault markers are the backend's, not part of the picture.
  EXPECT_EQ(fox.rgba, scene("a red fox in a snowy forest at dawn[fault:slow]").rgba);
  // The pictures of one prompt vary; those of other prompts differ widely.
  EXPECT_GT(shareOfDifferentPixels(fox, scene("a red fox in a snowy forest at dawn", 1)), 0.05);
  for (const char* other : {"a sailing boat on a calm blue sea", "a neon city street at night", "a robot walking in the desert"}) {
    EXPECT_GT(shareOfDifferentPixels(fox, scene(other)), 0.4) << other;
  }
}

}  // namespace
}  // namespace zorb::devbackend
