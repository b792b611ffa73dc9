// The environment game's generators over loopback HTTP against the
// development companion service: pictures (order, names, sizes, failures)
// and ambient music failures.
#include <fstream>

#include <gtest/gtest.h>

#include "environment_game_fixture.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::EnvironmentGameTest;

TEST_F(EnvironmentGameTest, PicturesAreOrderedColourFirstAndOnlyTwoShown) {
  auto game = started();
  struct Case {
    std::string prompt;
    std::optional<bool> sortColoured;
    std::size_t saved;
    bool firstShownGrey;
    float a;
  } cases[] = {
      {"one [count:1]", std::nullopt, 1, false, 0.85f},
      {"grey first [grey]", std::nullopt, 2, false, 1.0f},
      {"grey kept [grey]", false, 2, true, 1.0f},
      {"three [grey] [count:3]", std::nullopt, 3, false, 1.0f},
  };
  for (const Case& c : cases) {
    auto config = *w.world.model->config;
    for (auto& p : *config.prompts)
      if (p.avatarId == "mirel") p.sortColoredImages = c.sortColoured;
    w.world.model->config = config;
    w.scene->backgrounds.clear();
    game->generateBackground(c.prompt);
    ASSERT_TRUE(w.waitFor([&] { return pictureShown(); })) << c.prompt;
    const auto& shown = w.scene->backgrounds.front();
    EXPECT_EQ(shown.a, c.a) << c.prompt;
    if (c.saved == 1) {
      EXPECT_EQ(shown.first, shown.second);
    }
    EXPECT_EQ(grey(shown.first), c.firstShownGrey) << c.prompt;
    // Only this generation's files remain; the earlier place's are gone.
    EXPECT_EQ(saved().size(), c.saved) << c.prompt;
    for (const fs::path& file : saved()) EXPECT_EQ(file.parent_path(), pictures());
  }
}

TEST_F(EnvironmentGameTest, PictureNamesAreDigestsInsideTheFolder) {
  const fs::path folder = w.world.root / "names";
  fs::create_directories(folder);
  const fs::path first = EnvironmentGame::pictureFile(folder, "../../escape", 0);
  EXPECT_EQ(first.parent_path(), folder);
  EXPECT_EQ(first.filename().string().find('/'), std::string::npos);
  EXPECT_EQ(first.filename().string().find(".."), std::string::npos);
  std::ofstream(first) << "taken";
  const fs::path second = EnvironmentGame::pictureFile(folder, "../../escape", 0);
  EXPECT_EQ(second.stem().string(), first.stem().string() + "_1");
  std::ofstream(second) << "taken";
  EXPECT_EQ(EnvironmentGame::pictureFile(folder, "../../escape", 0).stem().string(), first.stem().string() + "_2");

  auto game = started();
  game->generateBackground("[fault:promptid]");
  ASSERT_TRUE(w.waitFor([&] { return pictureShown(); }));
  EXPECT_EQ(saved().size(), 2u);
  EXPECT_FALSE(fs::exists(w.world.root / "escaped"));
}

TEST_F(EnvironmentGameTest, ExaminedSizesAndTheColourCheck) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{1024, 512, 256, 128}, {1000, 4, 256, 1}, {200, 100, 200, 100}, {256, 256, 256, 256}};
  for (const Case& c : cases) EXPECT_EQ(EnvironmentGame::examinedSize(c.w, c.h), std::pair(c.ew, c.eh));

  const fs::path file = w.world.root / "pixels.png";
  ui::PixelBuffer pixels(300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {90, 90, 90, 255});
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_FALSE(*EnvironmentGame::imageHasColor(file));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {200, 10, 10, 0});  // colour, but invisible
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_FALSE(*EnvironmentGame::imageHasColor(file));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {200, 10, 10, 255});
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_TRUE(*EnvironmentGame::imageHasColor(file));
  EXPECT_FALSE(EnvironmentGame::imageHasColor(file, 100));  // larger than allowed: refused before decoding
  std::ofstream(file) << "not a picture";
  EXPECT_EQ(EnvironmentGame::imageHasColor(file).error().code(), 2);
}

TEST_F(EnvironmentGameTest, PictureFailuresShowNothing) {
  auto game = started();
  struct Case {
    std::string prompt;
    std::string line;
    std::size_t filesLeft;
  } cases[] = {
      {"[fault:badbase64]", "Invalid base64 string at index 1", 1},
      {"[fault:nopictures]", "Didn't get any image base64 strings", 0},
      {"[fault:500]", "Generation failed", 0},
      {"[fault:notjson]", "Generation failed", 0},
      {"[fault:204]", "Generation failed", 0},
  };
  for (const Case& c : cases) {
    std::error_code e;
    fs::remove_all(pictures(), e);
    w.printed.clear();
    game->generateBackground(c.prompt);
    ASSERT_TRUE(w.waitFor([&] { return failed(); })) << c.prompt;
    EXPECT_TRUE(w.printedLine(c.line)) << c.prompt;
    EXPECT_EQ(saved().size(), c.filesLeft) << c.prompt;
    EXPECT_FALSE(pictureShown()) << c.prompt;
  }
  // Pictures that are no pictures, or far too large, are still shown in reply order.
  game->generateBackground("[fault:huge]");
  ASSERT_TRUE(w.waitFor([&] { return pictureShown(); }));
  EXPECT_EQ(fs::file_size(w.scene->backgrounds.front().first), 33u);

  // Without credentials the picture request is never sent.
  credentials.reset();
  const std::size_t before = service.count();
  w.printed.clear();
  game->generateBackground("anything");
  ASSERT_TRUE(w.waitFor([&] { return failed(); }));
  EXPECT_EQ(service.count(), before);
  EXPECT_NE(std::find(w.logged.begin(), w.logged.end(), "No credentials"), w.logged.end());
}

TEST_F(EnvironmentGameTest, MusicFailuresAndCancellationPlayNothing) {
  auto game = started();
  game->startMusicGeneration("[fault:500]");
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Music generation failed "); }));
  EXPECT_TRUE(w.printedLine("URLError"));
  // No credentials: sent without a cookie, which the service refuses.
  credentials.reset();
  w.printed.clear();
  game->startMusicGeneration("rain");
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Music generation failed "); }));
  EXPECT_EQ(service.lastCookie(), "");
  credentials = service.credentials();
  // Cancelled before the reply was handled.
  game->startMusicGeneration("wind");
  game->stop();
  w.waitFor([] { return false; }, 300ms);
  EXPECT_TRUE(w.scene->ambientFiles.empty());
  EXPECT_FALSE(game->currentAmbientSoundPrompt());
}

}  // namespace
}  // namespace zorb::companions
