// The action games' test bed: a games' world on virtual time over the
// development configuration, games started in it, their function calls run
// to the end, and the tool lookups the tests share.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/companions/characters/action_games.h"
#include "game_fixture.h"

namespace zorb::companions::testing {

inline std::vector<std::string> toolNames(const std::vector<ZorbTool>& tools) {
  std::vector<std::string> names;
  for (const auto& t : tools) names.push_back(t.function.name);
  return names;
}

inline const ZorbTool& toolNamed(const std::vector<ZorbTool>& tools, const std::string& name) {
  for (const auto& t : tools)
    if (t.function.name == name) return t;
  throw std::runtime_error("no tool " + name);
}

class ActionGamesTest : public ::testing::Test {
 protected:
  using Args = std::map<std::string, std::string>;

  template <class G>
  std::shared_ptr<G> make(const std::string& selected) {
    w.world.selected = selected;
    auto game = std::make_shared<G>(w.services());
    game->start();
    w.settle();
    return game;
  }
  void call(AvatarActionGame& game, const std::string& name, Args args = {}) {
    auto handle = runtime::spawn(w.world.engine.loop, game.handleFunctionCall(name, std::move(args)));
    w.settle();
  }

  testing::GameWorld w;
};

}  // namespace zorb::companions::testing
