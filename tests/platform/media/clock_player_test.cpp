// The clock player on real files and virtual time.
#include "platform/media/clock_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/media/mp4_writer.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ClockPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("clock-player-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    auto writer = Mp4Writer::create({.path = folder_ / "clip.mp4", .width = 32, .height = 32, .frameRate = 10});
    ASSERT_TRUE(writer.ok());
    std::vector<std::uint8_t> frame(32 * 32 * 4, 90);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 32 * 4, i).ok());
    ASSERT_TRUE((*writer)->finish().ok());
  }
  void TearDown() override { fs::remove_all(folder_); }
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  fs::path folder_;
};

TEST_F(ClockPlayerTest, PlaysOnTheClockPausesSeeksAndStopsAtTheEnd) {
  auto opened = ClockPlayer::open(folder_ / "clip.mp4", loop_, ClockPlayer::Kind::video);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  auto player = *opened;
  EXPECT_NEAR(player->duration(), 2.0, 0.05);
  int ends = 0;
  player->setOnEnd([&] { ++ends; });

  player->play();
  loop_.advance(500ms);
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-6);
  player->pause();
  loop_.advance(1s);
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-6);
  EXPECT_EQ(player->rate(), 0.0);

  player->setCurrentTime(1.5);
  player->play();
  loop_.advance(400ms);
  EXPECT_EQ(ends, 0);
  player->setCurrentTime(1.0);  // a seek while playing moves the end
  loop_.advance(600ms);
  EXPECT_EQ(ends, 0);
  loop_.advance(1s);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), player->duration(), 1e-6);

  player->play();  // at the end: stays there
  EXPECT_FALSE(player->isPlaying());
  player->seekToZero();
  player->play();
  EXPECT_TRUE(player->isPlaying());
  player->replaceItemWithNone();
  loop_.advance(5s);
  EXPECT_EQ(ends, 1);
  player->play();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClockPlayerTest, FilesThatCannotPlayAreRefused) {
  std::ofstream(folder_ / "junk.m4a") << "not audio";
  std::ofstream(folder_ / "empty.m4a").flush();
  const struct {
    const char* name;
    const char* file;
    ClockPlayer::Kind kind;
  } cases[] = {
      {"a video without sound as a sound player", "clip.mp4", ClockPlayer::Kind::audio},
      {"junk", "junk.m4a", ClockPlayer::Kind::audio},
      {"empty", "empty.m4a", ClockPlayer::Kind::video},
      {"missing", "absent.mp4", ClockPlayer::Kind::video},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ClockPlayer::open(folder_ / c.file, loop_, c.kind).ok());
  }
}

}  // namespace
}  // namespace zorb::media
