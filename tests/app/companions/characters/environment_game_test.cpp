// The environment game and its generators over loopback HTTP against the
// development companion service: the background-change dialog, pictures
// (order, names, failures) and ambient music, on a scene that records.
#include "app/companions/characters/environment_game.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/companions/characters/outfit_game.h"
#include "game_fixture.h"
#include "platform/ui/core/image_codec.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/companion_media_routes.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class EnvironmentGameTest : public ::testing::Test {
 protected:
  EnvironmentGameTest() {
    service.serve("/http/avatars/fast/chat/completions", &devbackend::answerBackgroundChange);
    service.serve("/http/avatars/background-image", &devbackend::answerBackgroundImages);
    service.serve("/http/avatars/background-music", &devbackend::answerBackgroundMusic);
    EXPECT_TRUE(service.start());
    w.world.selected = "mirel";
    // The configured generators name port 80; here they are the loopback service's.
    auto config = *w.world.model->config;
    config.avatarEndpoints->bgImages = service.web.baseURL() + "/http/avatars/background-image";
    config.avatarEndpoints->bgMusic = service.web.baseURL() + "/http/avatars/background-music";
    for (auto& p : *config.prompts)
      if (p.avatarId == "mirel") p.bgPrompt = "History:<<combinedChatHistory>>|Last:<<lastUserMessage>>";
    w.world.model->config = config;
  }
  GameServices services() {
    GameServices s = w.services();
    s.dialogue.baseURL = service.web.baseURL();
    s.dialogue.credentials = [this] { return credentials; };
    s.companionOrigin = service.web.baseURL();
    return s;
  }
  std::unique_ptr<EnvironmentGame> started() {
    auto game = std::make_unique<EnvironmentGame>(services());
    game->start();
    w.settle();
    w.scene->calls.clear();
    return game;
  }
  bool pictureShown() { return !w.scene->backgrounds.empty(); }
  bool failed() { return w.printedLine("Generation failed") || w.printedLine("Request was cancelled"); }
  fs::path pictures() const { return w.world.root / "support-files" / EnvironmentGame::kPictureFolder; }
  std::vector<fs::path> saved() const {
    std::vector<fs::path> out;
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(pictures(), e)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Whether the picture is grey (the development service draws the first grey on request).
  static bool grey(const fs::path& file) { return !*EnvironmentGame::imageHasColor(file); }

  testing::GameWorld w;
  testing::RecordingCompanionService service;
  std::optional<session::Credentials> credentials = service.credentials();
};

TEST_F(EnvironmentGameTest, TheDialogSeesTheHistoryAndAPlaceBringsPictureAndMusic) {
  auto game = started();
  w.transcript->append({"user", "A"});
  w.transcript->append({"assistant", "B"});
  w.transcript->append({"system", "ignored"});
  w.transcript->append({"user", "Take me to the beach"});
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return pictureShown() && !w.scene->ambientFiles.empty(); }))
      << ::testing::PrintToString(w.printed);
  nlohmann::json dialog = nlohmann::json::parse(service.allBodies().front());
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
  for (const std::string& body : service.allBodies()) {
    auto json = nlohmann::json::parse(body);
    if (!json.contains("input")) continue;
    sawPicture = true;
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
  EXPECT_EQ(head, "RIFF");
}

TEST_F(EnvironmentGameTest, NoChangeNoPromptAndDefaultPath) {
  auto game = started();
  w.transcript->append({"user", "How are you?"});
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Time passed since last run"); }));
  w.settle();
  EXPECT_TRUE(w.scene->calls.empty());
  EXPECT_FALSE(game->currentEnvironmentPrompt());
  EXPECT_EQ(*game->statusPrompt(), "- Ambient music sound is playing now in the background.");
  w.scene->music = false;
  EXPECT_EQ(*game->statusPrompt(), "- There is no any background music playing now.");

  auto config = *w.world.model->config;
  config.avatarEndpoints.reset();
  w.world.model->config = config;
  game->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return service.count() == 2; }));
  EXPECT_EQ(service.web.requests().back().rawQuery, "dialog=bg_change");

  w.world.selected = "domric";  // no bgPrompt
  const std::size_t before = service.count();
  game->detectActions();
  EXPECT_TRUE(w.printedLine("DynamicBackgroundGame: No system message found for the selected avatar: domric"));
  EXPECT_EQ(service.count(), before);
}

TEST_F(EnvironmentGameTest, PicturesAreOrderedColourFirstAndOnlyTwoShown) {
  auto game = started();
  struct Case {
    std::string prompt;
    std::optional<bool> sortColoured;
    std::size_t saved;
    bool firstShownGrey;
    float a;
  } cases[] = {
      {"one [count:1]", std::nullopt, 1, false, 0.85f},
      {"grey first [grey]", std::nullopt, 2, false, 1.0f},
      {"grey kept [grey]", false, 2, true, 1.0f},
      {"three [grey] [count:3]", std::nullopt, 3, false, 1.0f},
  };
  for (const Case& c : cases) {
    auto config = *w.world.model->config;
    for (auto& p : *config.prompts)
      if (p.avatarId == "mirel") p.sortColoredImages = c.sortColoured;
    w.world.model->config = config;
    w.scene->backgrounds.clear();
    game->generateBackground(c.prompt);
    ASSERT_TRUE(w.waitFor([&] { return pictureShown(); })) << c.prompt;
    const auto& shown = w.scene->backgrounds.front();
    EXPECT_EQ(shown.a, c.a) << c.prompt;
    if (c.saved == 1) {
      EXPECT_EQ(shown.first, shown.second);
    }
    EXPECT_EQ(grey(shown.first), c.firstShownGrey) << c.prompt;
    // Only this generation's files remain; the earlier place's are gone.
    EXPECT_EQ(saved().size(), c.saved) << c.prompt;
    for (const fs::path& file : saved()) EXPECT_EQ(file.parent_path(), pictures());
  }
}

TEST_F(EnvironmentGameTest, PictureNamesAreDigestsInsideTheFolder) {
  const fs::path folder = w.world.root / "names";
  fs::create_directories(folder);
  const fs::path first = EnvironmentGame::pictureFile(folder, "../../escape", 0);
  EXPECT_EQ(first.parent_path(), folder);
  EXPECT_EQ(first.filename().string().find('/'), std::string::npos);
  EXPECT_EQ(first.filename().string().find(".."), std::string::npos);
  std::ofstream(first) << "taken";
  const fs::path second = EnvironmentGame::pictureFile(folder, "../../escape", 0);
  EXPECT_EQ(second.stem().string(), first.stem().string() + "_1");
  std::ofstream(second) << "taken";
  EXPECT_EQ(EnvironmentGame::pictureFile(folder, "../../escape", 0).stem().string(), first.stem().string() + "_2");

  auto game = started();
  game->generateBackground("[fault:promptid]");
  ASSERT_TRUE(w.waitFor([&] { return pictureShown(); }));
  EXPECT_EQ(saved().size(), 2u);
  EXPECT_FALSE(fs::exists(w.world.root / "escaped"));
}

TEST_F(EnvironmentGameTest, ExaminedSizesAndTheColourCheck) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{1024, 512, 256, 128}, {1000, 4, 256, 1}, {200, 100, 200, 100}, {256, 256, 256, 256}};
  for (const Case& c : cases) EXPECT_EQ(EnvironmentGame::examinedSize(c.w, c.h), std::pair(c.ew, c.eh));

  const fs::path file = w.world.root / "pixels.png";
  ui::PixelBuffer pixels(300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {90, 90, 90, 255});
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_FALSE(*EnvironmentGame::imageHasColor(file));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {200, 10, 10, 0});  // colour, but invisible
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_FALSE(*EnvironmentGame::imageHasColor(file));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {200, 10, 10, 255});
  ASSERT_TRUE(ui::writePngFile(pixels, file));
  EXPECT_TRUE(*EnvironmentGame::imageHasColor(file));
  EXPECT_FALSE(EnvironmentGame::imageHasColor(file, 100));  // larger than allowed: refused before decoding
  std::ofstream(file) << "not a picture";
  EXPECT_EQ(EnvironmentGame::imageHasColor(file).error().code(), 2);
}

TEST_F(EnvironmentGameTest, PictureFailuresShowNothing) {
  auto game = started();
  struct Case {
    std::string prompt;
    std::string line;
    std::size_t filesLeft;
  } cases[] = {
      {"[fault:badbase64]", "Invalid base64 string at index 1", 1},
      {"[fault:nopictures]", "Didn't get any image base64 strings", 0},
      {"[fault:500]", "Generation failed", 0},
      {"[fault:notjson]", "Generation failed", 0},
      {"[fault:204]", "Generation failed", 0},
  };
  for (const Case& c : cases) {
    std::error_code e;
    fs::remove_all(pictures(), e);
    w.printed.clear();
    game->generateBackground(c.prompt);
    ASSERT_TRUE(w.waitFor([&] { return failed(); })) << c.prompt;
    EXPECT_TRUE(w.printedLine(c.line)) << c.prompt;
    EXPECT_EQ(saved().size(), c.filesLeft) << c.prompt;
    EXPECT_FALSE(pictureShown()) << c.prompt;
  }
  // Pictures that are no pictures, or far too large, are still shown in reply order.
  game->generateBackground("[fault:huge]");
  ASSERT_TRUE(w.waitFor([&] { return pictureShown(); }));
  EXPECT_EQ(fs::file_size(w.scene->backgrounds.front().first), 33u);

  // Without credentials the picture request is never sent.
  credentials.reset();
  const std::size_t before = service.count();
  w.printed.clear();
  game->generateBackground("anything");
  ASSERT_TRUE(w.waitFor([&] { return failed(); }));
  EXPECT_EQ(service.count(), before);
  EXPECT_NE(std::find(w.logged.begin(), w.logged.end(), "No credentials"), w.logged.end());
}

TEST_F(EnvironmentGameTest, MusicFailuresAndCancellationPlayNothing) {
  auto game = started();
  game->startMusicGeneration("[fault:500]");
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Music generation failed "); }));
  EXPECT_TRUE(w.printedLine("URLError"));
  // No credentials: sent without a cookie, which the service refuses.
  credentials.reset();
  w.printed.clear();
  game->startMusicGeneration("rain");
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("Music generation failed "); }));
  EXPECT_EQ(service.lastCookie(), "");
  credentials = service.credentials();
  // Cancelled before the reply was handled.
  game->startMusicGeneration("wind");
  game->stop();
  w.waitFor([] { return false; }, 300ms);
  EXPECT_TRUE(w.scene->ambientFiles.empty());
  EXPECT_FALSE(game->currentAmbientSoundPrompt());
}

TEST_F(EnvironmentGameTest, SceneOperationsAndStop) {
  auto game = started();
  // Mirel has a configured track: hiding the background restarts it.
  w.scene->music = false;
  game->hideBackground();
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
  w.scene->calls.clear();
  game->start();
  w.advance(2500ms);
  EXPECT_EQ(w.scene->only("music").size(), 4u);
  w.scene->musicStarts = true;
  w.advance(3s);
  EXPECT_EQ(w.scene->only("music").size(), 5u);

  // Stopping while a picture is on its way: no picture and no "changedBg".
  game->generateBackground("slow");
  game->stop();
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
  w.waitFor([] { return false; }, 300ms);
  EXPECT_EQ(w.scene->backgrounds.size(), 1u);
  EXPECT_EQ(*game->currentEnvironmentPrompt(), "second place");
}

// ---- The outfit game ----------------------------------------------------------------------

TEST_F(EnvironmentGameTest, TheOutfitGameReportsLooksAndAsksForTheOutfitsScene) {
  AvatarOutfitGame game(services());
  game.start();
  EXPECT_TRUE(game.isRunning());
  EXPECT_FALSE(game.statusPrompt());
  game.requestStoredScene();
  w.settle();
  EXPECT_TRUE(w.labels.empty());

  auto appearance = w.makeAppearance();
  ASSERT_TRUE(appearance);
  game.stop();
  game.start();
  const auto& outfits = appearance->collection().outfits;
  auto outfit = [&](const std::string& id) {
    for (const auto& o : outfits)
      if (o.item.id == id) return o.item;
    throw std::runtime_error(id);
  };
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
  EXPECT_EQ(*game.statusPrompt(), "\n\n- You are wearing jeans and a blue jumper\n- Your hair is long\n");

  w.labels.clear();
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
  EXPECT_EQ(w.labels.size(), 3u);
}

}  // namespace
}  // namespace zorb::companions
