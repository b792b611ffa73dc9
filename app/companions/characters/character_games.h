// The game kinds the character controller drives beside the plain `Game`:
// the romance (relationship-meter) games, the environment game (generated
// backgrounds and ambient music) and the outfit game. The controller holds
// each game it was given by slot; an empty slot is skipped everywhere.
//
// Lives on the main loop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/characters/game.h"

namespace zorb::companions {

class RomanceMeterGame : public Game {
 public:
  // The realtime tool's JSON definition; empty when the configuration has none.
  virtual std::string voiceToolDefinition() const = 0;
  // The tone lines for "<<voicePrompt>>"; none when there are none.
  virtual std::optional<std::string> voiceTonePrompt() const { return std::nullopt; }
  // A signed change of the relationship experience reported by the voice model.
  virtual void applyRomanceMeterChange(std::int64_t change) = 0;
};

class EnvironmentGameControl : public Game {
 public:
  virtual void generateBackground(const std::string& prompt) = 0;
  // Cancels a running music generation and starts one for the description.
  virtual void startMusicGeneration(const std::string& prompt) = 0;
  virtual void showBackground(std::int64_t index) = 0;
  virtual void hideBackground() = 0;
  virtual void startMusic() = 0;
  virtual void stopMusic() = 0;
  virtual std::optional<std::string> currentAmbientSoundPrompt() const = 0;
  virtual void cancelEnvironmentGeneration() = 0;
};

class OutfitGameControl : public Game {
 public:
  // Emits the stored generated background and ambient music as requests.
  virtual void requestStoredScene() = 0;
};

// The controller's games by slot.
struct CharacterGames {
  std::shared_ptr<Game> mirelAvatarGame;
  std::shared_ptr<Game> domricAvatarGame;
  std::shared_ptr<Game> pelkoAvatarGame;
  std::shared_ptr<RomanceMeterGame> mirelRomanceGame;
  std::shared_ptr<RomanceMeterGame> domricRomanceGame;
  std::shared_ptr<EnvironmentGameControl> environmentGame;
  std::shared_ptr<OutfitGameControl> outfitGame;
};

}  // namespace zorb::companions
