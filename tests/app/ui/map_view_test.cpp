// The map stand-in: linear placement of pins within the region (none for a
// coordinate that is not finite), grid lines, the caption, the camera
// bound both ways (a drag pans it only when panning is allowed, a new
// region from outside moves the pins), pins panned away cut at the map's
// edge, and opening a place in the maps app.
#include "app/ui/map_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(MapViewTest, PlacementGridAndCaption) {
  const MapRegion region{{11, 22.5}, 2.02, 5.02};
  struct Case {
    MapCoordinate at;
    std::optional<ui::Point> point;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{11, 22.5}, ui::Point{200, 100}},
      {{12.01, 19.99}, ui::Point{0, 0}},
      {{9.99, 25.01}, ui::Point{400, 200}},
      {{inf, 20}, std::nullopt},
      {{10, std::nan("")}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto p = mapPoint(c.at, region, {400, 200});
    ASSERT_EQ(p.has_value(), c.point.has_value()) << c.at.latitude << "," << c.at.longitude;
    if (p) {
      EXPECT_NEAR(p->x, c.point->x, 1e-6);
      EXPECT_NEAR(p->y, c.point->y, 1e-6);
    }
  }
  EXPECT_FALSE(mapPoint({0, 0}, {{0, 0}, 0, 1}, {400, 200})) << "an empty span places nothing";
  EXPECT_EQ(mapGridLines(19.99, 5.02), (std::vector<double>{20, 22, 24}));
  EXPECT_EQ(mapGridLines(-0.01, 0.02).size(), 5u);
  EXPECT_TRUE(mapGridLines(0, 0).empty());
  EXPECT_EQ(mapCaption(region), "11.0000, 22.5000 \u00b7 2.0200\u00b0 \u00d7 5.0200\u00b0");
}

TEST(MapViewTest, TheCameraIsBoundBothWays) {
  struct Shared {
    ui::State<MapRegion> camera;
    ui::State<bool> panning;
  };
  auto shared = std::make_shared<Shared>();
  ui::TestApp app;
  app.setRoot(Component([shared](ui::BuildContext& ctx) {
    shared->camera = ctx.state<MapRegion>({{48.85, 2.35}, 0.02, 0.02});
    shared->panning = ctx.state<bool>(true);
    return MapView(shared->camera.binding(),
                   {{.id = "p1", .title = "Cafe", .coordinate = {48.85, 2.35},
                     .content = Circle().fill(ui::Color::system(ui::SystemColor::systemRed)).accessibilityIdentifier("pin")},
                    {.id = "p2", .title = "Nowhere", .coordinate = {std::nan(""), 0},
                     .content = Circle().accessibilityIdentifier("pin")}},
                   {.pan = shared->panning.get()})
        .frame(400, 400);
  }));
  app.advance(0.1);
  const auto pins = app.findAll(ui::byId("pin"));
  ASSERT_EQ(pins.size(), 1u) << "no pin for a coordinate that is not finite";
  const ui::Rect pin = app.frameInWindow(*pins[0]);
  EXPECT_NE(app.find(ui::byText("48.8500, 2.3500 \u00b7 0.0200\u00b0 \u00d7 0.0200\u00b0")), nullptr) << app.dump();

  // Dragging half the map to the left moves the region half a span east,
  // and the pin with it.
  app.drag(ui::Point{pin.origin.x + 100, pin.origin.y + 100}, ui::Point{-200, 0});
  app.advance(0.1);
  EXPECT_NEAR(shared->camera.get().center.longitude, 2.36, 1e-6);
  EXPECT_NEAR(shared->camera.get().center.latitude, 48.85, 1e-9);
  EXPECT_NEAR(app.frameInWindow(*app.findAll(ui::byId("pin"))[0]).origin.x, pin.origin.x - 200, 0.5);

  // A region from outside moves the pin back.
  shared->camera.set({{48.85, 2.35}, 0.02, 0.02});
  app.advance(0.1);
  EXPECT_NEAR(app.frameInWindow(*app.findAll(ui::byId("pin"))[0]).origin.x, pin.origin.x, 0.5);

  shared->panning.set(false);
  app.advance(0.1);
  app.drag(ui::Point{pin.origin.x + 100, pin.origin.y + 100}, ui::Point{-200, 0});
  app.advance(0.1);
  EXPECT_EQ(shared->camera.get(), (MapRegion{{48.85, 2.35}, 0.02, 0.02})) << "panning is off";
}

// A pin panned below the map is not drawn over what lies under the map.
TEST(MapViewTest, APinPannedPastTheMapsEdgeIsCutAtIt) {
  ui::TestApp app;
  // The pin's coordinate lies one and a half spans south of the centre:
  // 200 points below the map's 200-point height.
  app.setRoot(VStack({.spacing = 0},
                     {MapView(ui::Binding<MapRegion>::constant({{48.85, 2.35}, 0.02, 0.02}),
                              {{.id = "p1", .title = "Cafe", .coordinate = {48.82, 2.35},
                                .content = Circle().fill(ui::Color(1, 0, 0)).accessibilityIdentifier("pin")}})
                          .frame(390, 200),
                      Spacer()}));
  app.layout();
  const ui::Rect pin = app.frameInWindow(*app.find(ui::byId("pin")));
  ASSERT_GT(pin.minY(), 200) << "the pin lies below the map";
  ui::CairoContext ctx(390, 844, 1);
  ctx.fillRect({0, 0, 390, 844}, ui::Color::white());
  ui::ViewRenderer::draw(app.window(), ctx);
  const ui::PixelBuffer pixels = ctx.pixels();
  const auto centre = pixels.at(static_cast<int>(pin.midX()), static_cast<int>(pin.midY()));
  EXPECT_GT(centre[1], 200) << "white where the pin would be, not red";
}

TEST(MapViewTest, OpeningAPlaceRecordsItsNameAndCoordinate) {
  ui::TestApp app;
  openInMaps(&app.window(), "Cafe & Bar=1", {48.85, 2.35});
  openInMaps(&app.window(), "Nowhere", {std::nan(""), 0});
  EXPECT_EQ(app.window().system().openedURLs,
            (std::vector<std::string>{"maps://?q=Cafe%20%26%20Bar%3D1&ll=48.850000,2.350000"}));
}

}  // namespace
}  // namespace zorb::appui
