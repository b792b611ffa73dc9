#include "tools/zorb/gallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(created.ok()) << created.error().describe();
    fonts = std::move(*created);
    dir = fs::temp_directory_path() / ("zorb-gallery-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  fs::path dir;
};

// The screens are drawn in parts, every kGalleryParts-th screen from the
// part's number on, each part a test of its own so that a test run draws the
// parts side by side; together they draw every screen.
constexpr int kGalleryParts = 8;

class GalleryPartTest : public GalleryTest, public ::testing::WithParamInterface<int> {};

TEST_P(GalleryPartTest, EveryScreenInEveryLookIsDrawnAndListed) {
  std::vector<GalleryScreen> part;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < galleryScreens().size(); i += kGalleryParts) {
    part.push_back(galleryScreens()[i]);
  }
  ASSERT_FALSE(part.empty());
  auto files = writeGallery(dir, *fonts, {}, part);
  ASSERT_TRUE(files.ok()) << files.error().describe();
  EXPECT_EQ(files->size(), part.size() * 4);
  std::ifstream in(dir / "index.html");
  std::stringstream html;
  html << in.rdbuf();
  for (const std::string& file : *files) {
    EXPECT_NE(html.str().find("src=\"" + file + "\""), std::string::npos) << file << " is listed";
    auto image = ui::readImageFile(dir / file);
    ASSERT_TRUE(image.ok()) << file;
    // Drawn at scale 2: phone 390 points wide, tablet 820.
    EXPECT_EQ(image->pixels()->width, file.find("tablet") != std::string::npos ? 2048 : 780) << file;
  }
  for (const GalleryScreen& s : part) {
    EXPECT_NE(html.str().find("<h2>" + s.name + "</h2>"), std::string::npos);
  }
  if (part.front().name != "start") return;
  // Light and dark differ.
  auto light = ui::readImageFile(dir / "start-phone-light.png");
  auto dark = ui::readImageFile(dir / "start-phone-dark.png");
  ASSERT_TRUE(light.ok() && dark.ok());
  EXPECT_GT(light->pixels()->at(10, 10)[0], 200);
  EXPECT_LT(dark->pixels()->at(10, 10)[0], 60);
}

INSTANTIATE_TEST_SUITE_P(Parts, GalleryPartTest, ::testing::Range(0, kGalleryParts));

TEST_F(GalleryTest, TheStartScreenComesFirstAndEveryScreenHasItsOwnName) {
  ASSERT_FALSE(galleryScreens().empty());
  EXPECT_EQ(galleryScreens().front().name, "start");
  std::set<std::string> names;
  for (const GalleryScreen& s : galleryScreens()) EXPECT_TRUE(names.insert(s.name).second) << s.name;
}

TEST_F(GalleryTest, OneScreenByNameAtAGivenSizeAndAnUnknownNameSaysWhichThereAre) {
  fs::create_directories(dir);
  ASSERT_TRUE(writeScreen("symbols", {true, {320, 480}}, *fonts, dir / "s.png").ok());
  auto image = ui::readImageFile(dir / "s.png");
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels()->width, 640);
  EXPECT_EQ(image->pixels()->height, 960);
  auto missing = writeScreen("nope", {}, *fonts, dir / "n.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("start, controls"), std::string::npos) << missing.error().message();
  EXPECT_FALSE(fs::exists(dir / "n.png"));
}

}  // namespace
}  // namespace zorb::tools
