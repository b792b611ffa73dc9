/*
 * Makes every game from the same services, so that they work on one scene, one event channel and
 * one transcript.
 */
#include "app/companions/characters/companion_games.h"

#include "app/companions/characters/action_games.h"
#include "app/companions/characters/environment_game.h"
#include "app/companions/characters/outfit_game.h"
#include "app/companions/characters/romance_games.h"

namespace zorb::companions {

// Fills each slot but starts no game. A CompanionCall without a makeGames function uses an empty
// CharacterGames instead, so users of the slots must still test for null.
CharacterGames makeCompanionGames(const GameServices& services) {
  CharacterGames games;
  games.mirelAvatarGame = std::make_shared<MirelAvatarGame>(services);
  games.domricAvatarGame = std::make_shared<DomricAvatarGame>(services);
  games.pelkoAvatarGame = std::make_shared<PelkoAvatarGame>(services);
  games.mirelRomanceGame = std::make_shared<MirelRomanceGame>(services);
  games.domricRomanceGame = std::make_shared<DomricRomanceGame>(services);
  games.environmentGame = std::make_shared<EnvironmentGame>(services);
  games.outfitGame = std::make_shared<AvatarOutfitGame>(services);
  return games;
}

}  // namespace zorb::companions
