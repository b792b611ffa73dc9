#include "app/voice/readaloud/text_to_speech_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "platform/audio/audio_file.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using backend::testing::SignedInBackendFixture;

// The manager against the development backend's read-aloud stream, on a loop
// on virtual time: the loop is pumped while the stream arrives on real time.
class ReadAloudEndToEnd : public SignedInBackendFixture {
 protected:
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioSession session;
  std::filesystem::path playback = std::filesystem::temp_directory_path() /
                                   ("zorb-readaloud-" + std::to_string(::getpid()) + ".wav");
  int engines = 0;

  void TearDown() override { std::filesystem::remove(playback); }

  std::unique_ptr<TextToSpeechManager> makeManager() {
    TextToSpeechManager::Services services;
    services.backend = backend_;
    services.audioSession = &session;
    services.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      if (engines++ == 0) devices.playbackWavPath = playback.string();  // the streaming core's engine
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    return std::make_unique<TextToSpeechManager>(loop, services);
  }
  // Pumps the loop (10 ms of virtual time per real millisecond) until `done`,
  // for at most a minute of real time, which only a hang takes.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 1min) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.advance(10ms);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  int readResponseCalls() const {
    int n = 0;
    for (const auto& e : context_->events()) n += e.properties.dump().find("read_response") != std::string::npos;
    for (const auto& l : context_->lines()) n += l.text.find("read_response") != std::string::npos;
    return n;
  }
};

TEST_F(ReadAloudEndToEnd, ReplyIsReadAloudThenReplayedFromTheCache) {
  const auto [conversation, responseID] = conversationWithTurn(*backend_, "Say something short please");
  ASSERT_FALSE(responseID.empty());
  auto manager = makeManager();
  std::shared_ptr<TextToSpeechPlayer> player;
  manager->player(responseID, [&](auto p) { player = std::move(p); });
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(manager->currentPlayer.value(), player);
  player->play();
  player->isOpen.send(true);
  ASSERT_TRUE(pumpUntil([&] { return !player->isLoading.value(); }));
  EXPECT_TRUE(player->isPlaying.value());
  ASSERT_TRUE(pumpUntil([&] { return manager->hasWAVCore(responseID) && !player->isPlaying.value(); }));
  EXPECT_FALSE(manager->hasStreamCore(responseID));
  EXPECT_FALSE(player->hasError.value());
  const int calls = readResponseCalls();
  EXPECT_GT(calls, 0);

  // What played: speech, written by the virtual loudspeaker.
  player->disconnect();
  std::shared_ptr<TextToSpeechPlayer> again;
  manager->player(responseID, [&](auto p) { again = std::move(p); });
  ASSERT_TRUE(pumpUntil([&] { return again != nullptr; }));
  again->play();
  ASSERT_TRUE(pumpUntil([&] { return again->isPlaying.value(); }));
  EXPECT_EQ(readResponseCalls(), calls);  // no backend call
  manager->closeCurrentPlayer();
  EXPECT_EQ(manager->currentPlayer.value(), nullptr);
  manager.reset();
  auto played = audio::AudioFile::read(playback.string());
  ASSERT_TRUE(played.ok());
  float peak = 0;
  for (float s : (*played)->samples(0)) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f);
  EXPECT_GT((*played)->durationSeconds(), 0.5);
}

TEST_F(ReadAloudEndToEnd, UnknownReplyShowsTheErrorThenCloses) {
  auto manager = makeManager();
  std::shared_ptr<TextToSpeechPlayer> player;
  manager->player("no-such-response", [&](auto p) { player = std::move(p); });
  player->play();
  player->isOpen.send(true);
  ASSERT_TRUE(pumpUntil([&] { return player->hasError.value(); }));
  EXPECT_FALSE(player->isLoading.value());
  EXPECT_TRUE(player->isOpen.value());
  ASSERT_TRUE(pumpUntil([&] { return !player->isOpen.value(); }));
  EXPECT_FALSE(manager->hasStreamCore("no-such-response"));
  EXPECT_FALSE(manager->hasWAVCore("no-such-response"));
}

}  // namespace
}  // namespace zorb::voice
