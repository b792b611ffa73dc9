// The environment game over loopback HTTP against the development companion
// service: the background-change dialog, a place's picture and music, the
// scene operations, and the outfit game, on a scene that records.
#include "app/companions/characters/environment_game.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/companions/characters/outfit_game.h"
#include "environment_game_fixture.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using testing::EnvironmentGameTest;

// detectActions sends the conversation to the dialog service, and the answer leads to a picture
// request and a music request. Both results end up on the recording scene.
TEST_F(EnvironmentGameTest, TheDialogSeesTheHistoryAndAPlaceBringsPictureAndMusic) {
  auto game = started();
  w.transcript->append({"user", "A"});
  w.transcript->append({"assistant", "B"});
  w.transcript->append({"system", "ignored"});
  w.transcript->append({"user", "Take me to the beach"});
  game->detectActions();
  // Picture and music arrive separately, so the wait needs both before the checks below can read
  // them.
  ASSERT_TRUE(w.waitFor([&] { return pictureShown() && !w.scene->ambientFiles.empty(); }))
      << ::testing::PrintToString(w.printed);
  nlohmann::json dialog = nlohmann::json::parse(service.allBodies().front());
  // The system line is left out and the assistant is written as "you". The history lines end in a
  // space before the newline, and the comparison is exact to that space.
  EXPECT_EQ(dialog["messages"][0]["content"], "History:\nuser: A \nyou: B \nuser: Take me to the beach |Last:Take me to the beach");
  EXPECT_EQ(dialog["messages"][1]["content"], "Analyze the conversation and respond accordingly.");
  EXPECT_EQ(dialog["model"], "zorb-3-mini-vlm-burst");
  EXPECT_FALSE(dialog.contains("tools") && !dialog["tools"].empty());

  // The fade-out came first (the first change sets buff state 3), then the picture.
  EXPECT_EQ(w.scene->calls.front(), "buff 3");
  EXPECT_EQ(game->generationCount(), 1);
  EXPECT_EQ(*game->currentEnvironmentPrompt(), "a sunny beach with soft waves");
  EXPECT_EQ(*game->currentAmbientSoundPrompt(), "waves rolling on the shore and seagulls");
  // The picture prompt carries the configured ending; the character is Mirel's.
  bool sawPicture = false;
  // Bodies with an "input" key are the picture requests and the rest are skipped. sawPicture makes
  // the test fail if none was sent, which the loop alone would let pass.
  for (const std::string& body : service.allBodies()) {
    auto json = nlohmann::json::parse(body);
    if (!json.contains("input")) continue;
    sawPicture = true;
    // The configured ending is added for the request alone; currentEnvironmentPrompt above stays
    // without it.
    EXPECT_EQ(json["input"]["prompt"], "a sunny beach with soft waves, soft light, no people");
    EXPECT_EQ(json["input"]["character"], "mirel");
    EXPECT_EQ(json["input"]["output_mode"], "base64");
  }
  EXPECT_TRUE(sawPicture);
  EXPECT_EQ(w.scene->backgrounds.front().a, 1.0f);
  EXPECT_NE(w.scene->backgrounds.front().first, w.scene->backgrounds.front().second);
  EXPECT_NE(std::find(w.labels.begin(), w.labels.end(), "changedBg"), w.labels.end());
  EXPECT_NE(std::find(w.labels.begin(), w.labels.end(), "playAmbientMusic"), w.labels.end());
  EXPECT_EQ(*game->statusPrompt(),
            "- You are currently in a place that can be described with these words: a sunny beach with soft waves."
            "- Ambient music sound is playing in the background: waves rolling on the shore and seagulls\n.");
  // The music is a real audio file.
  std::ifstream music(w.scene->ambientFiles.front(), std::ios::binary);
  std::string head(4, '\0');
  music.read(head.data(), 4);
  // RIFF is the four-character start of a WAV file.
  EXPECT_EQ(head, "RIFF");
}

TEST_F(EnvironmentGameTest, NoChangeNoPromptAndDefaultPath) {
  auto game = started();
  w.transcript->append({"user", "How are you?"});
  game->detectActions();
  // Nothing reaches the scene when the place doesn't change, so the printed line is the sign that
  // the round is over.
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Time passed since last run"); }));
  w.settle();
  EXPECT_TRUE(w.scene->calls.empty());
  EXPECT_FALSE(game->currentEnvironmentPrompt());
  // With no place set, the sentence goes by the scene's music flag; flipping it below changes the
  // text.
  EXPECT_EQ(*game->statusPrompt(), "- Ambient music sound is playing now in the background.");
  w.scene->music = false;
  EXPECT_EQ(*game->statusPrompt(), "- There is no any background music playing now.");

  auto config = *w.world.model->config;
  // Without configured endpoints the dialog request still reaches the service, now told apart by
  // its query.
  config.avatarEndpoints.reset();
  w.world.model->config = config;
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return service.count() == 2; }));
  EXPECT_EQ(service.web.requests().back().rawQuery, "dialog=bg_change");

  w.world.selected = "domric";  // no bgPrompt
  const std::size_t before = service.count();
  game->detectActions();
  // Checked without waiting: the missing prompt ends the round inside detectActions, before a
  // request is made.
  EXPECT_TRUE(w.printedLine("DynamicBackgroundGame: No system message found for the selected avatar: domric"));
  EXPECT_EQ(service.count(), before);
}

TEST_F(EnvironmentGameTest, SceneOperationsAndStop) {
  auto game = started();
  // Mirel has a configured track: hiding the background restarts it.
  w.scene->music = false;
  game->hideBackground();
  // Checked before settling, so hideBackground has to make these calls itself, in this order.
  EXPECT_EQ(w.scene->calls, (std::vector<std::string>{"background 0", "buff 0", "music mirel_morning.mp3"}));
  w.settle();
  EXPECT_EQ(w.labels.back(), "hideBackground");
  w.scene->calls.clear();
  game->stopMusic();
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"stop music"});
  w.settle();
  EXPECT_EQ(w.labels.back(), "stopMusic");
  w.scene->calls.clear();
  game->showBackground(2);
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"background 2"});

  // The track is retried every second until the audio engine plays it.
  w.scene->musicStarts = false;
  game->stop();
  // Cleared after stop() so the counts below cover the restart alone.
  w.scene->calls.clear();
  game->start();
  w.advance(2500ms);
  EXPECT_EQ(w.scene->only("music").size(), 4u);
  w.scene->musicStarts = true;
  w.advance(3s);
  // One more attempt in three seconds, where continued retrying would have made about three:
  // success ends the retries.
  EXPECT_EQ(w.scene->only("music").size(), 5u);

  // Stopping while a picture is on its way: no picture and no "changedBg".
  game->generateBackground("slow");
  game->stop();
  // The condition is never met, so the full 300 ms pass and a late picture gets the chance to
  // arrive and fail the test.
  w.waitFor([] { return false; }, 300ms);
  EXPECT_FALSE(pictureShown());
  EXPECT_EQ(std::find(w.labels.begin(), w.labels.end(), "changedBg"), w.labels.end());
  EXPECT_EQ(game->generationCount(), 0);
}

TEST_F(EnvironmentGameTest, ASecondPlaceFadesTheMusicAndANewPictureReplacesTheOld) {
  auto game = started();
  w.transcript->append({"user", "to the park"});
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return game->generationCount() == 1; }));
  EXPECT_TRUE(w.scene->only("fade").empty());
  w.transcript->append({"user", "no, to the forest"});
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] {
    return game->generationCount() == 2 && game->currentEnvironmentPrompt() == "a misty forest at dawn";
  })) << ::testing::PrintToString(w.printed);
  EXPECT_EQ(w.scene->only("fade"), (std::vector<std::string>{"fade ambient 0 0.500000", "fade music 0 0.500000"}));

  // A new generation cancels the one before it: only the second is shown.
  w.scene->backgrounds.clear();
  game->generateBackground("first place");
  game->generateBackground("second place");
  ASSERT_TRUE(w.waitFor([&] { return pictureShown(); }));
  // Extra time after a picture is seen, so that one from the cancelled generation would be counted
  // too.
  w.waitFor([] { return false; }, 300ms);
  EXPECT_EQ(w.scene->backgrounds.size(), 1u);
  EXPECT_EQ(*game->currentEnvironmentPrompt(), "second place");
}

// ---- The outfit game ----------------------------------------------------------------------

TEST_F(EnvironmentGameTest, TheOutfitGameReportsLooksAndAsksForTheOutfitsScene) {
  // Without an appearance the game runs but has no prompt and asks for nothing.
  AvatarOutfitGame game(services());
  game.start();
  EXPECT_TRUE(game.isRunning());
  EXPECT_FALSE(game.statusPrompt());
  game.requestStoredScene();
  w.settle();
  EXPECT_TRUE(w.labels.empty());

  auto appearance = w.makeAppearance();
  ASSERT_TRUE(appearance);
  // Started again so that start() runs with the appearance in place.
  game.stop();
  game.start();
  const auto& outfits = appearance->collection().outfits;
  auto outfit = [&](const std::string& id) {
    for (const auto& o : outfits)
      if (o.item.id == id) return o.item;
    throw std::runtime_error(id);
  };
  // An outfit may ask for a picture, for music or for nothing. A background already set on the
  // look wins over the outfit's: sport asks for a running track when own is unset and for nothing
  // when it is the beach.
  struct Case {
    std::string outfit;
    std::optional<AvatarAppearance::Background> own;
    std::vector<std::string> requests;
  } cases[] = {
      {"sport", std::nullopt, {"generateBg a running track at sunrise"}},
      {"sport", AvatarAppearance::Background::asset("beach"), {}},
      {"dress", std::nullopt, {"generateMusic soft jazz piano"}},
      {"casual", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // active is changed without publish, so no outfitChanged label mixes with the requests being
    // compared.
    appearance->composition().active.outfit = outfit(c.outfit);
    appearance->composition().active.background = c.own;
    appearance->composition().active.hairStyle.reset();
    appearance->composition().active.hairColor.reset();
    w.labels.clear();
    game.requestStoredScene();
    w.settle();
    EXPECT_EQ(w.labels, c.requests) << c.outfit;
  }
  appearance->composition().active.outfit = outfit("casual");
  appearance->composition().active.hairStyle = appearance->collection().hairStyles.front().item;
  // Hair colour is still unset from the loop above, so the outfit and the hair style are what give
  // lines.
  EXPECT_EQ(*game.statusPrompt(), "\n\n- You are wearing jeans and a blue jumper\n- Your hair is long\n");

  w.labels.clear();
  // Each publish carries a different outfit from the one before it, casual being active at the
  // start. All three reports must come through although they are settled together.
  for (const char* id : {"dress", "sport", "casual"}) {
    appearance->composition().active.outfit = outfit(id);
    appearance->composition().publish(appearance->composition().active);
  }
  w.settle();
  EXPECT_EQ(w.labels, (std::vector<std::string>{"outfitChanged", "outfitChanged", "outfitChanged"}));
  game.stop();
  appearance->composition().active.outfit = outfit("dress");
  appearance->composition().publish(appearance->composition().active);
  w.settle();
  // Still the three from above: after stop() a published change is no longer reported.
  EXPECT_EQ(w.labels.size(), 3u);
}

}  // namespace
}  // namespace zorb::companions
