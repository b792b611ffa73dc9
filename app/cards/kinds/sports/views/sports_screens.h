// Review screens of the sports cards for the app program's gallery: every
// kind from the sample cards, each tab of the player and team cards, the
// schedule collapsed and expanded. The day labels count from the samples'
// day, and logos are drawn as badges by a pipeline of our own, so every
// render is the same.
//
// Built on the main loop.
//
//   Node screen = sportsPlayerScreen();
#pragma once

#include <vector>

#include "app/models/zorb_card.h"
#include "app/cards/kinds/sports/data/sports_card.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::cards {

// A sample card's JSON as an answer card with its sports payload; aborts
// on a sample that does not decode (the samples are the project's own).
models::ZorbCard sportsSampleCard(const std::string& json);
const SportsCard& sportsPayload(const models::ZorbCard& card);

// The screen environment of the review screens and render tests: the
// samples' day and the badge pipeline.
ui::Node withSportsReviewEnvironment(ui::Node content);

ui::Node sportsBoxscoresScreen();
ui::Node sportsPlayerScreen();
ui::Node sportsTeamScreen();
ui::Node sportsListsScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> sportsSampleScreens();

}  // namespace zorb::cards
