#include "platform/ui/drawing/asset_placeholders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/drawing/symbol_catalog.h"

namespace zorb::ui {
namespace {

TEST(AssetPlaceholdersTest, EveryIconStandInIsASymbolWithAnIcon) {
  for (const AssetPlaceholder& p : AssetPlaceholders::entries()) {
    if (p.kind == AssetPlaceholder::Kind::icon || p.kind == AssetPlaceholder::Kind::garment) {
      EXPECT_NE(SymbolCatalog::find(p.symbol), nullptr) << p.name << " stands in with " << p.symbol;
    }
  }
}

TEST(AssetPlaceholdersTest, EveryAssetNamedInTheSourcesHasAPlaceholder) {
  // In code, and in the configuration the development backend serves
  // (a companion's portrait is the asset its "imageName" names).
  static const std::regex kNamed(R"re(Image::named\("([^"]+)")re");
  static const std::regex kConfigured(R"re("imageName":\s*"([^"]+)")re");
  const std::filesystem::path root = ZORB_SOURCE_DIR;
  int found = 0;
  for (const char* dir : {"app", "tools", "extensions"}) {
    if (!std::filesystem::exists(root / dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h" && extension != ".json") continue;
      const std::regex& named = extension == ".json" ? kConfigured : kNamed;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        for (std::sregex_iterator it(line.begin(), line.end(), named), end; it != end; ++it, ++found) {
          EXPECT_NE(AssetPlaceholders::find((*it)[1].str()), nullptr)
              << entry.path().lexically_relative(root).string() << ":" << n << " names \"" << (*it)[1]
              << "\", which has no placeholder in platform/ui/drawing/asset_placeholders.cpp";
        }
      }
    }
  }
  EXPECT_GT(found, 0) << "the walk found the app's named assets";
}

PixelBuffer drawPlaceholder(const Image& image, const FreeTypeTextMeasurer* fonts = nullptr) {
  CairoContext ctx(48, 48, 1, fonts);
  ctx.drawImage(image, {0, 0, 48, 48}, *Color::fromHex("#FF0000"));
  return ctx.pixels();
}

TEST(AssetPlaceholdersTest, PlaceholdersDrawTheirKindNotABox) {
  // An icon asset draws its stand-in symbol exactly as the symbol draws.
  Image mic = Image::named("zorb-mic", {48, 48}).withRenderingMode(ImageRenderingMode::alwaysTemplate);
  EXPECT_EQ(drawPlaceholder(mic), drawPlaceholder(Image::systemNamed("mic", 48)));

  // A logo: a disc with its letter; the corners stay empty.
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  PixelBuffer logo = drawPlaceholder(Image::named("zorb-logo", {48, 48}), fonts->get());
  EXPECT_EQ(logo.at(2, 2)[3], 0);
  EXPECT_GT(logo.at(24, 4)[3], 0) << "the disc reaches the top edge's middle";
  int strong = 0;
  for (int y = 14; y < 34; ++y)
    for (int x = 14; x < 34; ++x) strong += logo.at(x, y)[3] > 200;
  EXPECT_GT(strong, 30) << "the letter in the middle";

  // An unknown asset: an outline, open inside.
  PixelBuffer unknown = drawPlaceholder(Image::named("no-such-asset", {48, 48}));
  EXPECT_EQ(unknown.at(14, 14)[3], 0);
  int inked = 0;
  for (std::size_t i = 3; i < unknown.rgba.size(); i += 4) inked += unknown.rgba[i] > 127;
  EXPECT_GT(inked, 40);
}

TEST(AssetPlaceholdersTest, ACroppedLogoShowsItsWholeDiscInThePartShown) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  // A square picture filling a wide frame: drawn 100 by 100, 60 of it shown.
  const struct {
    Rect drawn;
  } cases[] = {{{0, -20, 100, 100}}, {{-30, 0, 160, 160}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn.minY());
    CairoContext ctx(100, 60, 1, fonts->get());
    ctx.clip(Path::rect({0, 0, 100, 60}));
    ctx.drawImage(Image::named("ImageTabPreview", {100, 100}), c.drawn, Color::black());
    PixelBuffer px = ctx.pixels();
    for (int x = 0; x < 100; ++x) {
      EXPECT_EQ(px.at(x, 0)[3], 0) << "the ring stays off the top edge at " << x;
      EXPECT_EQ(px.at(x, 59)[3], 0) << "and off the bottom edge at " << x;
    }
    EXPECT_EQ(px.at(2, 30)[3], 0) << "and off the sides";
    int ring = 0;
    for (int y = 0; y < 30; ++y) ring += px.at(50, y)[3] > 200;
    EXPECT_GT(ring, 0) << "the disc's ring above the middle";
  }
}

// The colour of the pixel at (x, y), as 0xRRGGBB, of an opaque picture.
std::uint32_t rgbAt(const PixelBuffer& px, int x, int y) {
  const PixelBuffer::Pixel p = px.at(x, y);
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

TEST(AssetPlaceholdersTest, CharacterArtworkDrawsItsOwnKindInItsOwnColours) {
  // A portrait: the figure in the character's colour, its head in the
  // upper middle and its shoulders on the bottom edge, on a wash of it.
  PixelBuffer portrait = drawPlaceholder(Image::named("companion-mirel", {48, 48}));
  EXPECT_EQ(portrait.at(24, 17)[3], 255) << "the head";
  EXPECT_EQ(portrait.at(24, 46)[3], 255) << "the shoulders";
  EXPECT_NEAR(portrait.at(2, 2)[3], 0.3 * 255, 1) << "the wash in the corner";
  EXPECT_EQ(portrait.at(2, 40)[3], portrait.at(2, 2)[3]) << "beside the shoulders";
  EXPECT_NE(drawPlaceholder(Image::named("companion-ani", {48, 48})), portrait) << "each character its colour";

  // A garment: its outline drawn in its colour, neither a box nor the plain symbol.
  PixelBuffer outfit = drawPlaceholder(Image::named("outfit_dress", {48, 48}));
  EXPECT_NE(outfit, drawPlaceholder(Image::named("outfit_sport", {48, 48})));
  EXPECT_FALSE(CairoContext::drawsMissingArtwork(Image::named("outfit_dress", {48, 48})));

  // A stage: sky at the top, floor at the bottom, all of it covered.
  PixelBuffer beach = drawPlaceholder(Image::named("stage_beach", {48, 48}));
  EXPECT_EQ(beach.at(24, 0)[3], 255);
  EXPECT_EQ(beach.at(24, 47)[3], 255);
  EXPECT_NEAR(beach.at(24, 0)[2], 0xF2, 4) << "the sky is blue";
  EXPECT_NEAR(beach.at(24, 47)[0], 0xEE, 4) << "the sand is pale";
  EXPECT_NE(rgbAt(beach, 24, 0), rgbAt(beach, 24, 47));
}

}  // namespace
}  // namespace zorb::ui
