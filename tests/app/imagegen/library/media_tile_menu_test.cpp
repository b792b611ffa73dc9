// The tile's menus: when they open, their items over video state, liking
// and the debug switch, the pill's modes over age and settings, the feed
// literal, video starts without user text, and a downloaded video handed
// on as a copy so the cached file stays.
#include "app/imagegen/library/media_tile_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace zorb::imagegen {
namespace {

using Action = MediaTileMenuItem::Action;
using Mode = models::LumoraTabVideoConfig::AvailableMode;

// Builds the baseline item that the tests below vary: full progress, an image URL, no video and no
// moderation mark set. The menu, pill mode, feed literal and analytics functions are called
// directly with such items and plain facts, so no view is needed. The last test works on real
// files in the temporary directory.
LumoraImage finished() {
  LumoraImage item;
  item.progress = 100;
  item.imageURL = "https://assets.zorb.dev/lumora/images/1.png";
  item.jobId = "j1";
  return item;
}

std::vector<std::string> menuTitles(const std::vector<MediaTileMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.title);
  return out;
}

TEST(MediaTileMenuTest, MenusOpenOnlyForFinishedUnmoderatedItems) {
  LumoraImage item = finished();
  EXPECT_TRUE(mediaTileHasMenu(item));
  item.progress = 40;
  EXPECT_FALSE(mediaTileHasMenu(item));
  // Starts again from a finished item, so that moderation alone is what closes the menu.
  item = finished();
  item.isModerated = true;
  EXPECT_FALSE(mediaTileHasMenu(item));
  EXPECT_FALSE(mediaTileHasMenu(std::nullopt));
}

TEST(MediaTileMenuTest, MainMenuItems) {
  LumoraImage withVideo = finished();
  withVideo.videoURL = "https://assets.zorb.dev/v/1/generated_video.mp4";
  withVideo.videoProgress = 100;
  // A video at 55 is still being made, and the menu then offers neither Make Video nor Redo Video.
  LumoraImage generating = finished();
  generating.videoProgress = 55;
  using T = std::vector<std::string>;
  EXPECT_EQ(menuTitles(mediaTileMenuItems(finished(), false, false)), (T{"Make Video", "Add to Favorites", "Download", "Share"}));
  EXPECT_EQ(menuTitles(mediaTileMenuItems(withVideo, true, true)),
            (T{"Redo Video", "Remove from Favorites", "Download", "Share", "Extract Feed Format"}));
  EXPECT_EQ(menuTitles(mediaTileMenuItems(generating, false, false)), (T{"Add to Favorites", "Download", "Share"}));
  // Index 1 is the favorites entry, which follows the video entry when there is one.
  EXPECT_EQ(mediaTileMenuItems(withVideo, true, false)[1].icon, "zorb-like-filled");
}

TEST(MediaTileMenuTest, PillModesOverAgeAndSettings) {
  // The three values a mode's maturity can have: not mature, mature and not stated. Mode c stays
  // listed throughout the cases with a finished video state, so an unstated value counts as not
  // mature.
  const std::vector<Mode> modes = {{"A", "a", false}, {"B", "b", true}, {"C", "c", std::nullopt}};
  // Opens just the mature mode gate and fixes the current year at 2026, so ages do not drift with
  // the real date: born in 1990 is well over 18.
  auto facts = [](std::optional<VideoModeFacts::User> user) {
    return VideoModeFacts{[](std::string_view g) { return g == "ios_image_tab_enable_mature_mode"; }, user, 2026};
  };
  auto names = [&](const LumoraImage& item, std::optional<VideoModeFacts::User> user) {
    std::vector<std::string> out;
    for (const auto& m : mediaTileVideoModes(item, modes, facts(user))) out.push_back(m.modeName);
    return out;
  };
  using N = std::vector<std::string>;
  LumoraImage shared = finished();
  shared.imageURL = "https://assets.zorb.dev/lumora/share-images/1.png";
  LumoraImage uploaded = finished();
  uploaded.overrideIsUserUploaded = true;
  LumoraImage generating = finished();
  generating.videoProgress = 55;
  // An unknown birth year hides the mature mode here, whereas videoModeEntries, with all the gates
  // of its own test open, lists it and leaves the age check to the moment of choosing.
  EXPECT_EQ(names(finished(), VideoModeFacts::User{std::nullopt}), (N{"a", "c"})) << "no birth year";
  EXPECT_EQ(names(finished(), std::nullopt), (N{"a", "c"})) << "no user manager";
  EXPECT_EQ(names(finished(), VideoModeFacts::User{1990}), (N{"a", "b", "c"}));
  EXPECT_EQ(names(finished(), VideoModeFacts::User{1990, true, true}), (N{"a", "c"})) << "kids mode";
  // An uploaded or shared picture loses the mature mode even for a known adult; the shared one
  // differs from the baseline by the share-images part of its URL.
  EXPECT_EQ(names(uploaded, VideoModeFacts::User{1990}), (N{"a", "c"}));
  EXPECT_EQ(names(shared, VideoModeFacts::User{1990}), (N{"a", "c"}));
  // While a video is being made no mode is offered at all, plain ones included.
  EXPECT_TRUE(names(generating, VideoModeFacts::User{1990}).empty());
}

TEST(MediaTileMenuTest, FeedLiteralAndVideoStartProperties) {
  LumoraImage item = finished();
  item.gridIndex = 3;
  item.prompt.prompt = "a \"cat\"";
  item.imageURL = "u";
  EXPECT_EQ(extractFeedFormat(item),
            "Image(jobId: \"j1\", sectionId: 0, progress: 100.0, gridIndex: 3, order: 0, prompt: Prompt(prompt: "
            "\"a \"cat\"\"), imageURL: \"u\")");
  // Without an image URL there is no feed literal, but the analytics properties still carry the
  // image_url key, with an empty value.
  item.imageURL.reset();
  EXPECT_EQ(extractFeedFormat(item), std::nullopt);
  const auto props = videoGenStartProperties("feed_image_menu", "normal", item);
  EXPECT_EQ(props.count("prompt"), 0u) << "no user text in analytics";
  EXPECT_EQ(props.at("image_url"), "");
}

TEST(MediaTileMenuTest, DownloadedVideoIsHandedOnAsACopy) {
  const auto folder = std::filesystem::temp_directory_path() / "media_tile_menu_test";
  // Clears what an earlier run may have left, since the folder name is fixed.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "VideoCache");
  const auto cached = folder / "VideoCache" / "clip.mp4";
  std::ofstream(cached) << "video bytes";
  // The tmp folder has not been made at this point, so copyForSaving must succeed without it.
  auto copy = copyForSaving(cached, folder / "tmp");
  ASSERT_TRUE(copy.ok());
  EXPECT_NE(*copy, cached);
  std::filesystem::remove(*copy);  // what the saver does with the file it is given
  EXPECT_TRUE(std::filesystem::exists(cached)) << "the engine's cached file stays";
  // A missing source comes back as a failed result, not as an exception.
  EXPECT_FALSE(copyForSaving(folder / "missing.mp4", folder / "tmp").ok());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorb::imagegen
