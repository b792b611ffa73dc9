#include "app/imagegen/feed/demo_video_wall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/media/media_reader.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> nine() {
  std::vector<std::string> urls;
  for (int i = 0; i < 9; ++i) urls.push_back("v" + std::to_string(i));
  return urls;
}

TEST(DemoVideoWallTest, RowsAreEmptyUntilStartedThenMoveUpEverySixSecondsOnce) {
  ui::ManualTimeline timeline;
  DemoVideoWall wall(timeline, nine());
  std::vector<bool> changes;
  wall.setOnChange([&](bool animated) { changes.push_back(animated); });
  EXPECT_TRUE(wall.rows()[0].empty());

  wall.setShouldAnimate(true);
  wall.setShouldAnimate(true);
  EXPECT_EQ(wall.rows()[0], (std::vector<std::string>{"v0", "v1", "v2"}));
  EXPECT_EQ(wall.rows()[2], (std::vector<std::string>{"v6", "v7", "v8"}));
  timeline.advance(5.9);
  EXPECT_EQ(wall.arrangement(), 0);
  timeline.advance(0.1);
  EXPECT_EQ(wall.rows()[0], (std::vector<std::string>{"v3", "v4", "v5"}));
  EXPECT_EQ(wall.rows()[2], (std::vector<std::string>{"v0", "v1", "v2"}));
  timeline.advance(12);
  EXPECT_EQ(wall.arrangement(), 0);
  // The first arrangement comes without animation, every later one with.
  EXPECT_EQ(changes, (std::vector<bool>{false, true, true, true}));
}

TEST(DemoVideoWallTest, AStopFinishesTheCycleAtOnceExceptInItsFirstWait) {
  static const struct {
    double runFor;
    std::vector<int> afterStop;  // arrangements shown by the stop
    int endsAt;
  } cases[] = {
      {3, {}, 0},        // first wait: the rows stay
      {7, {2, 0}, 0},    // second wait: third, then first
      {13, {0}, 0},      // third wait: first
      {19, {}, 0},       // first wait of the next cycle
  };
  for (const auto& c : cases) {
    ui::ManualTimeline timeline;
    DemoVideoWall wall(timeline, nine());
    wall.setShouldAnimate(true);
    timeline.advance(c.runFor);
    std::vector<int> shown;
    wall.setOnChange([&](bool) { shown.push_back(wall.arrangement()); });
    wall.disappeared();
    EXPECT_EQ(shown, c.afterStop) << c.runFor;
    EXPECT_EQ(wall.arrangement(), c.endsAt) << c.runFor;
    EXPECT_FALSE(wall.isRunning());
    timeline.advance(30);
    EXPECT_EQ(shown, c.afterStop) << "nothing after the stop, " << c.runFor;
  }
}

TEST(DemoVideoWallTest, TheBuildsClipsAreFoundInTableOrderAndAMissingOneIsSkipped) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  EXPECT_EQ(fs::path(urls[1]).filename(), "Zorb-Video-2.MOV");
  auto reader = media::MediaReader::open(urls[3]);
  ASSERT_TRUE(reader.ok()) << urls[3];
  EXPECT_EQ((*reader)->info().width, 240);

  const fs::path folder = fs::temp_directory_path() / "demo-wall-lookup";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : {"Zorb-Video-9.mov", "Zorb-Video-1.mp4", "Zorb-Video-2.mov"}) std::ofstream(folder / name) << "x";
  const auto found = demoVideoURLs(folder);
  ASSERT_EQ(found.size(), 2u);  // the extension's case is part of the name
  EXPECT_EQ(fs::path(found[0]).filename(), "Zorb-Video-1.mp4");
  EXPECT_EQ(fs::path(found[1]).filename(), "Zorb-Video-9.mov");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorb::imagegen
