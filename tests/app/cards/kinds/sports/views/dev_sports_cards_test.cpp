// The development backend's sports cards through the app's card decoder and
// the sports card view: a turn with all six kinds gives a card of each, each
// drawn by its own view, and with "badcard" the malformed sports cards are
// dropped alone with their key paths; the team logos load from the asset
// server the development web server stands in for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card.h"
#include "app/cards/kinds/sports/data/sports_sample_cards.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/kinds/sports/views/sports_card_view.h"
#include "app/cards/kinds/sports/views/sports_screens.h"
#include "app/cards/stats_muse_team_data.h"
#include "app/cards/zorb_card_decoder.h"
#include "app/ui/app_environment.h"
#include "app/ui/image_loader_pipeline.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/card_pictures.h"
#include "tools/devbackend/scripted_assistant.h"

namespace zorb::cards {
namespace {

struct Parsed {
  std::vector<models::ZorbCard> cards;
  std::vector<std::string> errors;
};

Parsed parseTurn(const std::string& prompt) {
  CardPayloadCoders coders = CardPayloadCoders::builtIn();
  addSportsCardCoder(coders);
  const ZorbCardDecoder decoder(coders, [](std::string_view, foundation::LogLevel) {});
  devbackend::Turn turn{"conv-1", prompt, "u1", "m1", "", "model"};
  Parsed out;
  for (const auto& chunk : devbackend::scriptReply(turn)) {
    if (!chunk.has_card_attachment()) continue;
    Result<models::ZorbCard> card =
        decoder.fromJSONString(chunk.card_attachment().json_data(), foundation::Date::fromUnixSeconds(0));
    if (card.ok()) {
      out.cards.push_back(*card);
    } else {
      out.errors.push_back(card.error().describe());
    }
  }
  return out;
}

TEST(DevSportsCardsTest, ATurnCarriesEveryKindAndEachDrawsItsOwnView) {
  const Parsed parsed = parseTurn("Show me sportscards");
  EXPECT_TRUE(parsed.errors.empty());
  std::multiset<SportsCardType> kinds;
  for (const models::ZorbCard& card : parsed.cards) {
    const SportsCard* sports = card.payloadAs<SportsCard>();
    ASSERT_NE(sports, nullptr) << card.id;
    kinds.insert(sports->kind());
    ui::TestApp app;
    app.setRoot(SportsCardView(card, *sports));
    app.advance(1);
    EXPECT_NE(app.find(ui::byId("sports.boxscore")) || app.find(ui::byId("sports.player")) ||
                  app.find(ui::byId("sports.team")) || app.find(ui::byId("sports.schedule")) ||
                  app.find(ui::byId("sports.standings")) || app.find(ui::byId("sports.stats")),
              false)
        << card.id;
  }
  EXPECT_EQ(kinds, (std::multiset<SportsCardType>{SportsCardType::boxscore, SportsCardType::boxscore,
                                                  SportsCardType::player, SportsCardType::team,
                                                  SportsCardType::schedule, SportsCardType::standings,
                                                  SportsCardType::stats}));
  const auto& fc = *parsed.cards[0].payloadAs<SportsCard>()->as<SportsBoxscoreCard>();
  EXPECT_EQ(fc.visuals.boxscore.events->size(), 4u);
  const auto& nba = *parsed.cards[1].payloadAs<SportsCard>()->as<SportsBoxscoreCard>();
  EXPECT_NE(nba.visuals.boxscore.summary->find("|Player 8|"), std::string::npos) << "longer than the first window";
}

TEST(DevSportsCardsTest, MalformedSportsCardsAreDroppedAloneWithTheirKeyPaths) {
  const Parsed parsed = parseTurn("sportscards badcard");
  EXPECT_EQ(parsed.cards.size(), 7u) << "the good sports cards stay";
  ASSERT_EQ(parsed.errors.size(), 1u + 3u);  // the citation card and three sports cards
  const std::vector<std::vector<std::string>> expected = {
      {"dataCorrupted", "visuals.team.bio.logo", "bad-sports-1-"},
      {"typeMismatch", "visuals.boxscore.homeTeam.score", "bad-sports-2-"},
      {"dataCorrupted", "variant", "SportsStatCard"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (const std::string& part : expected[i]) {
      EXPECT_NE(parsed.errors[i + 1].find(part), std::string::npos) << parsed.errors[i + 1];
    }
  }
}

}  // namespace
}  // namespace zorb::cards

namespace zorb::cards {
namespace {

using namespace std::chrono_literals;

// The shipped team table names its logos by path: a standings card and a
// box score ask the configured asset server for them, with the user's
// credentials, whichever server that is.
TEST(DevSportsCardsTest, TeamLogosComeFromTheConfiguredAssetServer) {
  devbackend::DevWebServer assets;
  devbackend::serveCardPictures(assets);
  ASSERT_TRUE(assets.start());
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(1, loop);
  http::UrlSession session;
  image::ImageLoader loader({}, session, pool);
  auto requests = std::make_shared<appui::AuthenticatedAssetRequests>(
      appui::AssetRequestConfiguration{.assetsServer = assets.baseURL()},
      [] { return std::optional(appui::AuthenticatedAssetRequests::Headers{{"Authorization", "Bearer t"}}); },
      [](std::string_view) {});

  const models::ZorbCard standings = sportsSampleCard(standingsSample());
  const models::ZorbCard boxscore = sportsSampleCard(footballBoxscoreSample());
  ui::TestApp app({.loop = &loop});
  app.setRoot(ui::nodes::VStack({SportsCardView(standings, sportsPayload(standings)),
                                 SportsCardView(boxscore, sportsPayload(boxscore))})
                  .environment(sportsTeamDataKey(), &StatsMuseTeamData::shared())
                  .environment(appui::AppEnvironment::imagePipeline(), appui::makeImagePipeline(loader))
                  .environmentObject(requests));
  const auto asked = [&](const std::string& path) {
    for (const auto& r : assets.requests()) {
      if (r.path == path && r.headers.count("authorization")) return true;
    }
    return false;
  };
  // Arsenal leads the table and plays at home in the box score; Manchester
  // City is in both.
  const std::vector<std::string> logos = {"/teams/fc/ars.png", "/teams/fc/mci.png"};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!std::all_of(logos.begin(), logos.end(), asked) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    app.advance(0.01);
  }
  for (const auto& path : logos) EXPECT_TRUE(asked(path)) << path;
  for (const auto& r : assets.requests()) EXPECT_FALSE(r.path.starts_with("//")) << r.path;
}

}  // namespace
}  // namespace zorb::cards
