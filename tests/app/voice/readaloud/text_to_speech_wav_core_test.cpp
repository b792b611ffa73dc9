#include "app/voice/readaloud/text_to_speech_wav_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/voice/readaloud/text_to_speech_manager.h"
#include "platform/audio/audio_file.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Event = TextToSpeechCoreEvent;

std::string pcm(double seconds) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * 24000));
  std::string bytes(frames * 2, '\0');
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 200 * i / 24000.0));
    bytes[2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
    bytes[2 * i + 1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
  }
  return bytes;
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(WavDataTest, HeaderFieldsAndPadding) {
  const std::string wav = TextToSpeechManager::makeWAVData(std::string("\x01\x02\x03", 3), 24000, 1, 16);
  ASSERT_EQ(wav.size(), 48u);  // 44 + 3 + 1 pad
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at]) | static_cast<std::uint8_t>(wav[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(wav[at + 2]) << 16 |
                                      static_cast<std::uint8_t>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 3u + 1 + 36);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 24000u);
  EXPECT_EQ(u32(28), 48000u);  // byte rate
  EXPECT_EQ(wav[32], 2);       // block align
  EXPECT_EQ(wav[34], 16);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 3u);
  EXPECT_EQ(wav.back(), '\0');

  const std::string real = TextToSpeechManager::makeWAVData(pcm(0.5), 24000, 1, 16);
  auto decoded = audio::AudioFile::readBytes(bytesOf(real));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ((*decoded)->frameLength(), 12000u);
}

struct WavCoreFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioSession session;
  std::vector<Event> events;
  runtime::Cancellable subscription;

  std::shared_ptr<TextToSpeechWAVCore> make(const std::string& wav) {
    TextToSpeechWAVCore::Services services;
    services.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    services.audioSession = &session;
    auto core = TextToSpeechWAVCore::make(loop, services, bytesOf(wav));
    if (core) subscription = core->events().sink([this](const Event& e) { events.push_back(e); });
    return core;
  }
  template <class T>
  int count() const {
    int n = 0;
    for (const auto& e : events) n += e.get<T>() ? 1 : 0;
    return n;
  }
  double lastTime() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (const auto* t = it->get<Event::Time>()) return t->seconds;
    }
    return -1;
  }
};

TEST_F(WavCoreFixture, UnreadableBytesMakeNoCore) {
  EXPECT_EQ(make("not a wav file"), nullptr);
  EXPECT_EQ(make(""), nullptr);
}

TEST_F(WavCoreFixture, PlaysToTheEndAndReleasesTheSession) {
  auto core = make(TextToSpeechManager::makeWAVData(pcm(1.0), 24000, 1, 16));
  ASSERT_NE(core, nullptr);
  core->play();
  EXPECT_TRUE(session.isActive());
  loop.advance(400ms);
  EXPECT_NEAR(lastTime(), 0.4, 0.06);
  loop.advance(800ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
  EXPECT_EQ(lastTime(), 1.0);
  EXPECT_FALSE(session.isActive());
}

TEST_F(WavCoreFixture, SeeksClampPauseOrContinue) {
  auto core = make(TextToSpeechManager::makeWAVData(pcm(2.0), 24000, 1, 16));
  ASSERT_NE(core, nullptr);
  core->seek(-3);
  EXPECT_EQ(lastTime(), 0.0);
  core->seek(0.5);  // paused: stays paused
  loop.advance(200ms);
  EXPECT_FALSE(core->player().isPlaying());
  EXPECT_EQ(core->player().currentTime(), 0.5);

  core->play();
  loop.advance(100ms);
  core->seek(1.5);  // playing: continues from there
  loop.advance(100ms);
  EXPECT_TRUE(core->player().isPlaying());
  EXPECT_NEAR(core->player().currentTime(), 1.6, 0.03);

  core->seek(2.005);  // at most 10 ms past the end: only clamps
  EXPECT_EQ(lastTime(), 2.0);
  core->seek(7);  // far past the end: clamps and pauses with the fade
  EXPECT_EQ(lastTime(), 2.0);
  loop.advance(150ms);
  EXPECT_FALSE(core->player().isPlaying());
}

TEST_F(WavCoreFixture, PauseFadesAndPlayContinues) {
  auto core = make(TextToSpeechManager::makeWAVData(pcm(2.0), 24000, 1, 16));
  core->play();
  loop.advance(500ms);
  bool done = false;
  core->pause([&] { done = true; });
  loop.advance(50ms);
  EXPECT_FALSE(done);
  loop.advance(60ms);
  EXPECT_TRUE(done);
  const double at = core->player().currentTime();
  core->play();
  loop.advance(100ms);
  EXPECT_NEAR(core->player().currentTime(), at + 0.1, 0.03);
}

TEST_F(WavCoreFixture, TeardownCompletesButLeavesTheCoreUsable) {
  auto core = make(TextToSpeechManager::makeWAVData(pcm(0.5), 24000, 1, 16));
  core->setConnected(true);
  core->play();
  loop.advance(100ms);
  session.resetMediaServices();
  loop.runUntilIdle();
  EXPECT_EQ(count<Event::Completion>(), 1);
  session.interrupt(audio::AudioSession::Interruption::ended);  // observers are gone
  loop.runUntilIdle();
  EXPECT_FALSE(core->player().isPlaying());
  core->play();
  loop.advance(700ms);
  EXPECT_EQ(count<Event::Ended>(), 1);
}

}  // namespace
}  // namespace zorb::voice
