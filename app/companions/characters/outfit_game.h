// AvatarOutfitGame: links the companion's appearance to the call. It
// describes the current look to the voice model, yields "outfitChanged"
// for every appearance change so the session is refreshed, and on request
// asks for the background and music the current outfit carries.
//
// Without an appearance controller it runs but says and asks nothing.
//
// Main loop.
//   AvatarOutfitGame game(services);
//   game.start();
//   game.requestStoredScene();   // generateBg, then generateMusic
#pragma once

#include <optional>
#include <string>

#include "app/companions/characters/character_games.h"
#include "app/companions/characters/game_services.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

class AvatarOutfitGame : public OutfitGameControl {
 public:
  explicit AvatarOutfitGame(GameServices services) : services_(std::move(services)) {}
  ~AvatarOutfitGame() override { outfitEventsSubscription_ = {}; }

  void start() override;
  void stop() override;
  bool isRunning() const override { return isRunning_; }
  std::optional<std::string> statusPrompt() const override;
  void requestStoredScene() override;

 private:
  static runtime::Task<void> follow(runtime::AsyncStream<AvatarAppearance> stream, std::shared_ptr<GameEventChannel> events);

  GameServices services_;
  bool isRunning_ = false;
  runtime::TaskHandle<void> outfitEventsSubscription_;
};

}  // namespace zorb::companions
