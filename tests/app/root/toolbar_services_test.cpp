// The app's toolbar services against the development backend on loopback:
// a reply read aloud shows its player to the toolbar, plays on the loop's
// clock and takes the bar's controls, and a speech button's player is the
// one the toolbar shows, and on the desktop's sound server (a private one) a
// reading is heard on its sink and ends when the server goes; the typeahead
// manager made from the remote configuration asks the backend's suggestions.
#include "app/root/toolbar_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/input/toolbar/toolbar_text_to_speech_player.h"
#include "app/voice/readaloud/text_to_speech_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/virtual_sound_server.h"
#include "platform/foundation/json_document.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using backend::testing::SignedInBackendFixture;
using Speed = input::TextToSpeechPlayer::Speed;

class AppToolbarServicesTest : public SignedInBackendFixture {
 protected:
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};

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
};

TEST_F(AppToolbarServicesTest, AReplyReadAloudShowsItsPlayerToTheToolbarAndTakesTheBarsControls) {
  const auto [conversation, responseID] = conversationWithTurn(*backend_, "Say something short please");
  ASSERT_FALSE(responseID.empty());
  std::shared_ptr<backend::ZorbBackendProtocol> current = backend_;
  root::AppReadAloud readAloud({.loop = &loop, .backend = [&current] { return current; }});
  EXPECT_EQ(readAloud.currentPlayer.value(), nullptr);

  ASSERT_TRUE(readAloud.read(responseID));
  auto player = readAloud.currentPlayer.value();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isOpen.value()) << "the bar opens at once";
  EXPECT_TRUE(player->isLoading.value());
  ASSERT_TRUE(pumpUntil([&] { return player->isPlaying.value(); }));
  EXPECT_FALSE(player->isLoading.value());
  ASSERT_TRUE(pumpUntil([&] { return player->currentTime.value() > 0.5; })) << "playback moves on the loop's clock";

  // The bar's speed menu and pause reach the speech player.
  auto speech = readAloud.speech()->currentPlayer.value();
  ASSERT_NE(speech, nullptr);
  player->speed.send(Speed::x1_5);
  EXPECT_EQ(speech->speed.value(), voice::TextToSpeechPlayer::Speed::x1_5);
  player->pause();
  ASSERT_TRUE(pumpUntil([&] { return !player->isPlaying.value(); }));

  // Its close button closes the bar; closing the manager's player lets it go.
  player->close();
  EXPECT_FALSE(player->isOpen.value());
  readAloud.close();
  EXPECT_EQ(readAloud.currentPlayer.value(), nullptr);

  // Without a session's backend nothing is read.
  current = nullptr;
  EXPECT_FALSE(readAloud.read(responseID));
}

TEST_F(AppToolbarServicesTest, ASpeechButtonsPlayerIsTheOneTheToolbarShows) {
  const auto [conversation, responseID] = conversationWithTurn(*backend_, "Say something short please");
  ASSERT_FALSE(responseID.empty());
  std::shared_ptr<backend::ZorbBackendProtocol> current = backend_;
  root::AppReadAloud readAloud({.loop = &loop, .backend = [&current] { return current; }});
  conversation::TextToSpeechManager& buttons = readAloud;

  // The button plays its player and opens it; the toolbar's bar shows it.
  std::shared_ptr<conversation::TextToSpeechPlayer> tapped;
  int calls = 0;
  buttons.player(responseID, [&](std::shared_ptr<conversation::TextToSpeechPlayer> p) {
    ++calls;
    tapped = std::move(p);
  });
  ASSERT_EQ(calls, 1);
  ASSERT_NE(tapped, nullptr);
  tapped->play();
  tapped->isOpen().send(true);
  auto shown = readAloud.currentPlayer.value();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isOpen.value());
  ASSERT_TRUE(pumpUntil([&] { return shown->isPlaying.value(); }));
  EXPECT_EQ(&tapped->isOpen(), &readAloud.speech()->currentPlayer.value()->isOpen) << "one player behind both";

  // The bar's close button closes what the button opened.
  shown->close();
  EXPECT_FALSE(tapped->isOpen().value());

  // Without a session's backend the button gets no player, at once.
  current = nullptr;
  calls = 0;
  buttons.player(responseID, [&](std::shared_ptr<conversation::TextToSpeechPlayer> p) {
    ++calls;
    tapped = std::move(p);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tapped, nullptr);
}

TEST_F(AppToolbarServicesTest, OnTheSoundServerAReadingIsHeardOnItsSinkAndEndsWhenTheServerGoes) {
  if (!audio::VirtualSoundServer::isInstalled()) {
    GTEST_SKIP() << "the pulseaudio program is not installed (scripts/install-deps.sh installs it)";
  }
  auto server = audio::VirtualSoundServer::start();
  ASSERT_TRUE(server.ok()) << server.error().describe();
  const auto [conversation, responseID] = conversationWithTurn(*backend_, "Say something short please");
  ASSERT_FALSE(responseID.empty());
  std::shared_ptr<backend::ZorbBackendProtocol> current = backend_;
  audio::VirtualAudioDevices devices;
  devices.soundServer = audio::SoundServerDevices{.server = (*server)->address()};
  root::AppReadAloud readAloud({.loop = &loop, .backend = [&current] { return current; }, .devices = devices});

  // A listener on the sink's monitor hears what the reading plays.
  audio::VirtualAudioDevices monitor;
  monitor.soundServer = audio::SoundServerDevices{.server = (*server)->address(), .source = "zorb_out.monitor"};
  audio::AudioEngine listener(loop, monitor);
  float loudest = 0;
  listener.inputNode().installTap(0, 480, {48000, 1}, [&](const audio::SharedPcmBuffer& buffer) {
    for (float v : buffer->samples(0)) loudest = std::max(loudest, std::fabs(v));
  });
  ASSERT_TRUE(listener.start().ok());

  ASSERT_TRUE(readAloud.read(responseID));
  auto player = readAloud.currentPlayer.value();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return player->isPlaying.value() && loudest > 0.05f; }))
      << "the reading reaches the sink (loudest " << loudest << ")";

  // The server going away ends the reading and closes its bar, rather
  // than leaving it open on a stalled player.
  (*server)->kill();
  ASSERT_TRUE(pumpUntil([&] { return !player->isOpen.value(); }));
}

TEST_F(AppToolbarServicesTest, TheTypeaheadManagerAsksTheBackendWithTheRemoteConfiguration) {
  auto config = std::make_shared<const foundation::Json>(foundation::Json::parse(
      devbackend::toolbarFlagValues("zorb")["dynamic_configs"]["ios_typeaheads_config"].dump()));
  std::shared_ptr<backend::ZorbBackendProtocol> api = backend_;
  auto manager = root::makeAppTypeaheadsManager({.config = config, .backend = [api] { return api; }});
  EXPECT_DOUBLE_EQ(manager->typeaheadsConfig().debounceTime, 0.15);
  auto result = backend::testing::run(manager->fetchTypeaheads("weather in lis"));
  ASSERT_TRUE(result.ok()) << result.error().describe();
  EXPECT_FALSE(result.value().typeaheads.empty());
  EXPECT_LE(result.value().typeaheads.size(), 3U);

  // No configuration: the manager's own fallback.
  auto fallback = root::makeAppTypeaheadsManager({.backend = [api] { return api; }});
  EXPECT_EQ(fallback->typeaheadsConfig().minCharacters, 3);
}

}  // namespace
}  // namespace zorb::root
