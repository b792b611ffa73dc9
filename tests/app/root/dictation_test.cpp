// The composer's dictation on the desktop's sound server (a private one):
// a tap starts a dictation that captures the server's microphone, and the
// server going away ends it rather than leaving it listening to nothing.
#include "app/root/dictation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/audio/virtual_sound_server.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

TEST(AppDictationTest, OnTheSoundServerATapCapturesItsMicrophoneAndALostServerEndsTheDictation) {
  if (!audio::VirtualSoundServer::isInstalled()) {
    GTEST_SKIP() << "the pulseaudio program is not installed (scripts/install-deps.sh installs it)";
  }
  auto server = audio::VirtualSoundServer::start();
  ASSERT_TRUE(server.ok()) << server.error().describe();
  runtime::MainLoop loop;
  foundation::testing::TempFolder caches;
  auto composer = input::CompositionManager::create({.clock = runtime::RealClock::shared(), .assets = nullptr});
  audio::VirtualAudioDevices devices;
  devices.soundServer = audio::SoundServerDevices{.server = (*server)->address()};
  AppDictation dictation = makeAppDictation({.loop = &loop, .composer = composer, .audio = devices, .caches = caches.path()});
  auto runUntil = [&](const std::function<bool()>& done) {
    if (!done()) {
      auto poll = loop.scheduleTimer(5ms, true, [&] {
        if (done()) loop.stop();
      });
      auto deadline = loop.scheduleTimer(1min, false, [&] { loop.stop(); });
      loop.run();
    }
    return done();
  };

  dictation.button->pressChanged(true);
  dictation.button->released();
  ASSERT_TRUE(runUntil([&] {
    const auto position = dictation.capturePosition();
    return dictation.button->isTranscribing() && position && *position > 4800;
  })) << "the dictation hears the server's microphone";

  (*server)->kill();
  ASSERT_TRUE(runUntil([&] { return !dictation.button->isTranscribing(); }));
}

}  // namespace
}  // namespace zorb::root
