// The companions' action games. After every user turn a game asks the
// dialogue service, through its own client, which action the character
// should perform, offering its actions as tools; the one tool call that
// comes back is carried out on the scene (moves, effects, outfits, a
// heartbeat, music and background requests to the controller). Each game
// also writes what its character can do and what is going on now for the
// voice prompt, and yields a state change whenever that status changes.
//
// `MirelAvatarGame`: moves, emotions, outfits (with the lingerie outfit once
// unlocked), heartbeat, music, background. `PelkoAvatarGame` (companion ids
// "tolbek" and "bad_tolbek"): heartbeat, music, background. `DomricAvatarGame`:
// two moves, clothes, glasses and selfie mode, with their state in the
// status text.
//
// Tool calls are handled one after another; a move's repetitions and pauses
// run in a task of their own beside later calls. Everything runs on the main
// loop, which serialises the move state. `start()` and `stop()` are
// idempotent.
//   auto game = std::make_shared<MirelAvatarGame>(services);
//   game->start();
//   game->detectActions();   // after the turn was added to the transcript
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/characters/game_services.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

// Seconds a move plays; shared by Mirel and Domric (10 for any other id).
const std::map<std::string, double>& moveDurations();
double moveDuration(const std::string& moveId);

// A "repeat_count" argument: a decimal integer with an optional sign; 1
// when missing, empty or not a number.
std::int64_t parseRepeatCount(const std::map<std::string, std::string>& arguments);

class AvatarActionGame : public Game {
 public:
  AvatarActionGame(GameServices services, std::string name);
  ~AvatarActionGame() override;
  AvatarActionGame(const AvatarActionGame&) = delete;
  AvatarActionGame& operator=(const AvatarActionGame&) = delete;

  void start() override;
  void stop() override;
  void detectActions() override;
  bool isRunning() const override { return isRunning_; }

  virtual std::vector<ZorbTool> toolDefinitions() const = 0;
  // Carries out one tool call; returns once it is handled (a move's task
  // goes on by itself).
  virtual runtime::Task<void> handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) = 0;

  // The move machinery (games with moves).
  runtime::Task<void> performMove(std::string moveId, std::int64_t repeatCount);
  void showAllMoves();
  void interruptMoveAction();
  const std::optional<std::string>& currentActionId() const { return currentActionId_; }
  bool showAllMovesInProgress() const { return showAllMovesInProgress_; }
  bool hasMoveTask() const { return animationFunctionTask_.isValid() && !animationFunctionTask_.isDone(); }
  const std::optional<std::string>& detectActionsPrompt() const { return detectActionsPrompt_; }
  ZorbAPIClient& client() { return *zorbFunctionCaller_; }

 protected:
  // The companion whose prompt entry and locked abilities the game reads.
  virtual std::string promptAvatarId() const = 0;
  // The detect-actions prompt with the locked abilities filled in.
  virtual std::string fillPrompt(std::string prompt) const { return prompt; }
  // Printed when detection finds no prompt; none prints nothing.
  virtual std::optional<std::string> missingPromptLine() const = 0;
  virtual bool hasMoves() const { return false; }
  // The scene request of one play of a move.
  virtual void playMoveOnScene(const std::string& moveId) { (void)moveId; }
  virtual std::vector<std::string> showAllMovesSequence() const { return {}; }
  virtual void didStart() {}
  virtual void willStop() {}
  virtual const std::map<std::string, std::string>& animationNames() const;

  // Common operations of the games.
  void yield(GameEvents event) const;
  void print(const std::string& line) const;
  std::int64_t setting(bool domric) const;
  std::string selectedCompanionId() const;
  // The camera line (none without a main view model), then the move lines.
  std::string cameraLine() const;
  std::string moveLines() const;
  // Tags of the companion's locked abilities replaced in order.
  std::string fillLockedAbilities(std::string prompt, const std::string& avatarId, std::int64_t experience) const;
  // The shared handlers: true when `name` was one of them.
  bool handleHideBackground(const std::string& name);
  bool handleHeartbeat(const std::string& name);
  bool handleMusicState(const std::string& name, const std::map<std::string, std::string>& arguments);
  // "move", "showAllMoves" and "stopMove".
  runtime::Task<bool> handleMoveCall(const std::string& name, const std::map<std::string, std::string>& arguments);
  void playEffects(std::vector<std::int64_t> effects) const;
  void playAnimation(std::int32_t command) const;
  static ZorbTool tool(std::string name, std::string description,
                       std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> properties = {},
                       std::vector<std::string> required = {});

  GameServices services_;

 private:
  void subscribeToFunctionCalls();
  // Names the move (for the status text), plays it and reports it.
  void playMove(const std::string& moveId);
  runtime::Task<void> consume(runtime::AsyncStream<ZorbEvents> events);
  runtime::Task<void> moveTask(std::string moveId, std::int64_t plays);
  runtime::Task<void> showAllMovesTask(std::vector<std::string> sequence);
  void sleepFailed();

  std::string name_;
  std::unique_ptr<ZorbAPIClient> zorbFunctionCaller_;
  runtime::TaskHandle<void> zorbFunctionSubscription_;
  bool showAllMovesInProgress_ = false;
  std::optional<std::string> currentActionId_;
  runtime::TaskHandle<void> animationFunctionTask_;
  bool isRunning_ = false;
  std::optional<std::string> detectActionsPrompt_;
};

class MirelAvatarGame : public AvatarActionGame {
 public:
  explicit MirelAvatarGame(GameServices services) : AvatarActionGame(std::move(services), "MirelAvatarGame") {}
  std::optional<std::string> statusPrompt() const override;
  std::optional<std::string> abilitiesPrompt() const override;
  std::vector<ZorbTool> toolDefinitions() const override;
  runtime::Task<void> handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) override;
  // The "outfit" values offered: outfit arguments, then "lingerie" once unlocked.
  std::vector<std::string> outfitArguments() const;

 protected:
  std::string promptAvatarId() const override { return "mirel"; }
  std::string fillPrompt(std::string prompt) const override;
  std::optional<std::string> missingPromptLine() const override {
    return "MirelAvatarGame: mirelAvatarDetectActionsPrompt is nil";
  }
  bool hasMoves() const override { return true; }
  void playMoveOnScene(const std::string& moveId) override;
  std::vector<std::string> showAllMovesSequence() const override { return {"spin_1", "tease", "spin_2"}; }

 private:
  runtime::Task<void> changeCloth(std::string outfit);
};

class PelkoAvatarGame : public AvatarActionGame {
 public:
  explicit PelkoAvatarGame(GameServices services) : AvatarActionGame(std::move(services), "PelkoAvatarGame") {}
  std::optional<std::string> statusPrompt() const override;
  std::optional<std::string> abilitiesPrompt() const override;
  std::vector<ZorbTool> toolDefinitions() const override;
  runtime::Task<void> handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) override;

 protected:
  std::string promptAvatarId() const override { return selectedCompanionId(); }
  std::optional<std::string> missingPromptLine() const override {
    return "PelkoAvatarGame: pelkoDetectActionsPrompt is not set";
  }
};

class DomricAvatarGame : public AvatarActionGame {
 public:
  explicit DomricAvatarGame(GameServices services) : AvatarActionGame(std::move(services), "DomricAvatarGame") {}
  std::optional<std::string> statusPrompt() const override;
  std::optional<std::string> abilitiesPrompt() const override;
  std::vector<ZorbTool> toolDefinitions() const override;
  runtime::Task<void> handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) override;
  void changeCloth(const std::string& action);

  bool areGlassesOn() const { return areGlassesOn_; }
  bool isSelfieOn() const { return isSelfieOn_; }
  const std::string& clothState() const { return clothState_; }

 protected:
  std::string promptAvatarId() const override { return selectedCompanionId(); }
  std::string fillPrompt(std::string prompt) const override;
  std::optional<std::string> missingPromptLine() const override { return std::nullopt; }
  bool hasMoves() const override { return true; }
  void playMoveOnScene(const std::string& moveId) override;
  std::vector<std::string> showAllMovesSequence() const override { return {"dance_1"}; }
  void didStart() override { clothState_ = "wear_suit"; }
  void willStop() override { areGlassesOn_ = false; }
  const std::map<std::string, std::string>& animationNames() const override;

 private:
  bool areGlassesOn_ = false;
  bool isSelfieOn_ = false;
  std::string clothState_ = "wear_suit";
};

}  // namespace zorb::companions
