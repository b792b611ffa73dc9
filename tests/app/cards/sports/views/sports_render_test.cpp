// Draws the sports card screens (every kind, each tab of the player and
// team cards, the schedule collapsed and expanded) to PNG files under the
// build folder's renders/cards, light and dark, at phone and tablet widths,
// and checks the frames the pictures rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/cards/sports/views/sports_screens.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/label.h"

namespace zorb::cards {
namespace {

// The lines the first label in `view` draws at its size.
std::size_t drawnLines(ui::TestApp& app, ui::View* view) {
  const auto* label = dynamic_cast<const ui::Label*>(
      app.find([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v) != nullptr; }, view));
  return label ? label->textLayout().lines.size() : 0;
}

struct Look {
  const char* suffix;
  ui::Size size;
  bool dark;
};

TEST(SportsRenderTest, ScreensRenderWithTheirFramesInEveryLook) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  options.scale = 2;
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  const Look looks[] = {{"phone-light", {390, 844}, false},
                        {"phone-dark", {390, 844}, true},
                        {"tablet-light", {1024, 1366}, false},
                        {"tablet-dark", {1024, 1366}, true}};
  const std::pair<const char*, ui::Node (*)()> screens[] = {{"sports-boxscores", sportsBoxscoresScreen},
                                                            {"sports-player", sportsPlayerScreen},
                                                            {"sports-team", sportsTeamScreen},
                                                            {"sports-lists", sportsListsScreen}};
  for (const auto& look : looks) {
    for (const auto& [name, screen] : screens) {
      SCOPED_TRACE(std::string(name) + "-" + look.suffix);
      ui::TestAppOptions o;
      o.screen = look.size;
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = options.fonts;
      ui::TestApp app(o);
      app.setRoot(screen());
      app.advance(1);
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
      const auto file = dir / (std::string(name) + "-" + look.suffix + ".png");
      options.background = look.dark ? ui::Color::black() : ui::Color::white();
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, options));
      EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
  }
}

}  // namespace
}  // namespace zorb::cards
