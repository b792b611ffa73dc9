// Small games for the controller tests: each records what it was asked and
// answers with the texts it was given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/companions/characters/character_games.h"

namespace zorb::companions::testing {

template <class Base>
class Recording : public Base {
 public:
  void start() override {
    running = true;
    ++starts;
  }
  void stop() override {
    // Counts a stop only when it ends a run, so a second stop in a row changes nothing, whereas
    // `start` counts each call.
    if (running) ++stops;
    running = false;
  }
  void detectActions() override { ++detections; }
  bool isRunning() const override { return running; }
  // Returns whatever the test assigned; left unset, the game offers no prompt.
  std::optional<std::string> abilitiesPrompt() const override { return abilities; }
  std::optional<std::string> statusPrompt() const override { return status; }

  bool running = false;
  int starts = 0, stops = 0, detections = 0;
  std::optional<std::string> abilities, status;
};

class TestGame : public Recording<Game> {};

class TestRomanceGame : public Recording<RomanceMeterGame> {
 public:
  std::string voiceToolDefinition() const override { return tool; }
  std::optional<std::string> voiceTonePrompt() const override { return tone; }
  void applyRomanceMeterChange(std::int64_t change) override { changes.push_back(change); }
  std::string tool = R"({"type":"function","name":"romance_meter"})";
  std::optional<std::string> tone;
  std::vector<std::int64_t> changes;
};

class TestEnvironmentGame : public Recording<EnvironmentGameControl> {
 public:
  void generateBackground(const std::string& prompt) override { calls.push_back("background " + prompt); }
  void startMusicGeneration(const std::string& prompt) override { calls.push_back("music " + prompt); }
  void showBackground(std::int64_t index) override { calls.push_back("show " + std::to_string(index)); }
  void hideBackground() override { calls.push_back("hide"); }
  void startMusic() override { calls.push_back("start music"); }
  void stopMusic() override { calls.push_back("stop music"); }
  std::optional<std::string> currentAmbientSoundPrompt() const override { return ambient; }
  void cancelEnvironmentGeneration() override { calls.push_back("cancel"); }
  std::optional<std::string> ambient;
  // One list for the different calls, so a test can check their order as well as their arguments,
  // for example "hide" before "stop music".
  std::vector<std::string> calls;
};

class TestOutfitGame : public Recording<OutfitGameControl> {
 public:
  void requestStoredScene() override { ++sceneRequests; }
  int sceneRequests = 0;
};

}  // namespace zorb::companions::testing
