// The companion clip export sheet's players over the media layer's decoded
// video player, on a real clip written to a temporary folder.
#include "app/root/clip_video_players.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/media/mp4_writer.h"
#include "platform/ui/views/timeline.h"

namespace zorb::root {
namespace {

// The export sheet's player over the decoded media player: it loops a
// clip until paused, its sound follows the mute, and a file that is not a
// video gives no player.
TEST(ClipVideoPlayersTest, TheClipPlayerLoopsUntilPausedAndFollowsTheMute) {
  const auto folder = std::filesystem::temp_directory_path() / ("zorb-clip-player-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto clip = folder / "clip.mp4";
  {
    auto writer = media::Mp4Writer::create({.path = clip, .width = 64, .height = 96, .frameRate = 10, .audioSampleRate = 24000});
    ASSERT_TRUE(writer) << writer.error().describe();
    ASSERT_TRUE((*writer)->writeAudio(std::vector<float>(24000, 0.0f)));
    std::vector<std::uint8_t> frame(64 * 96 * 4, 90);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 64 * 4, i));
    ASSERT_TRUE((*writer)->finish());
  }
  ui::ManualTimeline timeline;
  std::vector<std::string> errors;
  auto players = decodedClipPlayers(timeline, [&](const std::string& line) { errors.push_back(line); });
  auto player = players(clip);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isMuted()) << "a new player is silent";
  ASSERT_NE(player->view(), nullptr);
  player->play();
  player->setMuted(false);
  EXPECT_FALSE(player->isMuted());
  timeline.advance(2.5);  // two and a half times the clip
  EXPECT_TRUE(player->isPlaying()) << "the clip loops";
  player->pause();
  player->setMuted(true);
  timeline.advance(2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(player->isMuted());

  std::ofstream(folder / "junk.mp4") << "not a video";
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(players(folder / "junk.mp4"), nullptr);
  EXPECT_EQ(errors.size(), 1u) << "the file that cannot be played is told";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorb::root
