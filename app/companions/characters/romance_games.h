// The relationship meters of Mirel and Domric: the realtime voice model
// raises or lowers an integer "experience" with a signed change, which the
// game stores (never below 0) as a user setting.
//
// `MirelRomanceGame` keeps streaks of positive and negative changes and
// turns them into temporary moods (`Buff`) that add a bonus to later
// changes, last 45 s or 90 s, set the engine's buff state and the voice
// tone; it plays effects and a heartbeat for positive changes, marks the
// "level 2" moment once per call, and reports every change.
// `DomricRomanceGame` only adds the change and shows petals for positive ones.
//
// Sums and the tripled change saturate at the 64-bit limits.
//
// Main loop: every operation and the buff timer run there.
//   MirelRomanceGame game(services);
//   game.start();
//   game.applyRomanceMeterChange(+5);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/characters/character_games.h"
#include "app/companions/characters/game_services.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

enum class Buff : std::int64_t { loved = 1, mesmarized = 11, notSeen = 2, boiling = 22, unhinged = 222 };

struct BuffTraits {
  std::chrono::seconds lasts;
  std::int64_t bonus;
  std::int64_t engineState;
  const char* voiceTone;
};
BuffTraits traitsOf(Buff buff);
std::optional<Buff> buffFromRawValue(std::int64_t raw);

// a + b and 3 × a, held at the 64-bit limits.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

class MirelRomanceGame : public RomanceMeterGame {
 public:
  explicit MirelRomanceGame(GameServices services);
  ~MirelRomanceGame() override;

  void start() override;
  void stop() override;
  bool isRunning() const override { return isRunning_; }
  std::string voiceToolDefinition() const override;
  std::optional<std::string> voiceTonePrompt() const override;
  void applyRomanceMeterChange(std::int64_t change) override;

  std::optional<RelationshipState> relationshipState(std::int64_t score) const;
  std::optional<Buff> activeBuff() const { return activeBuff_; }
  bool reachedLvl2() const { return reachedLvl2_; }

 private:
  std::int64_t evaluateChange(std::int64_t score, std::int64_t change);
  void setBuff(std::optional<Buff> buff);
  void sendBuffStateToEngine();
  void resetCounters();
  runtime::Task<void> buffTimer(std::chrono::seconds lasts);
  void print(const std::string& line) const;

  GameServices services_;
  std::vector<RelationshipState> relationshipStates_;
  std::optional<RomanceMeterConfig> romanceMeterConfig_;
  bool reachedLvl2_ = false;
  std::int64_t positiveStreak_ = 0, negativeStreak_ = 0, negativeDeltaAccumulate_ = 0, negativeAtZero_ = 0,
               noDeltaStreak_ = 0;
  runtime::TaskHandle<void> buffTimer_;
  std::optional<Buff> activeBuff_;
  bool isRunning_ = false;
  std::vector<runtime::TaskHandle<void>> levelTasks_;
};

class DomricRomanceGame : public RomanceMeterGame {
 public:
  explicit DomricRomanceGame(GameServices services) : services_(std::move(services)) {}

  void start() override;
  void stop() override { isRunning_ = false; }
  bool isRunning() const override { return isRunning_; }
  std::string voiceToolDefinition() const override;
  void applyRomanceMeterChange(std::int64_t change) override;

 private:
  GameServices services_;
  std::optional<RomanceMeterConfig> romanceMeterConfig_;
  bool isRunning_ = false;
};

}  // namespace zorb::companions
