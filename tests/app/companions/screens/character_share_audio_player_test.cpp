/*
 * Plays short buffers through the review player on a virtual clock and checks the play head, the
 * end signal and the state of the two audio nodes. Each schedule names a start frame and a
 * timeline length in frames at 24 kHz, and the head is the fraction of that timeline reached. Time
 * passes only through the loop's advance, so the positions are repeatable.
 */
#include "app/companions/screens/character_share_audio_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;

// Every sample is a constant 0.2 rather than a wave, so one voice peaks at 0.2 and two summed
// reach about 0.4.
audio::SharedPcmBuffer tone(double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 24000), 0.2f);
  return audio::PcmBuffer::mono(24000, samples);
}

struct PlayerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  // Declared after the loop it refers to, so it is destroyed first.
  std::unique_ptr<CharacterShareAudioPlayer> player = std::make_unique<CharacterShareAudioPlayer>(loop);
  void SetUp() override { ASSERT_TRUE(player->setUpEngine({24000, 1}, {24000, 1})); }
};

TEST_F(PlayerFixture, ThePlayHeadStartsAtTheStretchAndFollowsTheCompanionsVoice) {
  // Starting at frame 24000 of 96000 puts the head at 0.25 before any sound is rendered.
  player->scheduleReview(24000, 96000, tone(1), tone(1));
  EXPECT_DOUBLE_EQ(player->playerHeadPosition(), 0.25);
  // A tick before the node has rendered leaves the head alone.
  player->updatePlayerHead();
  EXPECT_DOUBLE_EQ(player->playerHeadPosition(), 0.25);
  loop.advance(500ms);
  EXPECT_NEAR(player->playerHeadPosition(), (24000 + 12000) / 96000.0, 0.01);
  EXPECT_TRUE(player->userNode()->isPlaying());
  EXPECT_GT(player->audioEngine().outputNode().peakLevel(), 0.3f);  // both voices summed
}

TEST_F(PlayerFixture, ThePlayedOutBufferIsAnnouncedOnceOnTheMainLoop) {
  int ends = 0;
  auto sub = player->reachedEnd().sink([&](bool) {
    EXPECT_TRUE(loop.isCurrent());
    ++ends;
  });
  player->scheduleReview(0, 48000, tone(0.5), nullptr);
  loop.advance(100ms);
  EXPECT_FALSE(player->userNode()->isPlaying());  // no user buffer: the user node is left alone
  loop.advance(1s);
  EXPECT_EQ(ends, 1);
  // Past the end of the timeline the head stays at 1; before it, at 0.
  player->scheduleReview(48000, 48000, tone(0.5), nullptr);
  // 300 ms would add 7200 frames and give 1.15 without the limit.
  loop.advance(300ms);
  EXPECT_DOUBLE_EQ(player->playerHeadPosition(), 1.0);
}

TEST_F(PlayerFixture, StoppingKeepsTheHeadAndReschedulingQueuesBehind) {
  player->scheduleReview(0, 96000, tone(1), tone(1));
  player->startHeadTimer();
  EXPECT_TRUE(player->isHeadTimerRunning());
  loop.advance(200ms);
  player->scheduleReview(0, 96000, tone(1), nullptr);
  // About 4800 of the first 24000 frames have played by now, so more than 24000 can remain only if
  // the second buffer was added behind the first.
  EXPECT_GT(player->characterNode()->queuedFrames(), 24000u);
  player->stopReview();
  const double head = player->playerHeadPosition();
  loop.advance(300ms);
  EXPECT_FALSE(player->isHeadTimerRunning());
  EXPECT_DOUBLE_EQ(player->playerHeadPosition(), head);
  EXPECT_EQ(player->characterNode()->queuedFrames(), 0u);
}

TEST_F(PlayerFixture, ReleasingThePlayerWhilePlayingLeavesNothingBehind) {
  int ends = 0;
  auto sub = player->reachedEnd().sink([&](bool) { ++ends; });
  player->scheduleReview(0, 24000, tone(0.2), tone(0.2));
  // The 0.2 s buffers would end within the next second, so an end callback outliving the player
  // would be counted here.
  player.reset();
  loop.advance(1s);
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace zorb::companions
