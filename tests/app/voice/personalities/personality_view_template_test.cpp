/*
 * Tests for the personality tiles: their marks, widths and one-line titles in light and dark on
 * phone and tablet, which tiles react to taps, and how opaque the icon is drawn. Most of them
 * share one fixed row of sample personalities, laid out in a horizontal scroll view with an
 * identifier on each tile. The opacity test builds single tiles directly from the template
 * instead.
 */
#include "app/voice/personalities/personality_view_template.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;

// A false flag leaves the optional field unset instead of storing false, so the tiles are also
// tested with missing values.
models::VoicePersonality personality(std::string title, std::optional<std::string> icon, bool search, bool mature,
                                     bool kids) {
  models::VoicePersonality p;
  // Copies the title before the next line moves it away; in the other order the id would come from
  // a moved-from string.
  p.id = title;
  p.title = std::move(title);
  p.icon = std::move(icon);
  if (search) p.enableSearch = true;
  if (mature) p.mature = true;
  if (kids) p.kids = true;
  return p;
}

// Built on the first call and shared from then on, so references into it stay valid. "Researcher"
// has both search and kids set to test which mark wins, "Plain" has no icon, and the last title is
// long enough to press against the width limit.
const std::vector<models::VoicePersonality>& row() {
  static const std::vector<models::VoicePersonality> all = {
      personality("Assistant", "sparkles", false, false, false),
      personality("Plain", std::nullopt, false, false, false),
      personality("Researcher", "magnifyingglass", true, false, true),
      personality("Storyteller", "book", false, false, true),
      personality("Unhinged", "flame", false, true, false),
      personality("A very long personality title indeed", "star", false, false, false),
  };
  return all;
}

ui::Node tiles(const std::string& selected, std::function<void(const std::string&)> tapped) {
  std::vector<ui::Node> children;
  for (const auto& p : row()) {
    // Each tile's closure holds its own copy of `tapped` and of the title, because it runs long
    // after this function and its loop variable are gone.
    children.push_back(ZorbSpeechPersonalityView(p, p.title == selected, [tapped, title = p.title] { tapped(title); })
                           .accessibilityIdentifier("tile." + p.title));
  }
  // Six tiles of at least 100 points with five gaps of 8 need 640, more than the 390-point phone
  // offers, hence the scroll view.
  return ScrollView(ui::ScrollAxis::horizontal, HStack({.spacing = 8}, children).padding());
}

TEST(PersonalityTileTest, MarksSelectionAndWidthsRenderInEveryLook) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (bool dark : {false, true}) {
    for (bool tablet : {false, true}) {
      ui::TraitCollection traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      ui::TestApp app({.screen = tablet ? ui::Size{1024, 1366} : ui::Size{390, 844}, .traits = traits,
                       .measurer = options.fonts});
      // With "Researcher" selected, the checks below cover a selected tile as well as unselected
      // ones.
      app.setRoot(tiles("Researcher", [](const std::string&) {}));
      app.advance(1);
      for (const auto& p : row()) {
        const ui::View* tile = app.find(ui::byId("tile." + p.title));
        ASSERT_NE(tile, nullptr) << p.title;
        const double width = app.frameInWindow(*tile).width();
        // The small margin absorbs floating-point rounding in the layout; the limits themselves
        // are 100 and 150 points.
        EXPECT_GE(width, 100 - 1e-6) << p.title;
        EXPECT_LE(width, 150 + 1e-6) << p.title;
        // The marks have the same identifiers in every tile, so each search starts at the tile and
        // not at the window.
        const bool lightning = app.find(ui::byId("tile.lightning"), tile) != nullptr;
        const bool kids = app.find(ui::byId("tile.kids"), tile) != nullptr;
        const bool eighteen = app.find(ui::byId("tile.18plus"), tile) != nullptr;
        EXPECT_EQ(lightning, p.enableSearch.value_or(false)) << p.title;
        // The search mark takes precedence over the kids mark: "Researcher" has both flags and
        // shows the lightning alone, while "Storyteller" shows the kids mark.
        EXPECT_EQ(kids, p.kids.value_or(false) && !p.enableSearch.value_or(false)) << p.title;
        EXPECT_EQ(eighteen, p.mature.value_or(false)) << p.title;
        // One line: the title is no taller than the "Assistant" one.
        const ui::View* title = app.find(ui::byId("tile.title"), tile);
        ASSERT_NE(title, nullptr);
        EXPECT_LT(app.frameInWindow(*title).height(), 30) << p.title;
      }
      const std::string name = std::string("personality_tiles_") + (tablet ? "tablet" : "phone") + (dark ? "_dark" : "_light");
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (name + ".png"), options));
    }
  }
}

TEST(PersonalityTileTest, OnlyUnselectedTilesRunTheirAction) {
  std::vector<std::string> taps;
  ui::TestApp app;
  app.setRoot(tiles("Researcher", [&](const std::string& t) { taps.push_back(t); }));
  app.advance(1);
  // The selected tile is tapped first, while `taps` is still empty, so a call from it cannot be
  // mistaken for one from the other tile.
  app.tap(*app.find(ui::byId("tile.Researcher")));
  EXPECT_TRUE(taps.empty());
  app.tap(*app.find(ui::byId("tile.Assistant")));
  EXPECT_EQ(taps, std::vector<std::string>{"Assistant"});
}

// The opacity the icon is drawn at: its own and its containers' up to the tile.
double drawnAlpha(const ui::View* view) {
  // Opacities multiply along the tree: an icon at 1.0 inside a container at 0.5 is drawn at 0.5.
  double alpha = 1;
  // The walk continues to the top of the tree, so a translucent view above the tile would count
  // too. A null view gives 1.
  for (; view != nullptr; view = view->superview()) alpha *= view->alpha();
  return alpha;
}

TEST(PersonalityTileTest, OverriddenOpacityHoldsWhateverTheSelection) {
  // Both selection states have to end at exactly 1.0, which also means that no container around
  // the icon may dim it.
  for (bool selected : {false, true}) {
    PersonalityTile tile;
    tile.icon = "plus";
    tile.title = "Custom";
    tile.selected = selected;
    tile.overrideForegroundOpacity = 1.0;
    ui::TestApp app;
    app.setRoot(PersonalityViewTemplate(tile));
    app.advance(1);
    const ui::View* icon = app.find(ui::byId("tile.icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_DOUBLE_EQ(drawnAlpha(icon), 1.0);
  }
  PersonalityTile plain;
  plain.icon = "circle";
  plain.title = "Plain";
  ui::TestApp app;
  app.setRoot(PersonalityViewTemplate(plain));
  app.advance(1);
  // Without the override the icon is drawn at half opacity. If it were missing, the helper would
  // return 1 and this check would fail as well.
  EXPECT_DOUBLE_EQ(drawnAlpha(app.find(ui::byId("tile.icon"))), 0.5);
}

}  // namespace
}  // namespace zorb::voice
