// The images card laid out in a test window: one tile at the picture's
// proportions, a strip of fixed tiles for none or several, tiles wider with
// a larger text size, a square tile for a height of 0, and taps that open
// only web links. Each layout is also drawn under renders/cards.
#include "app/cards/images_card_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cards/zorb_card_view.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;

// Only the link is required, since it is what the tap test varies. The default 640 by 480 gives
// the 4:3 proportions that the single tile's expected height is worked out from.
ImageItem item(std::string link, std::int64_t width = 640, std::int64_t height = 480) {
  return {"https://images.example/t.png", "Example", "A picture", std::move(link), "https://images.example/o.png", width,
          height};
}

// numItemsToRender stays 1 whatever the number of items, so the tests with two and three tiles
// also show that the tile count follows the images list.
models::ZorbCard cardOf(std::vector<ImageItem> items) {
  ImagesCard images;
  images.id = "images-1";
  images.cardType = "images_card";
  images.numItemsToRender = 1;
  images.images = std::move(items);
  models::ZorbCard card{.id = "images-1", .cardType = "images_card", .createdAt = {}, .variant = "images_card",
                        .payload = models::makeCardPayload(images)};
  return card;
}

ui::TraitCollection traits(ui::ContentSizeCategory size = ui::ContentSizeCategory::large, bool dark = false) {
  ui::TraitCollection t = ui::TraitCollection::phone();
  t.preferredContentSizeCategory = size;
  t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  return t;
}

// Returns window coordinates, so an origin of 16 is the distance from the window's left edge. The
// list is empty when the card has no tiles.
std::vector<ui::Rect> tileFrames(ui::TestApp& app) {
  std::vector<ui::Rect> frames;
  for (ui::View* v : app.findAll(ui::byId("images.tile"))) frames.push_back(app.frameInWindow(*v));
  return frames;
}

TEST(ImagesCardViewTest, TilesTakeTheirFormsSizes) {
  struct Case {
    const char* name;
    std::vector<ImageItem> items;
    ui::ContentSizeCategory size;
    std::vector<ui::Size> tiles;
    bool strip;
  };
  // The strip's basic tile width of 120, scaled as body text would be at this size. Taking it from
  // the font metrics keeps the expectation in step with the text scale.
  const double wide = ui::FontMetrics(ui::TextStyle::body).scaledValue(120, ui::ContentSizeCategory::extraExtraExtraLarge);
  // The single tile is 390 - 32 = 358 wide and 358 * 480 / 640 = 268.5 high. A height of 0 gives
  // no usable proportion, so the tile falls back to 358 by 358. In a strip the picture's own size
  // plays no part: the 100 by 900 picture still gets a 120 by 160 tile.
  const std::vector<Case> cases = {
      {"one picture spans the width less 32", {item("https://a.example")}, ui::ContentSizeCategory::large,
       {{358, 358 * 480.0 / 640}}, false},
      {"a height of 0 lays the tile out square", {item("https://a.example", 640, 0)}, ui::ContentSizeCategory::large,
       {{358, 358}}, false},
      {"several pictures make a strip", {item("https://a.example"), item("https://b.example", 100, 900)},
       ui::ContentSizeCategory::large, {{120, 160}, {120, 160}}, true},
      {"a larger text size widens strip tiles only",
       {item("https://a.example"), item("https://b.example")}, ui::ContentSizeCategory::extraExtraExtraLarge,
       {{wide, 160}, {wide, 160}}, true},
      {"no pictures still keep the strip's height", {}, ui::ContentSizeCategory::large, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app({.traits = traits(c.size)});
    // The spacer takes up the height left over, so the card is measured at its own height and not
    // stretched to the window.
    app.setRoot(VStack({.spacing = 0}, {ZorbCardView(cardOf(c.items)), Spacer()}));
    app.advance(0.1);
    const auto frames = tileFrames(app);
    // Must stop the test on a mismatch, because the loop below indexes c.tiles by the number of
    // frames found.
    ASSERT_EQ(frames.size(), c.tiles.size()) << app.dump();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_NEAR(frames[i].size.width, c.tiles[i].width, 0.5);
      EXPECT_NEAR(frames[i].size.height, c.tiles[i].height, 0.5);
      if (!c.strip) {
        // Half of the 32 points taken off the width, so the single tile has equal margins on both
        // sides.
        EXPECT_NEAR(frames[i].origin.x, 16, 0.5);
      }
    }
    ui::View* strip = app.find(ui::byId("images.strip"));
    EXPECT_EQ(strip != nullptr, c.strip);
    if (strip) {
      // The tile height of 160 plus 32 more. The card without pictures is held to the same 192, so
      // its height does not come from the tiles.
      EXPECT_NEAR(app.frameInWindow(*strip).size.height, 192, 0.5);
    }
  }
}

TEST(ImagesCardViewTest, TapsOpenOnlyWebLinks) {
  ui::TestApp app({.traits = traits()});
  app.setRoot(VStack({.spacing = 0}, {ZorbCardView(cardOf({item("https://www.example.com/lighthouse"),
                                                           item("javascript:alert(1)"), item("not a link")})),
                                     Spacer()}));
  app.advance(0.1);
  const auto tiles = app.findAll(ui::byId("images.tile"));
  ASSERT_EQ(tiles.size(), 3u);
  // Every tile is tapped before anything is checked, so the list below shows both that the web
  // link opened once and that the other two taps added nothing.
  for (ui::View* tile : tiles) app.tap(*tile);
  EXPECT_EQ(app.window().system().openedURLs, (std::vector<std::string>{"https://www.example.com/lighthouse"}));
}

TEST(ImagesCardViewTest, DrawsItsFormsLightAndDark) {
  // Static, so the font object outlives each app and render that borrows its raw pointer. The same
  // object measures the text for layout and supplies the fonts for drawing.
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  // Succeeds without change when the directory is already there, so repeated runs write over the
  // earlier pictures.
  std::filesystem::create_directories(dir);
  const std::pair<const char*, std::vector<ImageItem>> forms[] = {
      {"images-one", {item("https://a.example")}},
      {"images-strip", {item("https://a.example"), item("https://b.example"), item("https://c.example")}},
  };
  // Two forms, two widths and two looks make eight pictures. Both widths use the phone traits, so
  // only the available width differs between them.
  for (const auto& [name, items] : forms) {
    for (double width : {390.0, 1024.0}) {
      for (bool dark : {false, true}) {
        ui::TestApp app({.screen = {width, 600}, .traits = traits(ui::ContentSizeCategory::large, dark), .measurer = fonts->get()});
        app.setRoot(VStack({.spacing = 0}, {ZorbCardView(cardOf(items)), Spacer()})
                        .background(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
        app.advance(0.1);
        ui::RenderOptions options;
        options.scale = 2;
        options.fonts = fonts->get();
        // The cast drops the decimals that to_string would print for a double, giving names such
        // as images-strip-1024-dark.png.
        const std::string file =
            std::string(name) + "-" + std::to_string(static_cast<int>(width)) + (dark ? "-dark" : "-light") + ".png";
        // The check is that the picture could be written. Its contents are not compared with
        // anything.
        ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, options).ok()) << file;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::cards
