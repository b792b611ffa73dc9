/*
 * Tests a glass effect wrapped around a button on system versions 17, 18 and 26. Before 26 the
 * effect draws a plate of its own, blurred or tinted, and from 26 it uses the system's glass view.
 * One test checks the plain function that turns a press and a drag into a look; the others set the
 * version and the menu flag through the environment and then inspect or touch the view tree.
 */
#include "app/ui/glass_modifier.h"

#include <gtest/gtest.h>

#include "app/ui/control_menu_host_view_controller.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/glass_effect_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(GlassModifierTest, APressSwellsAndBrightensAndADragStretchesAlongIt) {
  // A press gives scale 1.05 and brightness 0.1. Dragging adds 0.05 of scale per 400 points on its
  // own axis, whatever the sign: -200 gives 1.05 + 0.025 = 1.075. Brightness gains up to 0.1 more,
  // reached at 400 points, so at 4000 it stays at 0.2 while the scale goes on to 1.55.
  static const struct {
    bool pressed;
    ui::Size drag;
    double opacity, brightness, sx, sy;
  } cases[] = {
      {false, {}, 1, 0, 1, 1},
      {true, {}, 0.8, 0.1, 1.05, 1.05},
      {true, {400, 0}, 0.8, 0.2, 1.10, 1.05},
      {true, {0, -200}, 0.8, 0.15, 1.05, 1.075},
      {true, {4000, 4000}, 0.8, 0.2, 1.55, 1.55},
  };
  for (const auto& c : cases) {
    GlassPressLook look = glassPressLook(c.pressed, c.drag);
    EXPECT_DOUBLE_EQ(look.contentOpacity, c.opacity);
    EXPECT_NEAR(look.brightness, c.brightness, 1e-12) << c.drag.width;
    EXPECT_NEAR(look.scaleX, c.sx, 1e-12);
    EXPECT_NEAR(look.scaleY, c.sy, 1e-12);
  }
}

struct Glazed {
  ui::TestApp app;
  int taps = 0;
  // The button's action captures this, so the object must stay where it was built.
  Glazed(GlassOptions options, int system, bool menu = false) {
    app.setRoot(glassEffect(Button(Text("Inside").frame(160, 60), [this] { ++taps; }).accessibilityIdentifier("inside"),
                            options)
                    .environment(ui::SystemVersion::key(), ui::SystemVersion{system})
                    .environment(ControlMenuEnvironment::isControlMenuPresenting(), menu));
    app.advance(0.1);
  }
  ui::View* find(const char* id) { return app.find(ui::byId(id)); }
  // Climbs from the content to the nearest view with a transform and returns its horizontal scale,
  // or 1 when there is none.
  double scale() {
    for (ui::View* v = find("inside"); v; v = v->superview()) {
      if (!v->transform().isIdentity()) return v->transform().a;
    }
    return 1;
  }
};

TEST(GlassModifierTest, EarlierSystemsDrawTheirOwnPlateAndAPressSpringsBackOnRelease) {
  Glazed g({.shape = GlassShape::roundedRectangle(24), .isInteractive = true}, 18);
  EXPECT_NE(g.app.find(ui::byType("CustomBlurEffectView"), g.find("glassPlate")), nullptr) << "untinted: blurred";
  // The frame is read before the press, since the press scales the view.
  ui::Rect f = g.app.frameInWindow(*g.find("inside"));
  g.app.window().touchDown(1, {f.midX(), f.midY()});
  // A full second lets the spring come to rest, which the tight tolerance below needs.
  g.app.advance(1);
  EXPECT_NEAR(g.scale(), 1.05, 1e-9);
  g.app.window().touchUp(1, {f.midX(), f.midY()});
  g.app.advance(1);
  EXPECT_NEAR(g.scale(), 1, 1e-9);
  EXPECT_EQ(g.taps, 1) << "the press is simultaneous: buttons inside still work";
}

TEST(GlassModifierTest, ATintIsAFlatFillAndOnSeventeenTheSurfaceNeverReacts) {
  Glazed g({.tint = ui::Color::black(), .shape = GlassShape::capsule(), .isInteractive = true}, 17);
  EXPECT_EQ(g.app.find(ui::byType("CustomBlurEffectView")), nullptr);
  ui::Rect f = g.app.frameInWindow(*g.find("inside"));
  g.app.window().touchDown(1, {f.midX(), f.midY()});
  g.app.advance(1);
  // The surface was asked to be interactive, yet on 17 the press leaves its scale alone.
  EXPECT_NEAR(g.scale(), 1, 1e-9);
  g.app.window().touchUp(1, {f.midX(), f.midY()});
}

TEST(GlassModifierTest, DisabledGlassLeavesContentAloneBefore26AndIsIdentityGlassFrom26) {
  Glazed older({.isEnabled = false, .shape = GlassShape::circle()}, 18);
  EXPECT_EQ(older.find("glassPlate"), nullptr);
  EXPECT_EQ(older.app.find(ui::byType("GlassEffectView")), nullptr);
  // Shaping the content to a circle would show as clipping on some ancestor, so the whole chain up
  // to the root is checked.
  for (const ui::View* v = older.find("inside"); v; v = v->superview()) EXPECT_FALSE(v->clipsToBounds());

  Glazed newer({.isEnabled = false, .shape = GlassShape::circle()}, 26);
  auto* glass = static_cast<ui::GlassEffectView*>(newer.app.find(ui::byType("GlassEffectView")));
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->glass.kind, ui::Glass::Kind::identity);
  Glazed interactive({.shape = GlassShape::circle(), .isInteractive = true}, 26);
  auto* regular = static_cast<ui::GlassEffectView*>(interactive.app.find(ui::byType("GlassEffectView")));
  EXPECT_EQ(regular->glass, (ui::Glass{ui::Glass::Kind::regular, std::nullopt, true, 1e6})) << "a round outline";
}

TEST(GlassModifierTest, AShownMenuFadesTheContentButKeepsTheOwnPlate) {
  Glazed older({.shape = GlassShape::rectangle()}, 18, true);
  // The content is still in the view tree and is merely not visible; find() would give null had it
  // been removed.
  EXPECT_FALSE(older.app.isVisible(*older.find("inside")));
  EXPECT_TRUE(older.app.isVisible(*older.find("glassPlate")));
  Glazed newer({.shape = GlassShape::rectangle()}, 26, true);
  auto* glass = static_cast<ui::GlassEffectView*>(newer.app.find(ui::byType("GlassEffectView")));
  EXPECT_EQ(glass->glass.kind, ui::Glass::Kind::identity) << "from 26 the material goes too";
}

}  // namespace
}  // namespace zorb::appui
