// The hand-off to Instagram: the scale-up sizes, the pasteboard item with
// its expiry, the exact URL opened, and nothing touched when the app is
// missing or the media cannot be read.
#include "app/imagegen/share/instagram_hand_off.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {
namespace {

TEST(InstagramHandOffTest, ScaleUpOnlyEnlargesAndKeepsProportions) {
  // Each side gives a factor, target over size, and the larger one scales both sides, so the
  // result covers 720 x 1280. For 500 x 1000 the factors are 1.44 and 1.28, which gives 720 x
  // 1440; for 2000 x 500 they are 0.36 and 2.56, which gives 5120 x 1280. At 1080 x 1920 both are
  // below 1, so there is nothing to enlarge, and a zero side gives no size at all.
  static const struct {
    ui::Size size;
    std::optional<ui::Size> expected;
  } cases[] = {
      {{1080, 1920}, std::nullopt},
      {{1000, 1000}, ui::Size{1280, 1280}},
      {{500, 1000}, ui::Size{720, 1440}},
      {{2000, 500}, ui::Size{5120, 1280}},
      {{0, 1000}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(scaledUpSize(c.size, 720, 1280), c.expected) << c.size.width;
  // A zero target side is turned down in the same way as a zero picture side.
  EXPECT_EQ(scaledUpSize({100, 100}, 0, 1280), std::nullopt);
}

struct HandOffFixture : ::testing::Test {
  ui::SystemRecorder system;
  std::vector<std::string> console;
  // Time stands still at this value, so the expiry can be compared exactly: 300 seconds later is
  // 1,000,300 seconds after the epoch.
  std::chrono::system_clock::time_point now{std::chrono::seconds(1'000'000)};
  InstagramHandOff handOff{system, "1234567890123456", [this](const std::string& l) { console.push_back(l); },
                           [this] { return now; }};
  ui::Image picture(int w, int h) {
    ui::PixelBuffer pixels(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.set(x, y, {200, 10, 10, 255});
    return ui::Image::fromPixels(std::move(pixels));
  }
};

TEST_F(HandOffFixture, StoriesWritesOnePictureItemThenOpensTheExactURL) {
  handOff.shareImageToInstagramStories(picture(100, 100));
  ASSERT_EQ(system.pasteboard.items().size(), 1u);
  const auto& item = system.pasteboard.items()[0];
  EXPECT_EQ(item.at("com.instagram.sharedSticker.appID"), "1234567890123456");
  const std::string& png = item.at("com.instagram.sharedSticker.backgroundImage");
  // The PNG is decoded again because the test is about the size of the redrawn picture, not about
  // the exact bytes of the encoder.
  auto decoded = ui::decodePixels(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->width, 1280) << "a square picture is redrawn at 1280 x 1280";
  EXPECT_EQ(decoded->height, 1280);
  // A story with a still must not carry the video key as well; the Reels test below looks for that
  // key.
  EXPECT_EQ(item.count("com.instagram.sharedSticker.backgroundVideo"), 0u);
  EXPECT_EQ(handOff.pasteboardExpiration(), now + std::chrono::seconds(300));
  EXPECT_EQ(system.openedURLs,
            std::vector<std::string>{"instagram-stories://share?source_application=1234567890123456"});
}

TEST_F(HandOffFixture, ReelsCarriesTheWholeFile) {
  const auto path = std::filesystem::temp_directory_path() / "instagram_hand_off_test.mp4";
  // The length is given because the data starts with a zero byte: without it the string would end
  // there and be empty. The seven bytes are the zero, the one and the five letters. The temporary
  // stream is closed at the end of the statement, so the file is complete before the share reads
  // it.
  std::ofstream(path, std::ios::binary) << std::string("\0\1video", 7);
  handOff.shareVideoToInstagramReels(path.string());
  ASSERT_EQ(system.pasteboard.items().size(), 1u);
  EXPECT_EQ(system.pasteboard.items()[0].at("com.instagram.sharedSticker.backgroundVideo"), std::string("\0\1video", 7));
  EXPECT_EQ(system.openedURLs,
            std::vector<std::string>{"instagram-reels://share?source_application=1234567890123456"});
  std::filesystem::remove(path);
}

TEST_F(HandOffFixture, NothingIsWrittenOrOpenedWhenTheHandOffCannotGoAhead) {
  // This text is the marker: any write by the four attempts below would replace it.
  system.pasteboard.setString("kept");
  handOff.shareVideoToInstagramReels("/nonexistent/clip.mp4");
  // A directory exists but cannot be read as a file, and it has to end in the same load error as a
  // missing path.
  handOff.shareVideoToInstagramReels(std::filesystem::temp_directory_path().string());
  // From here on the app counts as missing. The last call names a file that does not exist, yet
  // reports Reels as unavailable, which shows that the app is looked for before the media is read.
  system.canOpenURL = [](const std::string&) { return false; };
  handOff.shareImageToInstagramStories(picture(10, 10));
  handOff.shareVideoToInstagramReels("/nonexistent/clip.mp4");
  EXPECT_EQ(system.pasteboard.string(), "kept");
  EXPECT_TRUE(system.openedURLs.empty());
  ASSERT_EQ(console.size(), 4u);
  EXPECT_EQ(console[0].rfind("Failed to load video data: ", 0), 0u);
  EXPECT_EQ(console[1].rfind("Failed to load video data: ", 0), 0u);
  EXPECT_EQ(console[2], "Instagram Stories is not available.");
  EXPECT_EQ(console[3], "Instagram Reels is not available.");
}

TEST_F(HandOffFixture, AZeroSizedPictureGoesOnUnchangedAndFailsToEncode) {
  handOff.shareImageToInstagramStories(ui::Image());
  ASSERT_EQ(console.size(), 2u);
  // Bad dimensions alone do not stop the flow: the picture skips the scale-up and goes on to the
  // encoder, whose failure is the second line and ends the hand-off before any URL is opened.
  EXPECT_EQ(console[0].rfind("Invalid dimensions: image=", 0), 0u);
  EXPECT_EQ(console[1], "Failed to convert image to PNG data.");
  EXPECT_TRUE(system.openedURLs.empty());
}

}  // namespace
}  // namespace zorb::imagegen
