// A companion world for the character tests: the real engine plug-in on
// virtual time, the real flag client started with the development companion
// configuration (optionally overridden), a real key-value store and user
// manager, on-demand resources in a temporary folder, the avatar view model
// over all of them, and a voice session that records what it is asked.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/chat/user/user_manager.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_voice_session.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/on_demand_resources.h"
#include "platform/foundation/user_defaults.h"
#include "tests/app/companions/animation/engine_harness.h"

namespace zorb::companions::testing {

namespace fs = std::filesystem;

class RecordingVoiceSession : public CharacterVoiceSession {
 public:
  bool cameraEnabled() const override { return camera; }
  bool playbackDone() const override { return playback; }
  bool isConnected() const override { return connected; }
  void setCutScenePlaying(bool playing) override {
    cutScene = playing;
    cutSceneChanges.push_back(playing);
  }
  void sendUserTextItem(const std::string& text) override { texts.push_back(text); }
  void send(const voice::RealtimeEvent& event) override { events.push_back(event); }
  void playSoundEffect(const fs::path& file) override { effects.push_back(file); }
  void fadeMusic(float target, double duration) override { fades.push_back("music " + std::to_string(target) + " " + std::to_string(duration)); }
  void fadeAmbientMusic(float target, double duration) override { fades.push_back("ambient " + std::to_string(target) + " " + std::to_string(duration)); }

  bool camera = false;
  bool playback = true;
  bool connected = true;
  bool cutScene = false;
  std::vector<bool> cutSceneChanges;
  std::vector<std::string> texts;
  std::vector<voice::RealtimeEvent> events;
  std::vector<fs::path> effects;
  std::vector<std::string> fades;
};

class CompanionWorld {
 public:
  explicit CompanionWorld(const nlohmann::json& overrides = nlohmann::json());
  ~CompanionWorld();

  AvatarViewModel::Dependencies modelDependencies();
  AvatarViewModel& makeModel();

  void advance(std::chrono::milliseconds by) { engine.advance(by); }
  void settle() { engine.loop.runUntilIdle(); }

  fs::path root = fs::path(::testing::TempDir()) /
                  ("characters-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  EngineHarness engine;
  runtime::VirtualClock flagsClock;
  featureflags::FeatureFlagClient flags{flagsClock};
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::unique_ptr<foundation::LocalOnDemandResources> resources;
  std::unique_ptr<appui::ODRManager> odr;
  std::shared_ptr<chat::UserManager> users;
  std::optional<std::string> selected;
  std::unique_ptr<AvatarViewModel> model;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> events;
  std::vector<std::string> logged, printed, debug;
};

}  // namespace zorb::companions::testing
