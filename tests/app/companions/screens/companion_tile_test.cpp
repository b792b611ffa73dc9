#include "app/companions/screens/companion_tile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/companions/screens/companion_pictures.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::companions {
namespace {

TEST(CompanionGridTest, ColumnsAndTileWidthsFollowTheWidth) {
  static const struct {
    bool compact;
    double available;
    int columns;
    double width;
  } cases[] = {{true, 390, 2, 179}, {false, 1024, 3, 1024.0 / 3 - 16}, {true, 0, 2, -16}};
  for (const auto& c : cases) {
    EXPECT_EQ(companionGridColumnCount(c.compact), c.columns);
    EXPECT_DOUBLE_EQ(companionTileWidth(c.available, c.columns), c.width);
  }
}

TEST(CompanionGridTest, TilesAreNineBySixteenAndTheirButtonsStartSessions) {
  ui::TestApp app;
  std::vector<std::string> started;
  std::vector<CompanionTileValues> companions = {{"mirel", "mirel", "Mirel", "Warm", false},
                                                 {"vessa", "vessa", "Vessa", std::nullopt, true},
                                                 {"domric", "domric", "Domric", std::nullopt, false}};
  app.setRoot(CompanionsGrid(companions, 390, true, [&](const std::string& id) {
    return CompanionTileActions{[&started, id] { started.push_back("call " + id); },
                                [&started, id] { started.push_back("chat " + id); }};
  }));
  app.layout();
  auto* mirel = app.find(ui::byId("companion-mirel"));
  auto* domric = app.find(ui::byId("companion-domric"));
  ASSERT_TRUE(mirel && domric);
  const auto frame = app.frameInWindow(*mirel);
  EXPECT_NEAR(frame.size.width, 179, 0.5);
  EXPECT_NEAR(frame.size.height, 179 * 16.0 / 9, 0.5);
  EXPECT_GT(app.frameInWindow(*domric).origin.y, frame.origin.y + frame.size.height);  // third tile: second row
  EXPECT_NE(app.find(ui::byId("badge-18"), app.find(ui::byId("companion-vessa"))), nullptr);
  EXPECT_EQ(app.find(ui::byId("badge-18"), mirel), nullptr);
  app.tap(*app.find(ui::byId("chat"), mirel));
  app.advance(0.6);
  app.tap(*app.find(ui::byId("call"), mirel));
  app.advance(0.6);
  EXPECT_EQ(started, (std::vector<std::string>{"chat mirel", "call mirel"}));
}

// The character's name and "about" are keys of the app's string table: a
// key with an entry shows its text, never the key; one without shows as itself.
TEST(CompanionGridTest, TheTileShowsTheTextsOfItsNameAndDescriptionKeys) {
  ui::TestApp app;
  app.setRoot(CompanionChatTile({"mirel", "mirel", "Mirel", "companion.mirel.about", false, 179}, {}));
  app.layout();
  EXPECT_NE(app.find(ui::byText("Warm, curious and always up for a chat")), nullptr);
  EXPECT_EQ(app.find(ui::byText("companion.mirel.about")), nullptr);
  EXPECT_NE(app.find(ui::byText("Mirel")), nullptr);
}

TEST(CompanionGridTest, ADownloadShowsTheBarInPlaceOfTheButtons) {
  ui::TestApp app;
  CompanionTileValues v{"mirel", "mirel", "Mirel", std::nullopt, false, 179, true, 0.5};
  app.setRoot(CompanionChatTile(v, {}));
  app.layout();
  auto* bar = app.find(ui::byId("download-bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(app.frameInWindow(*bar).size, (ui::Size{96, 40}));
  EXPECT_EQ(app.find(ui::byId("chat")), nullptr);
}

// Bundled pictures by name: a readable file gives its pixels at the asked
// size; a missing or unreadable file, a name reaching outside the folder or
// no folder leave the named asset.
TEST(CompanionGridTest, PortraitsComeFromTheBundledFolderAndFallBackToTheNamedAsset) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("companion-pictures-" + std::to_string(::getpid()));
  fs::create_directories(folder / "inner");
  ui::PixelBuffer pixels(90, 160);
  ASSERT_TRUE(ui::writePngFile(pixels, folder / "mirel_bg.png"));
  ASSERT_TRUE(ui::writePngFile(pixels, folder / "inner" / "x.png"));
  std::ofstream(folder / "broken_bg.png") << "not a picture";
  setCompanionPictureFolder(folder);
  const ui::Image portrait = companionPicture("mirel_bg", {179, 318});
  ASSERT_TRUE(portrait.hasPixels());
  EXPECT_EQ(portrait.size(), (ui::Size{179, 318}));
  EXPECT_EQ(portrait.name(), "mirel_bg");
  for (const char* name : {"domric_bg", "broken_bg", "inner/x", "../mirel_bg", ""}) {
    const ui::Image named = companionPicture(name, {10, 20});
    EXPECT_FALSE(named.hasPixels()) << name;
    EXPECT_EQ(named.name(), name);
  }
  setCompanionPictureFolder({});
  EXPECT_FALSE(companionPicture("mirel_bg", {179, 318}).hasPixels());
  fs::remove_all(folder);
}

// The bundled grid portraits darken where the tile writes its white name and
// grey description (from about three fifths of the height down), so the
// names read over any character's backdrop and clothes.
TEST(CompanionGridTest, BundledPortraitsAreDarkBehindTheNames) {
  namespace fs = std::filesystem;
  const auto linear = [](double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  int portraits = 0;
  for (const auto& entry : fs::directory_iterator(ZORB_COMPANION_BUNDLE_DIR)) {
    if (!entry.path().string().ends_with("_bg.png")) continue;
    ++portraits;
    auto image = ui::readImageFile(entry.path());
    ASSERT_TRUE(image && image->pixels()) << entry.path();
    const ui::PixelBuffer& p = *image->pixels();
    // The weakest row: each line of text sits on a row of its own.
    double contrastWithWhite = 1e9;
    for (int y = p.height * 60 / 100; y < p.height * 85 / 100; ++y) {
      double luminance = 0;
      int n = 0;
      for (int x = p.width / 5; x < p.width * 4 / 5; ++x) {
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        luminance += 0.2126 * linear(px[0]) + 0.7152 * linear(px[1]) + 0.0722 * linear(px[2]);
        ++n;
      }
      contrastWithWhite = std::min(contrastWithWhite, 1.05 / (luminance / n + 0.05));
    }
    EXPECT_GE(contrastWithWhite, 4.5) << entry.path().filename();
  }
  EXPECT_GT(portraits, 0) << "no portraits in " << ZORB_COMPANION_BUNDLE_DIR;
}

}  // namespace
}  // namespace zorb::companions
