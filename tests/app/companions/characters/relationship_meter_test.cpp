// The relationship meter drawn headless: its frame and parts at several
// scores, when it shows and hides, and pictures under the build folder
// (light and dark, phone and tablet) for people to look at.
#include "app/companions/characters/relationship_meter.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;

// A screen showing the meter at the trailing edge, as the companion screen
// does, with its score changed from the test.
class MeterScreen {
 public:
  explicit MeterScreen(ui::TestAppOptions options = {}) : app(options) {
    app.setRoot(Component([this](ui::BuildContext& ctx) {
      auto score = ctx.state<std::int64_t>(0);
      setScore = [score](std::int64_t value) { score.set(value); };
      return ZStack(ui::Alignment::trailing(),
                    {ColorNode(ui::Color{0.15, 0.2, 0.3}).ignoresSafeArea(),
                     RelationshipMeter(score.get()).padding(ui::Edge::trailing, 5).padding(ui::Edge::bottom, 100)});
    }));
    app.layout();
  }
  void change(std::int64_t score) {
    setScore(score);
    app.advance(0.35);
  }
  ui::View& part(const char* id) {
    ui::View* v = app.find(ui::byId(id));
    EXPECT_NE(v, nullptr) << id;
    return *v;
  }
  ui::TestApp app;
  std::function<void(std::int64_t)> setScore;
};

TEST(RelationshipMeterTest, TheMeterShowsOnAChangeAndHidesAfterTheLastOne) {
  MeterScreen screen;
  ui::View& meter = screen.part("relationshipMeter");
  EXPECT_FALSE(screen.app.isVisible(meter));  // nothing changed yet

  screen.change(40);  // shown
  EXPECT_TRUE(screen.app.isVisible(meter));
  EXPECT_NE(screen.app.find(ui::byText("+40")), nullptr);
  screen.app.advance(0.8);
  const ui::Rect frame = screen.app.frameInWindow(meter);
  EXPECT_NEAR(frame.size.width, kRelationshipMeterWidth, 0.01);
  EXPECT_NEAR(frame.size.height, kRelationshipMeterHeight, 0.01);
  EXPECT_NEAR(frame.maxX(), 390 - 5, 0.01);

  screen.change(30);  // 1.15 s after the first: the meter stays and shows the newest change
  EXPECT_NE(screen.app.find(ui::byText("-10")), nullptr);
  screen.app.advance(1.0);
  EXPECT_TRUE(screen.app.isVisible(meter));
  screen.app.advance(1.0);
  EXPECT_FALSE(screen.app.isVisible(meter));
}

TEST(RelationshipMeterTest, TheMarkerFollowsTheScoreUpToTheThreshold) {
  MeterScreen screen;
  screen.change(1);
  screen.app.advance(0.6);
  const double top = screen.app.frameInWindow(screen.part("relationshipMeter")).minY();
  static const struct {
    std::int64_t score;
    double markerTop;  // relative to the meter
  } cases[] = {{50, 125 - 14}, {99, 2.5 - 14}, {150, 0 - 14 - 5}, {-20, 250 - 14}};
  for (const auto& c : cases) {
    screen.change(c.score);
    screen.app.advance(0.6);
    const ui::Rect marker = screen.app.frameInWindow(screen.part("relationshipMeter.marker"));
    EXPECT_NEAR(marker.midY() - top, c.markerTop + 7, 1.0) << c.score;
  }
}

TEST(RelationshipMeterTest, PicturesInLightAndDarkOnPhoneAndTablet) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const std::filesystem::path dir = ZORB_RENDER_DIR;
  std::filesystem::create_directories(dir);
  for (bool dark : {false, true}) {
    for (bool tablet : {false, true}) {
      ui::TestAppOptions look;
      look.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (tablet) look.screen = {1024, 1366};
      look.traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      for (std::int64_t score : {40, 150, 25000}) {
        MeterScreen screen(look);
        screen.change(score);
        screen.app.advance(0.6);
        const ui::Rect frame = screen.app.frameInWindow(screen.part("relationshipMeter"));
        EXPECT_NEAR(frame.maxX(), look.screen.width - 5, 0.01);
        const std::string name = "relationship_meter_" + std::to_string(score) + (dark ? "_dark" : "_light") +
                                 (tablet ? "_tablet" : "_phone") + ".png";
        auto written = ui::ViewRenderer::writePng(screen.app.window(), dir / name, options);
        ASSERT_TRUE(written.ok()) << written.error().describe();
      }
    }
  }
}

}  // namespace
}  // namespace zorb::companions
