// The vector views of SVG documents and the oldest path's formula view.
#include "app/markdown/svg_vector_views.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/markdown/block_formula_view.h"
#include "app/markdown/view_contents/old_latex_svg_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

// Runs its jobs on the test app's timeline, delays included.
class TimelineQueue final : public runtime::Executor {
 public:
  explicit TimelineQueue(ui::Timeline& timeline) : timeline_(timeline) {}
  void post(Job job) override { postAfter({}, std::move(job)); }
  void postAfter(runtime::Clock::Duration delay, Job job) override {
    // Holding the job through a shared pointer lets the closure be copied even if the job itself
    // can only be moved.
    auto shared = std::make_shared<Job>(std::move(job));
    timeline_.post(std::chrono::duration<double>(delay).count(), [shared] { (*shared)(); });
  }
  bool isCurrent() const override { return true; }
  runtime::Clock& clock() const override { return clock_; }

 private:
  ui::Timeline& timeline_;
  // Serves clock() alone. Delays run on the timeline, and nothing in this class advances this
  // clock.
  mutable runtime::VirtualClock clock_;
};

// Builds a node whose path is a rectangle of 30 by 40 at (10, 20). Passing false for bounds leaves
// the path in place but the bounds empty, which the views treat differently from a complete glyph.
SVGNode glyph(std::optional<std::string> fill, std::optional<double> strokeWidth, bool bounds = true) {
  SVGNode node;
  node.elementName = "use";
  ui::Path path;
  path.addRect({10, 20, 30, 40});
  node.path = path;
  if (bounds) node.bounds = ui::Rect{10, 20, 30, 40};
  node.fill = std::move(fill);
  node.strokeWidth = strokeWidth;
  return node;
}

// The view box equals the size, so at scale 1 one unit of a glyph's path is one point on screen.
SVG document(std::vector<SVGNode> glyphs, double width = 100) {
  SVG svg;
  svg.size = {width, 50};
  svg.viewBox = {0, 0, width, 50};
  svg.node.elementName = "svg";
  svg.node.children = std::move(glyphs);
  return svg;
}

std::vector<const ui::ShapeView*> outlines(ui::TestApp& app) {
  std::vector<const ui::ShapeView*> out;
  for (ui::View* v : app.findAll(ui::byType("Shape"))) {
    auto* shape = static_cast<const ui::ShapeView*>(v);
    // Shapes without a stroke colour or a path are left out, so that just the traced outlines
    // remain.
    if (shape->strokeColor && shape->shape().path) out.push_back(shape);
  }
  return out;
}

// Fill colours of the glyphs: the colours masked by a glyph's outline.
std::vector<ui::Color> fills(ui::TestApp& app) {
  std::vector<ui::Color> out;
  // A fill is a colour view beneath a view whose layer is masked by a shape, so the search goes
  // through the mask first and then looks for colours inside that view.
  for (ui::View* v : app.findAll([](const ui::View& v) { return dynamic_cast<const ui::ShapeView*>(v.layer().mask.get()); })) {
    for (ui::View* colour : app.findAll(ui::byType("Color"), v)) {
      if (colour->backgroundColor()) out.push_back(*colour->backgroundColor());
    }
  }
  return out;
}

TEST(SVGVectorViewsTest, NodesOutlineAndFillTheirGlyphsOnceShown) {
  ui::TestApp app;
  app.setRoot(SVGView{document({glyph(std::nullopt, std::nullopt), glyph("none", 2.5), glyph("red", 1, false)}), 1}.body());
  // Time for the appearance animation to finish; the trim value checked below is 1 only at its
  // end.
  app.advance(2);
  auto drawn = outlines(app);
  ASSERT_EQ(drawn.size(), 2u) << "a node without bounds draws no outline of its own";
  EXPECT_EQ(drawn[0]->strokeStyle->lineWidth, kSVGDefaultStrokeWidth);
  EXPECT_EQ(drawn[1]->strokeStyle->lineWidth, 2.5);
  EXPECT_EQ(drawn[0]->strokeStyle->lineCap, ui::LineCap::butt);
  EXPECT_EQ(drawn[0]->strokeStyle->lineJoin, ui::LineJoin::bevel);
  EXPECT_EQ(drawn[0]->strokeStyle->miterLimit, 10);
  // Shown: traced to the end, the fill opaque.
  EXPECT_EQ(drawn[0]->shape().trimTo, 1);
  // The third glyph asks for red but has no bounds, so it adds no fill either and two colours
  // remain.
  auto colours = fills(app);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], ui::Color::system(ui::SystemColor::label));
  EXPECT_EQ(colours[1], ui::Color::clear()) << "fill none shows only the outline";

  // Equality goes by the glyph's content: two views built separately from equal glyphs are equal,
  // and a different fill makes them differ.
  EXPECT_EQ(SVGNodeView{glyph("none", 1)}, SVGNodeView{glyph("none", 1)});
  EXPECT_FALSE(SVGNodeView{glyph("none", 1)} == SVGNodeView{glyph(std::nullopt, 1)});
}

// The group's translation moves the glyph without resizing it, so the size scale of 2 alone turns
// its 30 by 40 into 60 by 80. Only the size is checked, not the position.
TEST(SVGVectorViewsTest, TheViewBoxFillsTheDrawingsHeightAndTransformsCompose) {
  SVGNode scaled = glyph(std::nullopt, std::nullopt);
  SVGNode group;
  group.elementName = "g";
  group.transform = ui::AffineTransform::translation(5, 0);
  group.children = {scaled};
  SVG svg = document({group}, 200);
  ui::TestApp app;
  app.setRoot(VStack({SVGView{svg, 2}.body()}));
  app.advance(2);
  auto drawn = outlines(app);
  ASSERT_EQ(drawn.size(), 1u);
  // 50 high at size scale 2: drawn 100 high, 400 wide.
  ui::Rect shape = app.frameInWindow(*drawn[0]);
  EXPECT_NEAR(shape.height(), 40 * 2, 1e-6);
  EXPECT_NEAR(shape.width(), 30 * 2, 1e-6);
}

TEST(SVGVectorViewsTest, TheBitmapTakesOverAfterItsDelay) {
  ui::Image bitmap = ui::Image::named("formula", {100, 50});
  for (bool fromTheStart : {true, false}) {
    ui::TestApp app;
    TimelineQueue main(app.clock());
    // Filled in while the component builds, so that the test can set the state from outside after
    // the first build.
    ui::State<std::optional<ui::Image>> supplied;
    app.setRoot(Component([&](ui::BuildContext& ctx) {
      supplied = ctx.state<std::optional<ui::Image>>(fromTheStart ? std::optional(bitmap) : std::nullopt);
      return DynamicSVGView{document({glyph(std::nullopt, std::nullopt)}), 1, supplied.get(), &main}.body();
    }));
    app.advance(0.1);
    if (!fromTheStart) {
      // A wait of several seconds shows that time alone does not replace the drawing; the delay
      // begins once there is a bitmap.
      app.advance(5);
      EXPECT_TRUE(app.find(ui::byType("Shape"))) << "no bitmap: the drawing stays";
      supplied.set(bitmap);
      app.advance(0.1);
    }
    double delay = fromTheStart ? kSVGImageExchangeOnAppear : kSVGImageExchangeOnArrival;
    // With the 0.1 seconds already passed, this stops 0.1 before the delay ends, when the drawing
    // must still be there. The next step of 0.3 goes 0.2 beyond it.
    app.advance(delay - 0.2);
    EXPECT_FALSE(app.find(ui::byType("ImageView"))) << fromTheStart;
    app.advance(0.3);
    EXPECT_TRUE(app.find(ui::byType("ImageView"))) << fromTheStart;
    EXPECT_FALSE(app.find(ui::byType("Shape"))) << fromTheStart;
  }
}

TEST(SVGVectorViewsTest, LegacyTwinsDrawTheSame) {
  SVG svg = document({glyph(std::nullopt, std::nullopt), glyph("none", 2)});
  ui::TestApp now, legacy;
  now.setRoot(DynamicSVGView{svg, 1, std::nullopt, nullptr}.body());
  legacy.setRoot(OldDynamicSVGView{svg, 1, std::nullopt, nullptr}.body());
  // Both apps run equally long, so that their animations stand at the same point when the dumps
  // are compared.
  now.advance(2);
  legacy.advance(2);
  EXPECT_EQ(now.dump(), legacy.dump());
}

// --- The oldest path's formula view --------------------------------------------

class OldLaTeXSVGViewTest : public ::testing::Test {
 protected:
  // A typesetter whose formulas are boxes `width` points wide; "bad" fails.
  FormulaTypesetter boxes(double width) {
    // The closure counts its calls through the fixture, so it must not run after the fixture is
    // gone. The image is named after its formula, which lets a test tell which formula is on
    // screen.
    return {.displayImage = [this, width](const std::string& tex) -> Result<ui::Image> {
      ++typeset;
      if (tex == "bad") return Error("latex", "rejected");
      return ui::Image::named(tex, {width, 20});
    }};
  }
  // Offers the formula a width of 300 and gives the rendering the same queue twice, so advancing
  // the app runs the jobs posted to either.
  ui::Node formula(const std::string& tex, FormulaTypesetter typesetter) {
    return VStack({OldLaTeXSVGView{{tex, true}}.body()})
        .frame(300, std::nullopt)
        .environment(formulaRenderingKey(), FormulaRendering{&queue, &queue, std::move(typesetter)});
  }
  int typeset = 0;
  ui::TestApp app;
  // Must be declared after app, since members are built in order of declaration and this one takes
  // the app's clock.
  TimelineQueue queue{app.clock()};
};

TEST_F(OldLaTeXSVGViewTest, WideFormulasScrollClippedAndNarrowOnesAreCentred) {
  app.setRoot(formula("x", boxes(500)));
  app.advance(0.5);
  ui::View* scroll = app.find(ui::byType("ScrollView"));
  ASSERT_TRUE(scroll);
  // Accepts clipping on the scroll view itself or on the view directly around it.
  EXPECT_TRUE(scroll->clipsToBounds() || (scroll->superview() && scroll->superview()->clipsToBounds()));
  // The image is 500 wide, but the scroll view keeps to the 300 offered.
  EXPECT_EQ(app.frameInWindow(*scroll).width(), 300);

  ui::TestApp narrowApp;
  TimelineQueue narrowQueue{narrowApp.clock()};
  narrowApp.setRoot(VStack({OldLaTeXSVGView{{"x", true}}.body()})
                        .frame(300, std::nullopt)
                        .environment(formulaRenderingKey(), FormulaRendering{&narrowQueue, &narrowQueue, boxes(300)}));
  narrowApp.advance(0.5);
  EXPECT_FALSE(narrowApp.find(ui::byType("ScrollView"))) << "exactly as wide as offered: no scrolling";
  ui::View* image = narrowApp.find(ui::byType("ImageView"));
  ASSERT_TRUE(image);
  // The height is now the image's own 20, not the 30 of the blank area shown without an image.
  EXPECT_EQ(narrowApp.frameInWindow(*image).height(), 20);
}

TEST_F(OldLaTeXSVGViewTest, StaysABlankAreaUntilAnImageAndAfterAFailure) {
  app.setRoot(formula("bad", boxes(100)));
  app.advance(0.5);
  // One call in half a second: the failed formula was tried and not tried again.
  EXPECT_EQ(typeset, 1);
  EXPECT_FALSE(app.find(ui::byType("ImageView")));
  ui::View* root = app.window().rootViewController()->view();
  ui::View* blank = app.find(ui::byType("GeometryReader"));
  ASSERT_TRUE(blank);
  EXPECT_EQ(app.frameInWindow(*blank).height(), 30);
  EXPECT_EQ(app.frameInWindow(*blank).width(), 300);

  // A larger text size makes the blank area taller.
  ui::TestApp large({.traits = {.preferredContentSizeCategory = ui::ContentSizeCategory::accessibilityMedium}});
  TimelineQueue largeQueue{large.clock()};
  large.setRoot(VStack({OldLaTeXSVGView{{"bad", true}}.body()})
                    .environment(formulaRenderingKey(), FormulaRendering{&largeQueue, &largeQueue, boxes(100)}));
  large.advance(0.5);
  ASSERT_TRUE(large.find(ui::byType("GeometryReader")));
  // The blank height grows with the text size by 28 / 17, from 30 to about 49.4.
  EXPECT_NEAR(large.frameInWindow(*large.find(ui::byType("GeometryReader"))).height(), 30.0 * 28 / 17, 1e-9);

  // A long press brings up no menu of the view's own.
  app.longPress(*root);
  EXPECT_TRUE(app.window().system().menus.empty());
}

TEST_F(OldLaTeXSVGViewTest, ANewFormulaRendersAndTheLatestRequestWins) {
  ui::State<std::string> tex;
  // Created outside the component, so that each rebuild passes on a copy of the same typesetter
  // and the count covers both formulas.
  FormulaTypesetter typesetter = boxes(100);
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    tex = ctx.state<std::string>("a");
    return VStack({OldLaTeXSVGView{{tex.get(), true}}.body()})
        .environment(formulaRenderingKey(), FormulaRendering{&queue, &queue, typesetter});
  }));
  app.advance(0.5);
  EXPECT_EQ(typeset, 1);
  tex.set("b");
  app.advance(0.5);
  // One more call than before: the new formula is typeset once and the old one is not repeated.
  EXPECT_EQ(typeset, 2);
  auto* image = static_cast<ui::ImageView*>(app.find(ui::byType("ImageView")));
  ASSERT_TRUE(image && image->image());
  EXPECT_EQ(image->image()->name(), "b");
  // A template image is drawn in the tint colour rather than in its own colours.
  EXPECT_EQ(image->image()->renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
}

TEST_F(OldLaTeXSVGViewTest, TheMiddleGenerationsFormulaCopiesItsTextOrItsImageFromItsContextMenu) {
  // The image is made from pixels because the copied item is checked for PNG data at the end.
  FormulaTypesetter pixels{.displayImage = [](const std::string&) -> Result<ui::Image> {
    return ui::Image::fromPixels(ui::PixelBuffer(40, 40));
  }};
  app.setRoot(VStack({blockFormulaView({"\\frac{a}{b}", true}, 30, false)})
                  .frame(300, std::nullopt)
                  .environment(formulaRenderingKey(), FormulaRendering{&queue, &queue, pixels}));
  app.advance(0.5);
  ui::View* image = app.find(ui::byType("ImageView"));
  ASSERT_TRUE(image);
  auto& system = app.window().system();

  app.longPress(*image);
  ASSERT_EQ(system.menus.size(), 1u);
  ASSERT_EQ(system.menus.back()->children.size(), 2u);
  EXPECT_EQ(std::get<ui::MenuAction>(system.menus.back()->children[0]).title, "Copy LaTeX");
  EXPECT_EQ(std::get<ui::MenuAction>(system.menus.back()->children[1]).imageName, "photo");
  EXPECT_TRUE(system.chooseMenuAction("Copy LaTeX"));
  EXPECT_EQ(system.pasteboard.string(), "\\frac{a}{b}");

  app.longPress(*image);
  EXPECT_TRUE(system.chooseMenuAction("Copy Image"));
  // Copying the image replaces the formula text copied before, so there is one item and not two.
  ASSERT_EQ(system.pasteboard.items().size(), 1u);
  // A PNG file begins with one byte that is not text, followed by the letters PNG, hence the
  // offset of 1.
  EXPECT_EQ(system.pasteboard.items()[0].at("public.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace zorb::markdown
