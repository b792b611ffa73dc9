/*
 * Builds sample screens that show sports cards in several states at once. Each screen decodes
 * sample JSON through the real card decoder, takes the payload out and stacks the card views in a
 * scrolling page. The page sets the clock to the sample moment and swaps the image pipeline, so
 * day labels do not depend on when the screen is opened. The table at the end pairs each screen
 * function with a name and a description.
 */
#include "app/cards/kinds/sports/views/sports_screens.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "app/cards/kinds/sports/data/sports_sample_cards.h"
#include "app/cards/kinds/sports/views/boxscore_card_view.h"
#include "app/cards/kinds/sports/views/player_card_view.h"
#include "app/cards/kinds/sports/views/schedule_card_view.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/kinds/sports/views/sports_card_view.h"
#include "app/cards/kinds/sports/views/standings_card_view.h"
#include "app/cards/kinds/sports/views/team_card_view.h"
#include "app/ui/gallery_badge_pipeline.h"
#include "app/cards/zorb_card_decoder.h"
#include "app/ui/app_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// Every screen goes through here, which is how its cards get the fixed clock and the gallery image
// pipeline.
ui::Node page(std::vector<ui::Node> content) {
  return withSportsReviewEnvironment(
      ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(content))
                     .maxWidth(1e300, ui::Alignment::topLeading())));
}

// The card must hold a payload of kind T, since the result is dereferenced without a check. The
// reference points into the card's payload, so the card has to stay alive while it is used.
template <class T>
const T& kindOf(const models::ZorbCard& card) {
  return *sportsPayload(card).as<T>();
}

}  // namespace

models::ZorbCard sportsSampleCard(const std::string& json) {
  // Built on the first call and reused by later ones. The sports coder is added before the decoder
  // is made from the set, and the decoder's log messages are discarded.
  static const ZorbCardDecoder decoder = [] {
    CardPayloadCoders coders = CardPayloadCoders::builtIn();
    addSportsCardCoder(coders);
    return ZorbCardDecoder(coders, [](std::string_view, foundation::LogLevel) {});
  }();
  // Decodes with the same moment that the review clock reports, so the card and its day labels
  // share one "now".
  Result<models::ZorbCard> card = decoder.fromJSONString(json, foundation::Date::fromUnixSeconds(kSportsSampleNow));
  // A sample that does not decode stops the program at once, so callers get a valid card and need
  // no error path.
  if (!card.ok()) std::abort();
  return *card;
}

// Requires a card with a sports payload, such as one from sportsSampleCard given a sports sample;
// other cards would give a null pointer here.
const SportsCard& sportsPayload(const models::ZorbCard& card) { return *card.payloadAs<SportsCard>(); }

ui::Node withSportsReviewEnvironment(ui::Node content) {
  // Applies to the given content and what lies below it; sportsNow finds this function there and
  // does not read the system clock.
  return content.environment(sportsNowKey(), std::function<foundation::Date()>([] {
                               return foundation::Date::fromUnixSeconds(kSportsSampleNow);
                             }))
      .environment(appui::AppEnvironment::imagePipeline(), appui::galleryBadgePipeline());
}

ui::Node sportsBoxscoresScreen() {
  const models::ZorbCard fc = sportsSampleCard(footballBoxscoreSample());
  const models::ZorbCard nba = sportsSampleCard(basketballBoxscoreSample());
  return page({SportsCardView(fc, sportsPayload(fc)), SportsCardView(nba, sportsPayload(nba))});
}

ui::Node sportsPlayerScreen() {
  const models::ZorbCard card = sportsSampleCard(playerSample());
  const auto& player = kindOf<SportsPlayerCard>(card);
  // The first number is the tab and the second the list under "More": one card for tab 0, then tab
  // 1 with lists 0, 1 and 2. The views take the card and the record by value, so the locals may
  // end with this function.
  return page({SportsPlayerCardView(card, player, 0, 0), SportsPlayerCardView(card, player, 1, 0),
               SportsPlayerCardView(card, player, 1, 1), SportsPlayerCardView(card, player, 1, 2)});
}

ui::Node sportsTeamScreen() {
  const models::ZorbCard card = sportsSampleCard(teamSample());
  const auto& team = kindOf<SportsTeamCard>(card);
  return page({SportsTeamCardView(card, team, 0), SportsTeamCardView(card, team, 1), SportsTeamCardView(card, team, 2)});
}

ui::Node sportsListsScreen() {
  const models::ZorbCard schedule = sportsSampleCard(scheduleSample());
  const models::ZorbCard standings = sportsSampleCard(standingsSample());
  const models::ZorbCard stats = sportsSampleCard(statsSample());
  // The same schedule appears twice, first collapsed and then with every game shown, by calling
  // its view directly; SportsCardView offers no way to start expanded.
  return page({SportsScheduleCardView(schedule, kindOf<SportsScheduleCard>(schedule), false),
               SportsScheduleCardView(schedule, kindOf<SportsScheduleCard>(schedule), true),
               SportsCardView(standings, sportsPayload(standings)), SportsCardView(stats, sportsPayload(stats))});
}

std::vector<ui::SampleScreen> sportsSampleScreens() {
  // The screen functions are listed, not called, so no sample is decoded until a screen is built.
  return {
      {"sports-boxscores", cards::sportsBoxscoresScreen,
       "the box scores of several sports side by side; `zorb cards DIR` draws a reply's cards (\"sportscards\") from the app one by one"},
      {"sports-player", cards::sportsPlayerScreen,
       "each tab of the player card at once"},
      {"sports-team", cards::sportsTeamScreen,
       "each tab of the team card at once"},
      {"sports-lists", cards::sportsListsScreen,
       "the schedule collapsed and expanded at once"},
  };
}

}  // namespace zorb::cards
