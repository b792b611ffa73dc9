#include "app/voice/readaloud/text_to_speech_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/user_defaults.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Speed = TextToSpeechPlayer::Speed;

// A core that records what the player asks of it.
struct RecordingCore final : TextToSpeechCore {
  std::vector<double> rates;
  int plays = 0, pauses = 0;
  bool connected = false;
  runtime::PassthroughSubject<TextToSpeechCoreEvent> subject;
  const runtime::PassthroughSubject<TextToSpeechCoreEvent>& events() const override { return subject; }
  void play() override { ++plays; }
  void pause(std::function<void()> done) override {
    ++pauses;
    if (done) done();
  }
  void seek(double) override {}
  void setRate(double rate) override { rates.push_back(rate); }
  void setConnected(bool on) override { connected = on; }
};

struct PlayerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  foundation::testing::TempFolder folder;
  std::filesystem::path file = folder / "settings.json";
  std::unique_ptr<foundation::UserDefaults> defaults = std::move(*foundation::UserDefaults::open(file));
  std::shared_ptr<RecordingCore> core = std::make_shared<RecordingCore>();
  TextToSpeechPlayer player{loop, "resp_1", defaults.get()};

  void SetUp() override { player.attach(core); }
  void deliver(TextToSpeechCoreEvent event) {
    core->subject.send(event);
    loop.runUntilIdle();
  }
};

TEST(TextToSpeechSpeedTest, RawValuesAndRates) {
  static const struct {
    Speed speed;
    const char* raw;
    double rate;
  } cases[] = {{Speed::x0_75, "0.75x", 0.75}, {Speed::x1, "1x", 1.01},   {Speed::x1_25, "1.25x", 1.25},
               {Speed::x1_5, "1.5x", 1.5},    {Speed::x1_75, "1.75x", 1.75}, {Speed::x2, "2x", 2.0},
               {Speed::x2_25, "2.25x", 2.25}, {Speed::x2_5, "2.5x", 2.5}, {Speed::x2_75, "2.75x", 2.75},
               {Speed::x3, "3x", 3.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextToSpeechPlayer::rawValue(c.speed), c.raw);
    EXPECT_EQ(TextToSpeechPlayer::rate(c.speed), c.rate);
    EXPECT_EQ(TextToSpeechPlayer::speedFromRawValue(c.raw), c.speed);
  }
  EXPECT_FALSE(TextToSpeechPlayer::speedFromRawValue("1.0x").has_value());
  EXPECT_FALSE(TextToSpeechPlayer::speedFromRawValue("").has_value());
}

TEST_F(PlayerFixture, SpeedChangesSendTheRateAndPersist) {
  EXPECT_TRUE(core->connected);
  player.setSpeed(Speed::x1);  // unchanged: nothing sent or stored
  EXPECT_TRUE(core->rates.empty());
  EXPECT_FALSE(defaults->string(TextToSpeechPlayer::kSpeedKey).has_value());
  player.setSpeed(Speed::x2);
  player.setSpeed(Speed::x1);
  EXPECT_EQ(core->rates, (std::vector<double>{2.0, 1.01}));
  auto reopened = foundation::UserDefaults::open(file);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ((*reopened)->string(TextToSpeechPlayer::kSpeedKey), "1x");
}

TEST_F(PlayerFixture, PlaybackAndCoarseTime) {
  deliver(TextToSpeechCoreEvent::playback(true));
  EXPECT_FALSE(player.isLoading.value());
  EXPECT_TRUE(player.isPlaying.value());
  deliver(TextToSpeechCoreEvent::time(0.4));
  EXPECT_EQ(player.currentTime.value(), 0.0);
  deliver(TextToSpeechCoreEvent::time(0.6));
  EXPECT_EQ(player.currentTime.value(), 0.6);
  deliver(TextToSpeechCoreEvent::ended());
  EXPECT_TRUE(player.isPlaying.value());
  deliver(TextToSpeechCoreEvent::playback(false));
  EXPECT_FALSE(player.isPlaying.value());
}

TEST_F(PlayerFixture, FailedCoreShowsTheErrorForTwoSecondsThenCloses) {
  player.isOpen.send(true);
  deliver(TextToSpeechCoreEvent::playback(true));
  deliver(TextToSpeechCoreEvent::completion(Error("rpc", "stream broke")));
  EXPECT_TRUE(player.hasError.value());
  EXPECT_FALSE(player.isPlaying.value());
  EXPECT_FALSE(player.isLoading.value());
  loop.advance(1900ms);
  EXPECT_TRUE(player.isOpen.value());
  loop.advance(100ms);
  EXPECT_FALSE(player.isOpen.value());
}

TEST_F(PlayerFixture, CompletionWithoutErrorClosesAtOnceAndCloseDisconnects) {
  player.isOpen.send(true);
  deliver(TextToSpeechCoreEvent::completion(std::nullopt));
  EXPECT_FALSE(player.isOpen.value());
  EXPECT_FALSE(player.hasError.value());
  player.isOpen.send(true);
  player.close();
  EXPECT_FALSE(player.isOpen.value());
  EXPECT_EQ(core->pauses, 1);
  EXPECT_FALSE(core->connected);
  player.disconnect();
  EXPECT_EQ(player.core(), nullptr);
  deliver(TextToSpeechCoreEvent::playback(true));  // no longer subscribed
  EXPECT_FALSE(player.isPlaying.value());
}

}  // namespace
}  // namespace zorb::voice
