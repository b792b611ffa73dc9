#include "app/voice/readaloud/text_to_speech_streaming_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/audio/audio_file.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Event = TextToSpeechCoreEvent;

// `seconds` of a 300 Hz tone as read-aloud PCM (16-bit little-endian, 24 kHz).
std::string pcm(double seconds, float amplitude = 0.5f) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * 24000));
  std::string bytes(frames * 2, '\0');
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(amplitude * 32767 * std::sin(2 * std::numbers::pi * 300 * i / 24000.0));
    bytes[2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
    bytes[2 * i + 1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
  }
  return bytes;
}

struct StreamingFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioSession session;
  std::filesystem::path playback = std::filesystem::temp_directory_path() /
                                   ("zorb-stream-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav");
  std::vector<Event> events;
  int fullDataCalls = 0;
  std::optional<std::string> fullData;
  runtime::Cancellable subscription;

  std::shared_ptr<TextToSpeechStreamingCore> make() {
    TextToSpeechStreamingCore::Services services;
    services.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      devices.playbackWavPath = playback.string();
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    services.audioSession = &session;
    auto core = std::make_shared<TextToSpeechStreamingCore>(loop, services, 24000, 1, 16,
                                                            [this](std::optional<std::string> data) {
                                                              ++fullDataCalls;
                                                              fullData = std::move(data);
                                                            });
    subscription = core->events().sink([this](const Event& e) { events.push_back(e); });
    core->setConnected(true);
    return core;
  }
  void TearDown() override { std::filesystem::remove(playback); }

  template <class T>
  int count() const {
    int n = 0;
    for (const auto& e : events) n += e.get<T>() ? 1 : 0;
    return n;
  }
  bool lastPlayback() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (const auto* p = it->get<Event::Playback>()) return p->playing;
    }
    return false;
  }
  double lastTime() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (const auto* t = it->get<Event::Time>()) return t->seconds;
    }
    return -1;
  }
};

TEST_F(StreamingFixture, ChunksAreScheduledInTwentyMillisecondUnits) {
  auto core = make();
  core->appendAudio(pcm(500.0 / 24000));  // 1000 bytes
  EXPECT_EQ(core->accumulatedBytes(), 40u);
  EXPECT_NEAR(core->scheduledSecondsAhead(), 0.02, 1e-9);
  core->appendAudio("");
  EXPECT_EQ(core->accumulatedBytes(), 40u);
  core->finishStream();
  EXPECT_EQ(core->accumulatedBytes(), 0u);
  EXPECT_NEAR(core->scheduledSecondsAhead(), 500.0 / 24000, 1e-9);
  EXPECT_EQ(fullDataCalls, 1);
  EXPECT_EQ(fullData->size(), 1000u);
}

TEST_F(StreamingFixture, PlaybackStartsOncePrebufferedAndEndsAtTheEnd) {
  auto core = make();
  core->play();
  EXPECT_EQ(count<Event::Playback>(), 0);
  core->appendAudio(pcm(0.1));
  EXPECT_EQ(count<Event::Playback>(), 0);
  core->appendAudio(pcm(0.15));
  EXPECT_TRUE(lastPlayback());
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(session.category(), "playback");
  core->appendAudio(pcm(0.75));
  core->finishStream();
  loop.advance(1500ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
  EXPECT_FALSE(lastPlayback());
  EXPECT_NEAR(lastTime(), 1.0, 1e-9);

  // What played is what streamed: a second of tone, then silence.
  core.reset();
  auto played = audio::AudioFile::read(playback.string());
  ASSERT_TRUE(played.ok());
  double energy = 0;
  for (float s : (*played)->samples(0)) energy += static_cast<double>(s) * s;
  EXPECT_NEAR(energy / 24000, 0.125, 0.02);  // 1 s of a 0.5 sine: mean square 0.125
}

// A reply shorter than the prebuffer target still plays once the stream has
// ended (and so does a short rest after a seek).
TEST_F(StreamingFixture, ShortReplyPlaysAfterTheStreamEnds) {
  auto core = make();
  core->appendAudio(pcm(0.1));
  core->finishStream();
  core->play();
  EXPECT_TRUE(lastPlayback());
  loop.advance(500ms);
  EXPECT_EQ(count<Event::Ended>(), 1);

  events.clear();
  core->play();  // at the end: rewinds and plays again
  EXPECT_EQ(lastTime(), 0.0);
  loop.advance(500ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
}

TEST_F(StreamingFixture, SeekWhilePlayingResumesEvenForAShortRest) {
  auto core = make();
  core->appendAudio(pcm(1.0));
  core->finishStream();
  core->play();
  loop.advance(200ms);
  events.clear();
  core->seek(0.9);
  EXPECT_EQ(lastTime(), 0.9);
  loop.advance(50ms);
  EXPECT_TRUE(lastPlayback());
  loop.advance(300ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
}

TEST_F(StreamingFixture, SeeksClampAndAPausedSeekStaysPaused) {
  auto core = make();
  core->appendAudio(pcm(1.0));
  core->seek(5);
  EXPECT_EQ(lastTime(), 1.0);
  core->seek(-1);
  EXPECT_EQ(lastTime(), 0.0);
  core->seek(0.5);
  loop.advance(300ms);
  EXPECT_EQ(count<Event::Playback>(), 0);
  EXPECT_FALSE(core->playerNode()->isPlaying());
}

TEST_F(StreamingFixture, PauseFadesOutThenPausesAndPlayResumes) {
  auto core = make();
  core->appendAudio(pcm(2.0));
  core->play();
  loop.advance(300ms);
  bool paused = false;
  core->pause([&] { paused = true; });
  EXPECT_FALSE(lastPlayback());
  loop.advance(50ms);
  EXPECT_FALSE(paused);
  EXPECT_NEAR(core->playerNode()->volume(), 0.5f, 1e-5);
  loop.advance(50ms);
  EXPECT_TRUE(paused);
  EXPECT_FALSE(core->playerNode()->isPlaying());
  EXPECT_EQ(core->playerNode()->volume(), 1.0f);
  const double at = *core->playerNode()->playerTimeSeconds();
  loop.advance(500ms);
  EXPECT_EQ(*core->playerNode()->playerTimeSeconds(), at);
  core->play();
  EXPECT_TRUE(core->playerNode()->isPlaying());
}

TEST_F(StreamingFixture, InterruptionsPauseOnlyWhileConnected) {
  auto core = make();
  core->appendAudio(pcm(2.0));
  core->play();
  loop.advance(100ms);
  session.interrupt(audio::AudioSession::Interruption::began);
  loop.runUntilIdle();
  EXPECT_FALSE(core->playerNode()->isPlaying());
  session.interrupt(audio::AudioSession::Interruption::ended);
  loop.runUntilIdle();
  EXPECT_TRUE(core->playerNode()->isPlaying());
  core->disconnect();
  session.interrupt(audio::AudioSession::Interruption::began);
  loop.runUntilIdle();
  EXPECT_TRUE(core->playerNode()->isPlaying());
}

TEST_F(StreamingFixture, MediaResetAndTeardownCompleteAndReportNoData) {
  auto core = make();
  core->appendAudio(pcm(0.5));
  core->play();
  loop.advance(100ms);
  session.resetMediaServices();
  loop.runUntilIdle();
  ASSERT_EQ(count<Event::Completion>(), 1);
  EXPECT_FALSE(events.back().get<Event::Completion>()->error.has_value());
  EXPECT_TRUE(core->hasTeardown());
  EXPECT_FALSE(session.isActive());
  EXPECT_EQ(fullDataCalls, 1);
  EXPECT_FALSE(fullData.has_value());

  core->appendAudio(pcm(0.5));  // after teardown: ignored
  core->play();
  EXPECT_EQ(core->duration(), 0.5);
  core->teardown(Error("rpc", "late"));
  EXPECT_EQ(count<Event::Completion>(), 2);
  EXPECT_EQ(fullDataCalls, 1);
}

TEST_F(StreamingFixture, OddTrailingByteIsDropped) {
  auto core = make();
  core->appendAudio(pcm(0.3) + "\x01");
  core->finishStream();
  EXPECT_EQ(core->accumulatedBytes(), 0u);
  EXPECT_EQ(fullData->size(), 14401u);  // kept whole for the file
  core->play();
  loop.advance(600ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
}

}  // namespace
}  // namespace zorb::voice
