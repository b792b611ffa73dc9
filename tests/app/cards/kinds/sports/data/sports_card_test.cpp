// Sports card payloads: each kind decodes from the answer card's object by
// its "variant"; the value rules (string, integer, boolean, URL, list, free
// JSON map; required against optional) fail the whole card with the key
// path of the first fault; encoding drops absent fields and unknown keys and
// decodes back to the same values; scheduled games compare by identity.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "app/cards/kinds/sports/data/sports_card.h"
#include "app/cards/kinds/sports/data/sports_sample_cards.h"
#include "app/cards/wire_forms.h"
#include "app/cards/zorb_card_decoder.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::cards {
namespace {

using foundation::CodingErrorKind;
using foundation::Json;

// The fixture pieces are JSON text to be glued together: kShared and kColors end with a comma, so
// something must follow them. The id, cardType and created_at belong to the answer card around the
// sports payload.
constexpr const char* kShared = R"("id":"s1","cardType":"sports_card","created_at":"2025-01-02T03:04:05.000000",)"
                                R"("sport":"nba","prompt":{"original":"q"},"answer":{"text":"a","markdown":"**a**"},)";
constexpr const char* kColors = R"("images":[],"colors":{"primary":"#1D428A","secondary":"FFC72C"},)";
// Used for both teams of the box score, so a fault set on one side shows by its path which side
// was reported. The record is empty and teamStats is absent, and both are accepted.
constexpr const char* kSide = R"({"name":"Lakers","abbreviation":"LAL","record":"","score":102,"logo":"https://l/lal.png",)"
                              R"("url":"https://l","playerStats":[]})";
// The home side has a site-relative logo and no score, the away side a full address and a score of
// 3, so the accepted forms of both fields are covered by one game.
constexpr const char* kGame = R"({"date":"2025-01-02","homeTeam":{"name":"A","logo":"/a.png","url":"https://a"},)"
                              R"("awayTeam":{"name":"B","logo":"https://b.png","url":"https://b","score":3}})";

// The variant names the kind, and the visuals argument must hold that kind's own key, without a
// comma at either end. A mismatch of the two is itself a case in the table below.
std::string fixture(const std::string& variant, const std::string& visuals) {
  return std::string("{") + kShared + R"("variant":")" + variant + R"(","visuals":{)" + kColors + visuals + "}}";
}

// The event has no scores while the scoring play has both, since the scores are optional in one
// and required in the other. The table addresses both lists by index 0, so neither may be empty.
std::string boxscore() {
  return fixture("SportsBoxscoreCard", std::string(R"("boxscore":{"date":"2025-01-02","homeTeam":)") + kSide +
                                           R"(,"awayTeam":)" + kSide +
                                           R"(,"events":[{"type":"goal","team":"Lakers","minute":"3"}],)"
                                           R"("scoring":[{"team":"LAL","description":"d","homeTeamScore":1,"awayTeamScore":0}]})");
}
// The weight is given in kilograms alone, which lets a later test check that no pounds are worked
// out from it.
std::string player() {
  return fixture("SportsPlayerCard", R"("player":{"bio":{"usedName":"P","active":true,"weightKgs":90,)"
                                     R"("image":{"url":"https://p.png","alt":"P"}},"stats":[{"scope":"S","table":"x"}],)"
                                     R"("games":[],"splits":[]})");
}
// Standings here are one object, while the standings card holds a list of them. The scores list is
// empty but present, because it is required.
std::string team() {
  return fixture("SportsTeamCard", R"("team":{"bio":{"name":"Lakers","abbreviation":"LAL","logo":"https://l.png"},)"
                                   R"("standings":{"scope":"West","table":""},"scores":[],)"
                                   R"("schedule":{"scope":"Next","table":"t"},"stats":[]})");
}
std::string schedule() {
  return fixture("SportsScheduleCard", std::string(R"("schedule":{"scheduled":[)") + kGame + R"(],"completed":[]})");
}
std::string standings() {
  return fixture("SportsStandingsCard", R"("standings":[{"scope":"East","teams":[],"table":"|Team|\n|-|\n|A|"}])");
}
std::string stats() { return fixture("SportsStatsCard", R"("table":"|A|\n|-|\n|1|")"); }

Json parse(const std::string& text) { return Json::parse(text); }

// This decodes the payload type directly, without the answer card decoder, so errors carry the
// path from the root of the object.
Result<SportsCard> decode(const Json& json) { return foundation::JsonDecoder().decodeJson<SportsCard>(json); }

// One change to a working fixture and its expected outcome. The pointer uses JSON Pointer form and
// the path the decoder's own: /visuals/boxscore/events/0/team is reported as
// visuals.boxscore.events[0].team.
struct Mutation {
  const char* name;
  std::string (*base)();
  const char* pointer;
  const char* value;  // JSON text; null removes the key
  // Empty when the changed card must still decode; the path is then unused.
  std::optional<CodingErrorKind> kind;
  const char* path;
};

TEST(SportsCardTest, ValueRulesFailTheWholeCardAtTheFirstFaultyKey) {
  using K = CodingErrorKind;
  // The kinds of error follow one scheme. An absent required key is kKeyNotFound and a null one
  // kValueNotFound. A value of the wrong JSON type is kTypeMismatch, as with the score "102" in
  // quotes. A value of the right type that cannot be used is kDataCorrupted: 2.5 and 1e30 are
  // numbers but not integers in range, and "" is a string but no URL. For optional fields, absent
  // and null both pass.
  const Mutation cases[] = {
      // required against optional
      {"interpretation absent", stats, "/prompt/interpretation", nullptr, {}, ""},
      {"interpretation null", stats, "/prompt/interpretation", "null", {}, ""},
      {"interpretation a number", stats, "/prompt/interpretation", "3", K::kTypeMismatch, "prompt.interpretation"},
      {"secondary colour missing", stats, "/visuals/colors/secondary", nullptr, K::kKeyNotFound, "visuals.colors.secondary"},
      {"colour not hexadecimal", stats, "/visuals/colors/primary", "\"navy\"", {}, ""},
      {"answer null", stats, "/answer", "null", K::kValueNotFound, "answer"},
      {"stats table absent", stats, "/visuals/table", nullptr, {}, ""},
      {"stats table empty", stats, "/visuals/table", "\"\"", {}, ""},
      // integers
      {"score a string of digits", boxscore, "/visuals/boxscore/homeTeam/score", "\"102\"", K::kTypeMismatch,
       "visuals.boxscore.homeTeam.score"},
      {"score fractional", boxscore, "/visuals/boxscore/homeTeam/score", "2.5", K::kDataCorrupted,
       "visuals.boxscore.homeTeam.score"},
      {"score a boolean", boxscore, "/visuals/boxscore/awayTeam/score", "true", K::kTypeMismatch,
       "visuals.boxscore.awayTeam.score"},
      {"score out of range", boxscore, "/visuals/boxscore/awayTeam/score", "1e30", K::kDataCorrupted,
       "visuals.boxscore.awayTeam.score"},
      {"weight a string", player, "/visuals/player/bio/weightKgs", "\"90\"", K::kTypeMismatch,
       "visuals.player.bio.weightKgs"},
      {"jersey a number", player, "/visuals/player/bio/jerseyNumber", "23", K::kTypeMismatch,
       "visuals.player.bio.jerseyNumber"},
      {"event score null", boxscore, "/visuals/boxscore/events/0/homeTeamScore", "null", {}, ""},
      {"scoring play without home score", boxscore, "/visuals/boxscore/scoring/0/homeTeamScore", nullptr,
       K::kKeyNotFound, "visuals.boxscore.scoring[0].homeTeamScore"},
      {"event without team", boxscore, "/visuals/boxscore/events/0/team", nullptr, K::kKeyNotFound,
       "visuals.boxscore.events[0].team"},
      // booleans
      {"active the string true", player, "/visuals/player/bio/active", "\"true\"", K::kTypeMismatch,
       "visuals.player.bio.active"},
      {"active null", player, "/visuals/player/bio/active", "null", {}, ""},
      // URLs
      {"logo empty", boxscore, "/visuals/boxscore/homeTeam/logo", "\"\"", K::kDataCorrupted,
       "visuals.boxscore.homeTeam.logo"},
      {"logo an object", team, "/visuals/team/bio/logo", "{}", K::kTypeMismatch, "visuals.team.bio.logo"},
      {"logo not a URL", team, "/visuals/team/bio/logo", "\"ht tp://x y\"", K::kDataCorrupted, "visuals.team.bio.logo"},
      {"logo missing", team, "/visuals/team/bio/logo", nullptr, K::kKeyNotFound, "visuals.team.bio.logo"},
      {"image list with an empty address", stats, "/visuals/images", "[\"https://x\",\"\"]", K::kDataCorrupted,
       "visuals.images[1]"},
      {"picture with an empty address", player, "/visuals/player/bio/image/url", "\"\"", K::kDataCorrupted,
       "visuals.player.bio.image.url"},
      {"picture null", player, "/visuals/player/bio/image", "null", {}, ""},
      {"team without url", schedule, "/visuals/schedule/scheduled/0/homeTeam/url", nullptr, K::kKeyNotFound,
       "visuals.schedule.scheduled[0].homeTeam.url"},
      {"game url empty", schedule, "/visuals/schedule/scheduled/0/url", "\"\"", K::kDataCorrupted,
       "visuals.schedule.scheduled[0].url"},
      // lists
      {"completed missing", schedule, "/visuals/schedule/completed", nullptr, K::kKeyNotFound,
       "visuals.schedule.completed"},
      {"scores null", team, "/visuals/team/scores", "null", K::kValueNotFound, "visuals.team.scores"},
      {"games missing", player, "/visuals/player/games", nullptr, K::kKeyNotFound, "visuals.player.games"},
      {"bio missing", player, "/visuals/player/bio", nullptr, K::kKeyNotFound, "visuals.player.bio"},
      {"player stats missing", boxscore, "/visuals/boxscore/awayTeam/playerStats", nullptr, K::kKeyNotFound,
       "visuals.boxscore.awayTeam.playerStats"},
      {"standings teams missing", standings, "/visuals/standings/0/teams", nullptr, K::kKeyNotFound,
       "visuals.standings[0].teams"},
      {"one bad game", schedule, "/visuals/schedule/scheduled/0/homeTeam/score", "\"3\"", K::kTypeMismatch,
       "visuals.schedule.scheduled[0].homeTeam.score"},
      {"events an object", boxscore, "/visuals/boxscore/events", "{}", K::kTypeMismatch, "visuals.boxscore.events"},
      // free JSON map
      {"team totals of every kind", boxscore, "/visuals/boxscore/homeTeam/teamStats",
       R"({"a":1,"b":"x","c":2.5,"d":true,"e":[1],"f":{"g":null},"h":null})", {}, ""},
      {"team totals a list", boxscore, "/visuals/boxscore/homeTeam/teamStats", "[1]", K::kTypeMismatch,
       "visuals.boxscore.homeTeam.teamStats"},
      // the kind
      {"variant lower case", team, "/variant", "\"sportsteamcard\"", K::kDataCorrupted, "variant"},
      {"variant cut short", team, "/variant", "\"SportsTeam\"", K::kDataCorrupted, "variant"},
      {"variant empty", team, "/variant", "\"\"", K::kDataCorrupted, "variant"},
      {"variant missing", team, "/variant", nullptr, K::kKeyNotFound, "variant"},
      {"variant null", team, "/variant", "null", K::kValueNotFound, "variant"},
      {"variant a number", team, "/variant", "4", K::kTypeMismatch, "variant"},
      {"variant of another kind's visuals", player, "/variant", "\"SportsTeamCard\"", K::kKeyNotFound,
       "visuals.team"},
      // extra keys
      {"unknown keys", boxscore, "/visuals/boxscore/homeTeam/extra", "{\"x\":1}", {}, ""},
  };
  for (const Mutation& c : cases) {
    SCOPED_TRACE(c.name);
    Json json = parse(c.base());
    const Json::json_pointer pointer(c.pointer);
    if (c.value) {
      // Indexing by pointer also creates a key that the fixture lacks, which is how
      // interpretation, jerseyNumber and teamStats get in.
      json[pointer] = parse(c.value);
    } else {
      // Removal goes through the parent, so the parent must be an object and the last part of the
      // pointer its key. Removing a key that is not there, as with interpretation, changes
      // nothing.
      json[pointer.parent_pointer()].erase(pointer.back());
    }
    Result<SportsCard> card = decode(json);
    if (!c.kind) {
      EXPECT_TRUE(card.ok()) << card.error().describe();
      continue;
    }
    // A card that decodes against expectation ends the whole test here, because reading the error
    // below needs a failed result.
    ASSERT_FALSE(card.ok());
    EXPECT_EQ(foundation::codingErrorKind(card.error()), c.kind) << card.error().describe();
    // The space before and the colon after the path make the match exact: visuals.team would
    // otherwise also be found in visuals.team.bio.logo.
    EXPECT_NE(card.error().message().find(std::string(" at ") + c.path + ":"), std::string::npos)
        << card.error().describe();
  }
}

TEST(SportsCardTest, EachVariantDecodesItsOwnRecordFromTheSameObject) {
  const std::pair<std::string (*)(), SportsCardType> cases[] = {
      {stats, SportsCardType::stats},       {team, SportsCardType::team},         {player, SportsCardType::player},
      {schedule, SportsCardType::schedule}, {boxscore, SportsCardType::boxscore}, {standings, SportsCardType::standings},
  };
  for (const auto& [base, kind] : cases) {
    Result<SportsCard> card = decode(parse(base()));
    ASSERT_TRUE(card.ok()) << card.error().describe();
    EXPECT_EQ(card->kind(), kind);
  }
  // The card is kept in a variable because bio below is a reference into it.
  const SportsCard p = *decode(parse(player()));
  const PlayerBio& bio = p.as<SportsPlayerCard>()->visuals.player.bio;
  EXPECT_EQ(bio.weightKgs, 90);
  EXPECT_FALSE(bio.weightLbs);  // nothing is derived from the metric value
  EXPECT_FALSE(bio.heightFeetInches);
  EXPECT_EQ(p.as<SportsPlayerCard>()->answer.markdown, "**a**");
  EXPECT_EQ(sportsCardTypeFromText("SportsTeamCard"), SportsCardType::team);
  EXPECT_EQ(sportsCardTypeFromText("SportsTeam"), std::nullopt);
}

TEST(SportsCardTest, EncodingLeavesAbsentFieldsAndUnknownKeysOutAndDecodesToTheSameValues) {
  for (auto base : {stats, team, player, schedule, boxscore, standings}) {
    Json input = parse(base());
    input["visuals"]["unknown"] = 1;
    Result<SportsCard> first = decode(input);
    ASSERT_TRUE(first.ok());
    Result<Json> encoded = foundation::JsonEncoder().encodeToJson(*first);
    ASSERT_TRUE(encoded.ok());
    // The id belongs to the answer card and not to the payload, so the payload drops it along with
    // the unknown key. An absent optional field is left out and not written as null.
    EXPECT_FALSE(encoded->contains("id"));
    EXPECT_FALSE(encoded->at("visuals").contains("unknown"));
    EXPECT_FALSE(encoded->at("prompt").contains("interpretation"));
    // The encoded form still holds its variant; without it this second decode would fail.
    Result<SportsCard> second = decode(*encoded);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->kind(), first->kind());
    EXPECT_EQ(*foundation::JsonEncoder().encodeToJson(*second), *encoded);
  }
  // Free-form team totals keep each JSON kind.
  Json json = parse(boxscore());
  // Within this map a null is a value: "h" and the nested "g" have to come back as null, unlike an
  // absent optional field, which is not written.
  const Json totals = parse(R"({"a":1,"b":"x","c":2.5,"d":true,"e":[1],"f":{"g":null},"h":null})");
  json["visuals"]["boxscore"]["homeTeam"]["teamStats"] = totals;
  Result<Json> encoded = foundation::JsonEncoder().encodeToJson(*decode(json));
  EXPECT_EQ(encoded->at("visuals").at("boxscore").at("homeTeam").at("teamStats"), totals);
  EXPECT_FALSE(encoded->at("visuals").at("boxscore").at("awayTeam").contains("teamStats"));
  // A present, empty events list stays present.
  json["visuals"]["boxscore"]["events"] = Json::array();
  encoded = foundation::JsonEncoder().encodeToJson(*decode(json));
  EXPECT_EQ(encoded->at("visuals").at("boxscore").at("events"), Json::array());
}

// Every kind's sample card encodes to the stored form the app has always
// written, and that form reads back to itself.
TEST(SportsCardTest, SampleCardsKeepTheirWireFormThroughDecodeAndEncode) {
  CardPayloadCoders coders = CardPayloadCoders::builtIn();
  // The sports coder must be added before the decoder takes the coders, as they are moved into it
  // on the next line.
  addSportsCardCoder(coders);
  const ZorbCardDecoder decoder(std::move(coders));
  const models::Date now = models::Date::fromUnixSeconds(kSportsSampleNow);
  const std::vector<std::string> samples = sportsSampleCards();
  const std::vector<std::string> expected = readWireForms("sports_cards.txt");
  // Samples and stored lines are matched by position, so a new sample needs its line at the same
  // place in sports_cards.txt. The loop indexes both by one counter, so unequal lengths stop the
  // test.
  ASSERT_EQ(expected.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Result<models::ZorbCard> card = decoder.fromJSONString(samples[i], now);
    ASSERT_TRUE(card.ok()) << card.error().describe();
    Result<std::string> text = decoder.encode(*card);
    ASSERT_TRUE(text.ok()) << text.error().describe();
    // An exact text match, so a change in key order or number format fails here, even where the
    // values stay the same.
    EXPECT_EQ(*text, expected[i]) << "sample " << i;
    Result<models::ZorbCard> again = decoder.fromJSONString(expected[i], now);
    ASSERT_TRUE(again.ok()) << again.error().describe();
    EXPECT_EQ(*decoder.encode(*again), expected[i]) << "sample " << i;
  }
}

TEST(SportsCardTest, ScheduledGamesAreEqualByDateTimeStatusAndTeamNames) {
  auto game = [](std::optional<std::string> time, std::optional<std::string> status, std::string network) {
    ScheduleItem g;
    g.date = "2025-01-02";
    g.homeTeam = {"A", "https://a", 1, "https://a"};
    g.awayTeam = {"B", "https://b", std::nullopt, "https://b"};
    g.time = std::move(time);
    g.status = std::move(status);
    g.network = std::move(network);
    return g;
  };
  EXPECT_EQ(game("7:00", "PM", "ESPN"), game("7:00", "PM", "TNT"));
  // Equal games must have equal hashes or the set below could keep both, so the hash has to leave
  // the network out as equality does.
  EXPECT_EQ(std::hash<ScheduleItem>{}(game("7:00", "PM", "ESPN")), std::hash<ScheduleItem>{}(game("7:00", "PM", "")));
  EXPECT_FALSE(game("7:00", "PM", "") == game("8:00", "PM", ""));
  EXPECT_EQ(game("7:00", "PM", ""), game("7:00PM", std::nullopt, ""));  // parts run together
  // Date, home name and away name are joined without separators, and an absent time or status adds
  // nothing.
  EXPECT_EQ(game(std::nullopt, std::nullopt, "").id(), "2025-01-02AB");
  std::unordered_set<ScheduleItem> set{game("7:00", "PM", "x"), game("7:00", "PM", "y")};
  EXPECT_EQ(set.size(), 1u);
}

TEST(SportsCardTest, AnswerCardsCarryTheSportsPayloadAndABadOneFailsWithItsPath) {
  CardPayloadCoders coders = CardPayloadCoders::builtIn();
  addSportsCardCoder(coders);
  // The decoder gets a log function that discards its messages, so the faulty card below does not
  // write to the test output.
  ZorbCardDecoder decoder(coders, [](std::string_view, foundation::LogLevel) {});
  Result<models::ZorbCard> card = decoder.fromJSONString(team(), models::Date::fromUnixSeconds(0));
  ASSERT_TRUE(card.ok()) << card.error().describe();
  const SportsCard* sports = card->payloadAs<SportsCard>();
  ASSERT_NE(sports, nullptr);
  EXPECT_EQ(sports->as<SportsTeamCard>()->visuals.team.bio.abbreviation, "LAL");
  Result<std::string> text = decoder.encode(*card);
  ASSERT_TRUE(text.ok());
  Json written = parse(*text);
  // Here the id is written again, since the answer card adds its own keys to the object that holds
  // the payload's.
  EXPECT_EQ(written["id"], "s1");
  EXPECT_EQ(written["variant"], "SportsTeamCard");
  EXPECT_TRUE(decoder.fromJSONString(*text, models::Date::fromUnixSeconds(0)).ok());

  Json bad = parse(team());
  bad["visuals"]["team"]["bio"]["logo"] = "";
  // The card is turned back into text because this decoder reads strings. The check is for the
  // path alone, which has to survive the passage through the answer card decoder.
  Result<models::ZorbCard> failed = decoder.fromJSONString(bad.dump(), models::Date::fromUnixSeconds(0));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message().find("visuals.team.bio.logo"), std::string::npos) << failed.error().describe();
}

}  // namespace
}  // namespace zorb::cards
