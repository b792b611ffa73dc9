// Draws the sports card screens (every kind, each tab of the player and
// team cards, the schedule collapsed and expanded) to PNG files under the
// build folder's renders/cards, light and dark, at phone and tablet widths,
// and checks the frames the pictures rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/cards/kinds/sports/views/sports_screens.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/cards/card_screen_pictures.h"
#include "platform/ui/views/label.h"

namespace zorb::cards {
namespace {

// The lines the first label in `view` draws at its size.
std::size_t drawnLines(ui::TestApp& app, ui::View* view) {
  const auto* label = dynamic_cast<const ui::Label*>(
      app.find([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v) != nullptr; }, view));
  return label ? label->textLayout().lines.size() : 0;
}

TEST(SportsRenderTest, ScreensRenderWithTheirFramesInEveryLook) {
  const auto check = [](ui::TestApp& app, std::string_view name, const CardScreenLook& look) {
    // Colour strips run 6 high across their card.
    for (auto* strip : app.findAll(ui::byId("sports.strip"))) {
      EXPECT_NEAR(app.frameInWindow(*strip).height(), 6, 0.01);
      EXPECT_GT(app.frameInWindow(*strip).width(), look.size.width - 2 * 16 - 1);
    }
    // Compact rows keep their result column 96 wide, logos 20 square.
    for (auto* column : app.findAll(ui::byId("compact.resultColumn"))) {
      EXPECT_GE(app.frameInWindow(*column).width(), 96 + 14 - 0.5);
    }
    for (auto* logo : app.findAll(ui::byId("compact.teamA.logo"))) {
      EXPECT_NEAR(app.frameInWindow(*logo).width(), 20, 0.01);
    }
    // Full rows: a two-word name takes two lines, logos 42 square.
    for (auto* logo : app.findAll(ui::byId("score.teamA.logo"))) {
      EXPECT_NEAR(app.frameInWindow(*logo).width(), 42, 0.01);
    }
    if (std::string(name) == "sports-lists") {
      // The collapsed schedule shows three games, the expanded one five.
      EXPECT_EQ(app.findAll(ui::byId("compact.row")).size(), 3u + 5u);
      EXPECT_TRUE(app.find(ui::byText("Show less")));
    }
    if (std::string(name) == "sports-boxscores") {
      EXPECT_EQ(drawnLines(app, app.findAll(ui::byId("score.teamB.name"))[0]), 2u);  // Manchester City
      EXPECT_EQ(drawnLines(app, app.findAll(ui::byId("score.teamA.name"))[0]), 1u);  // Arsenal
    }
  };
  drawCardScreensInEveryLook({{"sports-boxscores", sportsBoxscoresScreen},
                              {"sports-player", sportsPlayerScreen},
                              {"sports-team", sportsTeamScreen},
                              {"sports-lists", sportsListsScreen}},
                             check);
}

}  // namespace
}  // namespace zorb::cards
