// The games of a companion call, made together over one set of services:
// the action games of Mirel, Domric and Pelko, the two relationship meters,
// the environment game and the outfit game.
//   CharacterGames games = makeCompanionGames(services);
#pragma once

#include "app/companions/characters/character_games.h"
#include "app/companions/characters/game_services.h"

namespace zorb::companions {

CharacterGames makeCompanionGames(const GameServices& services);

}  // namespace zorb::companions
