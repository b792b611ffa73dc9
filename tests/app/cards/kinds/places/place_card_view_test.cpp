// The places card: the starting camera by the pinned places (none, one,
// two, across the antimeridian), pins and strip sharing one selection (a
// pin tap scrolls the strip and focuses the camera; a swipe to a place
// without coordinates shrinks every pin and leaves the camera), id-less
// places counting as one place, rows opening the maps app, and pictures in
// both looks at phone and tablet widths.
#include "app/cards/kinds/places/place_card_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/map_view.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_coding.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;

// An empty id makes one of the id-less places; an empty position makes a place that gets a row but
// no pin. The pair is latitude first, then longitude.
Place placeAt(std::optional<std::string> id, std::string name, std::optional<std::pair<double, double>> at) {
  Place p;
  p.id = std::move(id);
  p.displayName.text = std::move(name);
  if (at) p.coordinates = PlaceCoordinates{at->first, at->second};
  return p;
}

// The map shows its camera as a text, so the tests read the camera by searching the screen for the
// caption that the expected centre and spans would give.
std::string caption(double lat, double lon, double latSpan, double lonSpan) {
  return appui::mapCaption({{lat, lon}, latSpan, lonSpan});
}

struct Card {
  ui::TestApp app{{.screen = {390, 700}}};
  explicit Card(std::vector<Place> places, PlaceCardViewOptions options = {}) {
    // The clock is fixed here, over whatever the caller passed, so opening hours in the rows do
    // not depend on the day the test runs.
    options.row.now = models::Date::fromUnixSeconds(1714579200);
    app.setRoot(VStack({PlaceCardView({}, PlaceCard{std::move(places)}, options), Spacer()}));
    app.advance(0.5);
  }
  bool showsCaption(const std::string& text) { return app.find(ui::byText(text)) != nullptr; }
  // A shrunken pin has a different id from a full-size one, so counting ids shows the sizes, and
  // pins() has to add both counts.
  std::size_t smallPins() { return app.findAll(ui::byId("place.pin.small")).size(); }
  std::size_t pins() { return app.findAll(ui::byId("place.pin")).size() + smallPins(); }
  // The cast relies on the strip being the first view of this type in the card, and on the card
  // showing one.
  ui::ScrollView& strip() { return *static_cast<ui::ScrollView*>(app.find(ui::byType("ScrollView"))); }
};

TEST(PlaceCardViewTest, StartingCameraFitsThePins) {
  struct Case {
    const char* name;
    std::vector<Place> places;
    std::string caption;
    std::size_t pins;
  };
  // The camera centres on the middle of the smallest and largest coordinates, and each span is
  // their difference plus 0.02. Two places at (10, 20) and (12, 25) give centre (11, 22.5) and
  // spans 2.02 and 5.02. Longitudes 179 and -179 are treated as plain numbers: the middle is 0 and
  // the span 358 + 0.02.
  const Case cases[] = {
      {"no places", {}, caption(0, 0, 0.02, 0.02), 0},
      {"no coordinates", {placeAt("a", "A", {}), placeAt("b", "B", {})}, caption(0, 0, 0.02, 0.02), 0},
      {"one place", {placeAt("a", "A", {{48.85, 2.35}})}, caption(48.85, 2.35, 0.02, 0.02), 1},
      {"two places", {placeAt("a", "A", {{10, 20}}), placeAt("b", "B", {{12, 25}})}, caption(11, 22.5, 2.02, 5.02), 2},
      {"across the antimeridian, unwrapped",
       {placeAt("a", "A", {{0, 179}}), placeAt("b", "B", {{0, -179}})}, caption(0, 0, 0.02, 358.02), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card(c.places);
    EXPECT_TRUE(card.showsCaption(c.caption)) << card.app.dump();
    EXPECT_EQ(card.pins(), c.pins);
    EXPECT_EQ(card.smallPins(), 0u) << "no selection: every pin at full size";
    EXPECT_EQ(card.app.findAll(ui::byId("place.row")).size(), c.places.size());
  }
}

TEST(PlaceCardViewTest, PinsAndStripShareTheSelection) {
  Card card({placeAt("a", "Cafe", {{48.85, 2.35}}), placeAt("b", "Bakery", {{48.86, 2.34}}),
             placeAt("c", "Museum", {}), placeAt("d", "Park", {{48.84, 2.37}})});
  std::vector<ui::View*> pins = card.app.findAll(ui::byId("place.pin"));
  // Three pins for four places: the Museum has no coordinates. It comes after the Bakery, so pin 1
  // and row 1 are the same place.
  ASSERT_EQ(pins.size(), 3u);
  // The second pin: the strip scrolls to the Bakery row, the camera focuses it.
  ASSERT_TRUE(card.app.tap(*pins[1]));
  card.app.advance(5);
  EXPECT_TRUE(card.showsCaption(caption(48.86, 2.34, 0.006, 0.006))) << card.app.dump();
  EXPECT_EQ(card.smallPins(), 2u);
  const double rowWidth = 390 - 64;
  // Row i rests at i * 340 - 32: a row is 326 wide with a gap of 14, and 32 is the margin that
  // centres it in 390. For the Bakery that is 308.
  EXPECT_NEAR(card.strip().contentOffset().x, 1 * (rowWidth + 14) - 32, 0.5);

  // A swipe to the Museum, which has no pin: every pin shrinks, the camera stays.
  card.app.drag(card.strip(), {-150, 0}, 0.1);
  card.app.advance(5);
  EXPECT_NEAR(card.strip().contentOffset().x, 2 * (rowWidth + 14) - 32, 0.5);
  EXPECT_EQ(card.smallPins(), 3u);
  EXPECT_TRUE(card.showsCaption(caption(48.86, 2.34, 0.006, 0.006)));

  // Tapping a row opens its place; the Museum's row opens nothing.
  std::vector<ui::View*> rows = card.app.findAll(ui::byId("place.row"));
  ASSERT_EQ(rows.size(), 4u);
  // The Museum's row is tapped while the strip rests on it, so an empty list of URLs comes from
  // the place and not from a tap that missed.
  ASSERT_TRUE(card.app.tap(*rows[2]));
  card.app.advance(1);
  EXPECT_TRUE(card.app.window().system().openedURLs.empty());
  card.app.drag(card.strip(), {150, 0}, 0.1);
  card.app.advance(5);
  rows = card.app.findAll(ui::byId("place.row"));
  ASSERT_TRUE(card.app.tap(*rows[1]));
  card.app.advance(1);
  EXPECT_EQ(card.app.window().system().openedURLs,
            (std::vector<std::string>{"maps://?q=Bakery&ll=48.860000,2.340000"}));
}

// The selection is followed by id, and two empty optionals compare equal, so index 2 stands for
// both id-less places and a lookup finds the one at index 0 first. The one small pin is "Other".
TEST(PlaceCardViewTest, PlacesWithoutIdsAreOnePlace) {
  Card card({placeAt(std::nullopt, "First", {{1, 1}}), placeAt("x", "Other", {{2, 2}}), placeAt(std::nullopt, "Second", {{3, 3}})},
            {.initialSelection = 2});
  // Selecting the second id-less place gives both id-less pins the selected
  // look and sends the camera to the first of them.
  EXPECT_EQ(card.smallPins(), 1u);
  EXPECT_TRUE(card.showsCaption(caption(1, 1, 0.006, 0.006))) << card.app.dump();
}

TEST(PlaceCardViewTest, DrawsLightAndDark) {
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  Place cafe = placeAt("a", "Cafe Zorb", {{48.85, 2.35}});
  cafe.formattedAddress = "3 Rue de la Paix";
  cafe.rating = 4.5;
  cafe.userRatingsTotal = 87;
  cafe.priceLevel = "PRICE_LEVEL_MODERATE";
  cafe.openingHours = PlaceOpeningHours{.openNow = true, .nextCloseTime = models::Date::fromUnixSeconds(1714579200 + 9 * 3600)};
  const std::vector<Place> places{cafe, placeAt("b", "Bakery", {{48.86, 2.34}}), placeAt("c", "Museum", {})};
  for (double width : {390.0, 1024.0}) {
    for (bool dark : {false, true}) {
      for (std::optional<std::size_t> selection : {std::optional<std::size_t>(), std::optional<std::size_t>(1)}) {
        ui::TraitCollection t = width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
        t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
        ui::TestApp app({.screen = {width, 480}, .traits = t, .measurer = fonts->get()});
        PlaceCardViewOptions options{.row = {.now = models::Date::fromUnixSeconds(1714579200),
                                             .locale = {"en_US", "America/New_York"}},
                                     .initialSelection = selection};
        app.setRoot(VStack({PlaceCardView({}, PlaceCard{places}, options), Spacer()})
                        .background(ui::Color::system(ui::SystemColor::systemBackground)));
        app.advance(1);
        ui::View* map = app.find(ui::byId("place.map"));
        ASSERT_NE(map, nullptr);
        EXPECT_NEAR(app.frameInWindow(*map).height(), 400, 0.5);
        std::vector<ui::View*> rows = app.findAll(ui::byId("place.row"));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_NEAR(app.frameInWindow(*rows[0]).width(), width - 64, 0.5) << "rows are the width less 64 points";
        EXPECT_LE(app.frameInWindow(*rows[0]).maxY(), app.frameInWindow(*map).maxY() - 14 + 0.5)
            << "the strip floats 14 points above the map's bottom";
        ui::RenderOptions render;
        render.scale = 2;
        render.fonts = fonts->get();
        // Selection, width and look all enter the name, so the eight combinations write eight
        // files and none overwrites another. The pictures are written, not compared.
        const std::string file = std::string("places-card") + (selection ? "-selected" : "") + "-" +
                                 std::to_string(static_cast<int>(width)) + (dark ? "-dark" : "-light") + ".png";
        ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, render).ok()) << file;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::cards
