/*
 * Checks what the navigation bar draws for a given snapshot: backgrounds, segments, badges, and
 * the animations between two states. The view is a function of a BarSnapshot and a set of
 * callbacks, so the tests need no controller: they fill in a snapshot, put the view into a
 * simulated app, let time pass and look through the resulting views. One test goes further and
 * reads rendered pixels, since a blur cannot be told from a tint by the view tree alone. The pulse
 * of the badge is also checked as plain arithmetic on elapsed time.
 */
#include "app/shell/navigation/navigation_bar_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/shell/navigation/pulsing_badge.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/foundation/temp_folder.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::navigation {
namespace {

using appui::SidebarLayout;

TEST(PulsingBadgeTest, TheRingGrowsToTwicePointTwoWhileFadingThenStartsAgain) {
  const struct {
    double elapsed, scale, opacity;
  } cases[] = {
      {0, 1, 1}, {1.4999, 2.2, 0}, {1.5, 1, 1}, {3.0, 1, 1}, {-1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    const PulseRing ring = pulseRingAt(c.elapsed);
    EXPECT_NEAR(ring.scale, c.scale, 1e-3);
    EXPECT_NEAR(ring.opacity, c.opacity, 1e-3);
  }
  EXPECT_NEAR(8 * pulseRingAt(1.4999).scale, 17.6, 1e-2) << "an 8-point ring reaches 17.6 points";
  const PulseRing mid = pulseRingAt(0.75);
  // Even progress would give 1 + 1.2 / 2 = 1.6 at half time, so anything larger means a fast
  // start.
  EXPECT_GT(mid.scale, 1.6) << "ease-out: more than half the growth by half time";
  // Size and opacity run on one eased progress p: the scale is 1 + 1.2p and the opacity 1 - p.
  // This holds only while both use the same curve.
  EXPECT_NEAR(mid.scale - 1, (1 - mid.opacity) * 1.2, 1e-9);
}

// The bar on one page, drawn in a phone window; where it reports its frame.
struct DrawnBar {
  // Kept with the result because the views that tests find in it live only as long as the app
  // does.
  std::unique_ptr<ui::TestApp> app = std::make_unique<ui::TestApp>();
  ui::Rect frame;
};

DrawnBar draw(const BarSnapshot& snapshot) {
  DrawnBar drawn;
  BarCallbacks callbacks;
  // Shared with the callback, which stays in the app after this function returns and may be called
  // again on a later layout. A plain local variable would be gone by then.
  auto frame = std::make_shared<ui::Rect>();
  callbacks.barFrame = [frame](ui::Rect f) { *frame = f; };
  drawn.app->setRoot(NavigationBarView(snapshot, callbacks));
  drawn.app->advance(0.5);
  // Read only after time has advanced, since the bar reports its frame once it has been laid out.
  drawn.frame = *frame;
  return drawn;
}

// Text scrolled under the bar must not be legible through it: the header's
// material blurs what lies behind before tinting it. Black and white
// stripes behind the bar come out as one even grey in the status bar's
// strip; a tint alone would leave them as light stripes.
TEST(NavigationBarViewTest, WhatScrollsUnderTheBarIsBlurredNotOnlyFaded) {
  using namespace ui::nodes;
  std::vector<ui::Node> stripes;
  // 200 stripes of 2 points make 400 points, wide enough to lie behind the whole row of pixels
  // sampled below.
  for (int i = 0; i < 200; ++i) stripes.push_back(ColorNode(i % 2 ? ui::Color::white() : ui::Color::black()).frame(2, 300));
  ui::TestApp app;
  app.setRoot(ZStack(ui::Alignment::topLeading(),
                     {HStack({.spacing = 0}, std::move(stripes)).ignoresSafeArea(), NavigationBarView({}, {})}));
  app.advance(0.5);
  foundation::testing::TempFolder folder;
  const auto file = folder.path() / "bar.png";
  ui::RenderOptions options;
  // At scale 1 a pixel is a point, so the rows and columns below can be read as screen positions.
  options.scale = 1;
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, options).ok());
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pixels = ui::decodePixels(bytes);
  ASSERT_TRUE(pixels.ok());
  // The spread of grey along a row across the middle of the screen.
  auto spread = [&](int y) {
    // Starts with the extremes swapped, so the first pixel sets both.
    int lightest = 0, darkest = 255;
    for (int x = 120; x < 270; ++x) {
      // Four bytes per pixel, row by row. Red alone is enough because the stripes are black and
      // white.
      const int red = pixels->rgba[(static_cast<std::size_t>(y) * pixels->width + x) * 4];
      lightest = std::max(lightest, red);
      darkest = std::min(darkest, red);
    }
    return lightest - darkest;
  };
  // A check on the method itself: where nothing covers the stripes they must show almost full
  // contrast. Otherwise a small spread under the bar would prove nothing.
  ASSERT_GT(spread(250), 200) << "the stripes below the bar";
  // Row 35 lies in the status bar's strip, above the bar's own content, so no text or button
  // disturbs the measurement.
  EXPECT_LT(spread(35), 6) << "the stripes still show through the bar";
}

// The chat and the sidebar use the material, and side pages use the variable blur or nothing.
// Scrolling adds the divider only where there is material, and the camera removes both. On the
// companions page the blur needs the grid or a chosen companion, and a call takes it away again.
TEST(NavigationBarViewTest, BackgroundsFollowThePage) {
  const struct {
    const char* name;
    SidebarLayout page;
    bool camera, scrolled, grid, companion, voice;
    bool material, divider, blur;
  } cases[] = {
      {"chat at the top", SidebarLayout::none, false, false, false, false, false, true, false, false},
      {"chat scrolled", SidebarLayout::none, false, true, false, false, false, true, true, false},
      {"chat with the camera", SidebarLayout::none, true, true, false, false, false, false, false, false},
      {"sidebar", SidebarLayout::left, false, true, false, false, false, true, true, false},
      {"lumora", SidebarLayout::lumora, false, true, false, false, false, false, false, true},
      {"companions, nothing chosen", SidebarLayout::companions, false, true, false, false, false, false, false, false},
      {"companions grid", SidebarLayout::companions, false, false, true, false, false, false, false, true},
      {"companion chosen", SidebarLayout::companions, false, false, false, true, false, false, false, true},
      {"companion in a call", SidebarLayout::companions, false, false, false, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarSnapshot s;
    s.page = c.page;
    s.cameraEnabled = c.camera;
    s.showBackgroundBlur = c.scrolled;
    s.gridPresented = c.grid;
    s.companionSelected = c.companion;
    s.voicePresented = c.voice;
    const DrawnBar bar = draw(s);
    EXPECT_EQ(bar.app->find(ui::byId("headerMaterial")) != nullptr, c.material);
    auto* divider = bar.app->find(ui::byId("headerDivider"));
    // The divider may be in the tree and still be invisible, so being found is not enough.
    EXPECT_EQ(divider != nullptr && bar.app->isVisible(*divider), c.divider);
    auto* blur = bar.app->find(ui::byType("VariableBlurUIView"));
    ASSERT_EQ(blur != nullptr, c.blur);
    if (blur) {
      // The blur is taller than the bar at both ends: from the top of the screen down to 12 points
      // past the reported frame.
      EXPECT_NEAR(bar.app->frameInWindow(*blur).maxY(), bar.frame.maxY() + 12, 0.5) << "reaches 12 points below";
      EXPECT_EQ(bar.app->frameInWindow(*blur).minY(), 0) << "under the status bar";
    }
  }
}

// The system the bar is drawn for picks the segments on every page,
// the dark ones too, whose row lives in a host of its own.
TEST(NavigationBarViewTest, TheSystemTheBarIsDrawnForPicksTheGlassTabsOnEveryPage) {
  // The clock, the loop and the segments model stand outside the cases, so they outlive each app
  // that is handed a pointer to the model.
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  GlassSegmentsModel glass(loop, {}, {});
  glass.setSegments(glassNavigationSegments({.enableAvatars = true}));
  const struct {
    SidebarLayout page;
    int system;
  } cases[] = {
      {SidebarLayout::none, 26},   {SidebarLayout::left, 26}, {SidebarLayout::lumora, 26},
      {SidebarLayout::companions, 26}, {SidebarLayout::none, 18}, {SidebarLayout::lumora, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(static_cast<int>(c.page)) + " on system " + std::to_string(c.system));
    BarSnapshot s;
    s.page = c.page;
    s.signedIn = true;
    // The gate is on in all cases, which leaves the system version as the only thing that decides
    // between the two kinds of segments.
    s.glassGate = true;
    BarCallbacks callbacks;
    callbacks.glass = &glass;
    ui::TestApp app;
    app.setRoot(NavigationBarView(s, callbacks).environment(ui::SystemVersion::key(), ui::SystemVersion{c.system, 0}));
    app.advance(0.5);
    // 26 is the first system with glass segments; 18 gets the other kind, whatever the page.
    EXPECT_EQ(app.find(ui::byId("glassNavigationSegments")) != nullptr, c.system >= 26);
    EXPECT_NE(app.find(ui::byText("Lumora")), nullptr) << "one kind of segments or the other";
  }
}

// The view whose layer masks `v`, among `v` and its ancestors.
const ui::View* maskedAncestor(const ui::View* v) {
  for (; v; v = v->superview()) {
    // The search begins with the view itself and stops at the nearest mask. It gives null when
    // nothing up to the root is masked.
    if (v->layer().mask) return v;
  }
  return nullptr;
}

// The clip is as tall as the blur but sits a third of a point higher, so it cuts one row of pixels
// at the bottom and reaches past the blur at the top.
TEST(NavigationBarViewTest, TheBlurLosesItsLastRowOfDevicePixels) {
  BarSnapshot s;
  s.page = SidebarLayout::lumora;
  const DrawnBar bar = draw(s);
  auto* blur = bar.app->find(ui::byType("VariableBlurUIView"));
  ASSERT_NE(blur, nullptr);
  const ui::View* masked = maskedAncestor(blur);
  ASSERT_NE(masked, nullptr);
  // The mask's extent in the masked view's bounds: one third of a point
  // (one pixel at 3x) higher than the blur on both edges.
  const ui::View* mask = masked->layer().mask.get();
  const ui::View* shape = mask;
  while (!shape->subviews().empty()) shape = shape->subviews().front().get();
  // The shape that does the clipping may be nested inside the mask, so its bounds are converted to
  // the mask's coordinates first. Adding the mask's own origin then brings them into the masked
  // view's, where the blur is measured too.
  const ui::Rect clip = shape->convert(shape->bounds(), mask).offsetBy(mask->frame().minX(), mask->frame().minY());
  const ui::Rect blurred = blur->convert(blur->bounds(), masked);
  EXPECT_NEAR(clip.maxY(), blurred.maxY() - 1.0 / 3, 1e-6);
  EXPECT_NEAR(clip.minY(), blurred.minY() - 1.0 / 3, 1e-6);
  EXPECT_NEAR(clip.height(), blurred.height(), 1e-6);
}

// Each case changes one input of a settled bar and looks at the animation that the change started.
// The camera has a duration of 0, so its background switches at once, and full screen takes 0.35 s
// where the page changes take 0.3 s.
TEST(NavigationBarViewTest, EachInputAnimatesTheBarItsOwnWay) {
  const struct {
    const char* name;
    BarSnapshot from;
    std::function<void(BarSnapshot&)> change;
    ui::CurveKind curve;
    double duration;
  } cases[] = {
      {"camera on: at once", {}, [](BarSnapshot& s) { s.cameraEnabled = true; }, ui::CurveKind::linear, 0},
      {"page", {}, [](BarSnapshot& s) { s.page = SidebarLayout::lumora; }, ui::CurveKind::easeInOut, 0.3},
      {"grid", {.page = SidebarLayout::companions}, [](BarSnapshot& s) { s.gridPresented = true; },
       ui::CurveKind::easeInOut, 0.3},
      {"companion selected", {.page = SidebarLayout::companions}, [](BarSnapshot& s) { s.companionSelected = true; },
       ui::CurveKind::easeInOut, 0.3},
      {"blur goes with a call", {.page = SidebarLayout::companions, .companionSelected = true},
       [](BarSnapshot& s) { s.voicePresented = true; }, ui::CurveKind::easeInOut, 0.3},
      {"full screen", {}, [](BarSnapshot& s) { s.fullscreen = true; }, ui::CurveKind::easeInOut, 0.35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app;
    BarSnapshot s = c.from;
    ui::HostingController& host = app.setRoot(NavigationBarView(s, {}));
    app.advance(0.5);
    // A reference to the animator's growing list, so the size taken before the change can be
    // compared with the size after it.
    const auto& records = host.hostingView().animator()->records();
    const std::size_t before = records.size();
    c.change(s);
    host.setRoot(NavigationBarView(s, {}));
    // Five steps of 0.1 s outlast the longest animation, 0.35 s, so views that fade out are gone
    // before the tree is checked.
    for (int frame = 0; frame < 5; ++frame) app.advance(0.1);
    ASSERT_GT(records.size(), before);
    EXPECT_EQ(records.back().parameters.timing.kind, c.curve);
    EXPECT_DOUBLE_EQ(records.back().parameters.duration, c.duration);
    // The expected background comes from barBackground itself. What is tested here is that the
    // tree ends up matching it after the animation, with no leftover of the old state.
    const BarBackground want = barBackground(s.page, s.cameraEnabled, s.showBackgroundBlur, s.gridPresented,
                                             s.companionSelected, s.voicePresented);
    EXPECT_EQ(app.find(ui::byId("headerMaterial")) != nullptr, want.material) << "once the change has played";
    EXPECT_EQ(app.find(ui::byType("VariableBlurUIView")) != nullptr, want.variableBlur);
  }
}

// The bar is made invisible but stays in the tree and in layout. The title is therefore still
// found, and the reported frame keeps its height for whoever depends on it.
TEST(NavigationBarViewTest, FullScreenFadesTheBarButKeepsReportingItsFrame) {
  BarSnapshot s;
  s.fullscreen = true;
  const DrawnBar bar = draw(s);
  EXPECT_GT(bar.frame.height(), 0);
  auto* title = bar.app->find(ui::byText("Zorb"));
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(bar.app->isVisible(*title));
}

TEST(NavigationBarViewTest, ThePromotionBadgeSitsAtTheSegmentsTopTrailingCornerWhileActive) {
  BarSnapshot s;
  s.signedIn = true;
  const DrawnBar plain = draw(s);
  s.lumoraBadge = true;
  const DrawnBar badged = draw(s);
  const auto shapes = [](const DrawnBar& bar) { return bar.app->findAll(ui::byType("Shape")); };
  // Only the dot adds a Shape; the ring is a view of its own type and is looked up separately
  // below.
  ASSERT_EQ(shapes(badged).size(), shapes(plain).size() + 1) << "the dot";
  auto* lumora = badged.app->find(ui::byText("Lumora"));
  ASSERT_NE(lumora, nullptr);
  const ui::Rect label = badged.app->frameInWindow(*lumora);
  // The dot is drawn last: 8 points, its top 2 points below the segment's
  // (the label and its 8 points of padding).
  ui::View* dot = nullptr;
  for (auto* shape : shapes(badged)) {
    const ui::Rect f = badged.app->frameInWindow(*shape);
    // Picks out the dot by its exact width of 8 and its place right of the label's middle. Later
    // matches replace earlier ones, so the shape drawn last wins.
    if (f.width() == 8 && f.minX() > label.midX()) dot = shape;
  }
  ASSERT_NE(dot, nullptr);
  const ui::Rect f = badged.app->frameInWindow(*dot);
  EXPECT_NEAR(f.maxX(), label.maxX() + 8, 0.5);
  // The segment begins 8 points above the label and the dot 2 points below that, so the dot's top
  // is 6 points above the label's.
  EXPECT_NEAR(f.minY(), label.minY() - 8 + 2, 0.5);
  // The ring stands where the dot is and pulses by its own transform and
  // alpha, frame by frame, the dot and the bar around it unchanged.
  ui::View* ring = badged.app->find(ui::byType("PulseRingView"));
  ASSERT_NE(ring, nullptr);
  const ui::Rect ringFrame = badged.app->frameInWindow(*ring);
  EXPECT_NEAR(ringFrame.midX(), f.midX(), 0.5);
  EXPECT_NEAR(ringFrame.midY(), f.midY(), 0.5);
  // A changed generation would mean the dot had been drawn again. Comparing it after the steps
  // shows that the pulse costs the rest of the bar no redrawing.
  const std::uint64_t dotDrawn = dot->drawingGeneration();
  // draw has already let 0.5 s pass, so these steps bring the pulse to about 0.75 s and 1.25 s,
  // within one 1.5 s cycle. Steps that landed on the start of a cycle would find the scale back at
  // 1 and fail the checks below.
  for (double step : {0.25, 0.5}) {
    const double scaleBefore = ring->transform().a;
    badged.app->advance(step);
    EXPECT_NE(ring->transform().a, scaleBefore) << step;
    EXPECT_GT(ring->transform().a, 1) << step;
    EXPECT_LT(ring->alpha(), 1) << step;
  }
  EXPECT_EQ(dot->drawingGeneration(), dotDrawn) << "the dot is not built anew for the ring's frames";
}

}  // namespace
}  // namespace zorb::shell::navigation
