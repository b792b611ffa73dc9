// The environment game's test bed: a games' world whose background-change
// dialog, picture and music generators are the development companion
// service on loopback HTTP, and the saved pictures it reads back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/companions/characters/environment_game.h"
#include "game_fixture.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/companion_media_routes.h"

namespace zorb::companions::testing {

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

}  // namespace zorb::companions::testing
