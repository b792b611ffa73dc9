/*
 * Passes appearance changes on to the game event channel, and reads prompt and scene requests
 * straight from the appearance that is active when they are asked for. start spawns the follow
 * task and keeps its handle, and stop drops that handle; the prompt and the stored scene don't
 * depend on either.
 */
#include "app/companions/characters/outfit_game.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

void AvatarOutfitGame::start() {
  ZORB_ASSERT_UI_THREAD();
  AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->appearanceController && services_.loop) {
    // follow is static and gets its own share of the event channel, so the task holds no pointer
    // to this object.
    outfitEventsSubscription_ =
        runtime::spawn(*services_.loop, follow(model->appearanceController->composition().subscribe(), services_.events));
  }
  isRunning_ = true;
}

void AvatarOutfitGame::stop() {
  ZORB_ASSERT_UI_THREAD();
  outfitEventsSubscription_ = {};
  isRunning_ = false;
}

runtime::Task<void> AvatarOutfitGame::follow(runtime::AsyncStream<AvatarAppearance> stream,
                                             std::shared_ptr<GameEventChannel> events) {
  while (auto appearance = co_await stream.next()) {
    if (events) events->yield(game_event::OnStateChange{"outfitChanged"});
  }
}

std::optional<std::string> AvatarOutfitGame::statusPrompt() const {
  const AvatarViewModel* model = services_.avatarViewModel;
  if (!model || !model->appearanceController) return std::nullopt;
  return "\n" + model->appearanceController->activeAppearance().combinedPrompt() + "\n";
}

void AvatarOutfitGame::requestStoredScene() {
  ZORB_ASSERT_UI_THREAD();
  const AvatarViewModel* model = services_.avatarViewModel;
  if (!model || !model->appearanceController || !services_.events) return;
  const AvatarAppearance& active = model->appearanceController->activeAppearance();
  if (!active.outfit) return;
  const AvatarAppearance::Outfit& outfit = *active.outfit;
  // A background set on the appearance itself wins over the outfit's, and only a generative one
  // has a text to request. The music below is requested without such a check.
  if (!active.background && outfit.background) {
    if (const auto* generative = std::get_if<AvatarAppearance::Background::Generative>(&outfit.background->value)) {
      services_.events->yield(game_event::OnUserRequest{user_request::GenerateBg{generative->text}});
    }
  }
  if (outfit.musicPrompt) services_.events->yield(game_event::OnUserRequest{user_request::GenerateMusic{*outfit.musicPrompt}});
}

}  // namespace zorb::companions
