// The games' world: the companion world of the character tests with a scene
// that records every request, an event channel whose events are collected
// on the loop, and a haptics engine that records patterns; the games that
// call the companion service get its recording stand-in with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/companions/characters/game_services.h"
#include "character_fixture.h"
#include "recording_companion_service.h"

namespace zorb::companions::testing {

class RecordingScene : public GameScene {
 public:
  void playEffects(const std::vector<std::int64_t>& effects) override;
  void playAnimation(std::int32_t command) override;
  void buffState(std::int64_t state) override;
  void changeActiveBackground(std::int64_t index) override;
  void loadDynamicBackground(const fs::path& first, const fs::path& second, float a, float b) override;
  void startMusic(const std::string& track) override;
  void playAmbientMusic(const fs::path& file) override;
  void stopMusic() override;
  void stopAmbientMusic() override;
  void fadeMusic(float target, double duration) override;
  void fadeAmbientMusic(float target, double duration) override;
  bool isMusicPlaying() const override { return music; }
  bool isAmbientMusicPlaying() const override { return ambient; }

  // Only the calls that start with `prefix`.
  std::vector<std::string> only(const std::string& prefix) const;

  struct Background {
    fs::path first, second;
    float a, b;
  };
  std::vector<std::string> calls;
  std::vector<Background> backgrounds;
  std::vector<fs::path> ambientFiles;
  bool music = false, ambient = false, musicStarts = true;
};

// Events as text: state changes by label, requests by kind.
std::string describeEvent(const GameEvents& event);

class GameWorld {
 public:
  explicit GameWorld(const nlohmann::json& overrides = nlohmann::json());
  ~GameWorld();

  GameServices services();

  void advance(std::chrono::milliseconds by) { world.advance(by); }
  void settle() { world.settle(); }
  // Runs the loop while replies arrive from other threads, until `done`
  // (or a minute passes, which only a hang takes).
  template <class F>
  bool waitFor(F done, std::chrono::milliseconds bound = std::chrono::minutes(1)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
      world.settle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    world.settle();
    return done();
  }
  bool printedLine(const std::string& text) const;
  void setExperience(bool domric, std::int64_t value);
  // Mirel's appearance controller over the development catalogue.
  std::shared_ptr<AvatarAppearanceController> makeAppearance(const std::string& id = "mirel");
  std::int64_t experience(bool domric) const;

  CompanionWorld world;
  std::shared_ptr<MessagesStore> transcript = std::make_shared<MessagesStore>();
  std::shared_ptr<GameEventChannel> events = std::make_shared<GameEventChannel>();
  std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
  HapticsEngine haptics;
  bool camera = false;
  std::vector<std::string> labels, printed, logged;
};

}  // namespace zorb::companions::testing
