// The speed selector: the stop a stored speed selects, drags stepping from
// stop to stop with one haptic per change and one report at the end, a
// width change keeping the stop, the screen-reader slider, and the stops
// and thumb drawn on the track.
#include "app/voice/screen/speech_speed_selector_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

TEST(SpeechSpeedSelectorTest, PureRules) {
  const auto speeds = SpeechSpeedSelectorOptions::defaultSpeeds();
  static const struct {
    double stored;
    std::size_t index;
  } initial[] = {{1.0, 5}, {0.5, 0}, {2.0, 15}, {1.25, 7}, {9.0, 7}, {-1, 7}};
  for (const auto& c : initial) EXPECT_EQ(initialSpeedIndex(speeds, c.stored), c.index) << c.stored;
  EXPECT_EQ(initialSpeedIndex({}, 1.0), std::nullopt);
  EXPECT_EQ(initialSpeedIndex({1.0, 1.5}, 3.0), 1U);

  static const struct {
    double t;
    std::size_t stop;
  } stops[] = {{0, 0}, {4.9, 0}, {5, 1}, {14.9, 1}, {-100, 0}, {1000, 15}};
  for (const auto& c : stops) EXPECT_EQ(speedStopAt(c.t, 10, 16), c.stop) << c.t;
  EXPECT_EQ(speedStopAt(50, 0, 16), 0U);

  EXPECT_EQ(speedBadgeText(1.0), "1.0x");
  EXPECT_EQ(speedBadgeText(0.5), "0.5x");
  EXPECT_EQ(speedBadgeText(1.2), "1.2x");
  EXPECT_EQ(speedBadgeText(2.0), "2.0x");
}

struct SelectorHost {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::vector<double> reports;
  int prepared = 0, impacts = 0;
  ui::TestApp app;

  SelectorHost(double stored, ui::Size screen = {390, 844}, bool screenReader = false)
      : app({.screen = screen, .loop = &loop}) {
    SpeechSpeedSelectorOptions o;
    o.onSpeedChanged = [this](double v) { reports.push_back(v); };
    o.prepareHaptic = [this] { ++prepared; };
    o.lightImpact = [this] { ++impacts; };
    app.setRoot(VStack({SpeechSpeedSelectorView(stored, o).environment(screenReaderRunning(), screenReader), Spacer()}));
    app.advance(0.1);
  }
  ui::Rect track() { return app.frameInWindow(*app.find(ui::byId("speed.track"))); }
  ui::Rect thumb() { return app.frameInWindow(*app.find(ui::byId("speed.thumb"))); }
  const ui::View* badgeLabel() {
    for (const char* t : {"0.5x", "1.0x", "1.1x", "1.2x", "1.3x", "1.5x", "2.0x"}) {
      if (const ui::View* v = app.find(ui::byText(t))) return v;
    }
    return nullptr;
  }
  double segment() { return track().width() / 16; }
  // Drags from the thumb by `dx` points.
  void drag(double dx) {
    // From the thumb, inside the track (the last stop is on its edge).
    const ui::Rect t = thumb();
    const double x = std::min(t.midX(), track().maxX() - 1);
    app.drag(ui::Point{x, t.midY()}, ui::Point{dx - (x - t.midX()), 0}, 0.3);
    app.advance(0.1);
  }
};

TEST(SpeechSpeedSelectorTest, TheStoredSpeedPicksTheStopAndTheThumbSitsOnIt) {
  static const struct {
    double stored;
    int index;
    const char* badge;
  } cases[] = {{1.0, 5, "1.0x"}, {1.25, 7, "1.2x"}, {0.5, 0, "0.5x"}, {2.0, 15, "2.0x"}};
  for (const auto& c : cases) {
    SelectorHost host(c.stored);
    const ui::Rect track = host.track();
    // Stops run from one segment in to the trailing edge: 12 points of padding each side.
    EXPECT_NEAR(track.minX(), 12, 0.5);
    EXPECT_NEAR(track.width(), 390 - 24, 0.5);
    EXPECT_NEAR(track.height(), 45, 0.5);
    EXPECT_NEAR(host.thumb().midX(), track.minX() + (c.index + 1) * host.segment(), 0.5) << c.stored;
    EXPECT_NEAR(host.thumb().width(), 6, 0.5);
    EXPECT_NEAR(host.thumb().height(), 51, 0.5);
    ASSERT_NE(host.badgeLabel(), nullptr);
    EXPECT_EQ(ui::shownText(*host.badgeLabel()), c.badge);
    // The badge is centred over the stop.
    EXPECT_NEAR(host.app.frameInWindow(*host.badgeLabel()).midX(), host.thumb().midX(), 0.5);
    EXPECT_TRUE(host.reports.empty());
  }
}

TEST(SpeechSpeedSelectorTest, DragsStepByStopsWithOneHapticPerChangeAndReportAtTheEnd) {
  SelectorHost host(1.0, {1024, 1366});  // segments wide enough for a short drag
  const double s = host.segment();
  host.drag(2.2 * s);  // two stops on
  ASSERT_EQ(host.reports, std::vector<double>{1.2});
  EXPECT_EQ(host.impacts, 2);
  EXPECT_GT(host.prepared, 2);
  EXPECT_EQ(ui::shownText(*host.badgeLabel()), "1.2x");

  // Less than half a segment: the same stop is reported again, no haptic.
  host.drag(0.3 * s);
  EXPECT_EQ(host.reports, (std::vector<double>{1.2, 1.2}));
  EXPECT_EQ(host.impacts, 2);

  // Far past the end: 2.0.
  host.drag(40 * s);
  EXPECT_EQ(host.reports.back(), 2.0);
  host.drag(5 - host.thumb().midX());  // to the window's leading edge
  EXPECT_EQ(host.reports.back(), 0.5);

  // A tap changes and reports nothing.
  const std::size_t count = host.reports.size();
  host.app.tap(*host.app.find(ui::byId("speed.thumb")));
  host.app.advance(0.1);
  EXPECT_EQ(host.reports.size(), count);
}

TEST(SpeechSpeedSelectorTest, TheScreenReaderGetsASliderThatReportsItsValue) {
  SelectorHost host(1.5, {390, 844}, true);
  EXPECT_EQ(host.app.find(ui::byId("speed.track")), nullptr);
  ASSERT_TRUE(shows(host.app, ui::byText("Voice Speed")));
  ASSERT_NE(host.app.find(ui::byId("speedSlider.thumb")), nullptr);
  const ui::Rect track = host.app.frameInWindow(*host.app.find(ui::byId("speedSlider")));
  host.app.drag(ui::Point{track.minX() + track.width() * 0.5, track.midY()}, ui::Point{track.width() * 0.4, 0});
  host.app.advance(0.1);
  ASSERT_FALSE(host.reports.empty());
  // Faster speeds, each on a step of 0.1 within the range.
  EXPECT_GT(*std::max_element(host.reports.begin(), host.reports.end()), 1.75);
  for (double r : host.reports) {
    EXPECT_NEAR(r * 10, std::round(r * 10), 1e-6);
    EXPECT_GE(r, 0.5);
    EXPECT_LE(r, 2.0);
  }
}

TEST(SpeechSpeedSelectorTest, DrawsTheStopsAndThumb) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const bool dark : {false, true}) {
    runtime::VirtualClock clock;
    runtime::MainLoop loop(clock);
    ui::TraitCollection traits = ui::TraitCollection::phone();
    if (dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::TestApp app({.traits = traits, .measurer = options.fonts, .loop = &loop});
    app.setRoot(VStack({SpeechSpeedSelectorView(1.2, {}), Spacer()}).padding(ui::Edge::top, 40));
    app.advance(0.2);
    ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (std::string("speed_selector_") + (dark ? "dark" : "light") + ".png"),
                                           options));
  }
}

}  // namespace
}  // namespace zorb::voice
