#include "app/markdown/latex_svg_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/markdown/latex_renderer.h"
#include "platform/runtime/clock.h"

namespace zorb::markdown {
namespace {

class LaTeXSVGViewTest : public ::testing::Test {
 protected:
  // Serves the loop until `done` holds (the render runs on the pool).
  template <class Predicate>
  bool serveUntil(Predicate done) {
    for (int i = 0; i < 50000 && !done(); ++i) {
      loop_.runUntilIdle();
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  // Lets the pool finish what it was given and the loop serve its answers.
  void drain() {
    bool flushed = false;
    pool_.post([&] { loop_.async([&] { flushed = true; }); });
    ASSERT_TRUE(serveUntil([&] { return flushed; }));
  }

  FormulaTypesetter realTypesetter() {
    return {.displayImage = [this](const std::string& tex) { return renderer_.uiImage(tex, 0.1); }};
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{1, loop_};
  LaTeXRenderer renderer_;
};

TEST_F(LaTeXSVGViewTest, TypesetsAFormulaEndToEndAsATemplateImage) {
  LaTeXSVGView view(loop_, pool_, realTypesetter(), {"\\frac{a}{b} + \\sqrt{x^2}", true}, 30);
  EXPECT_EQ(view.layout(300), (LaTeXSVGView::Layout{false, 30}));  // blank at the minimum height

  view.onAppear();
  ASSERT_TRUE(serveUntil([&] { return view.image().has_value(); }));
  const ui::Image& image = *view.image();
  EXPECT_TRUE(image.hasPixels());
  EXPECT_EQ(image.renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
  EXPECT_GT(image.size().width, 10);
  EXPECT_GT(image.size().height, 10);

  // Exactly as tall as the image; scrolls only when strictly wider than offered.
  EXPECT_EQ(view.layout(image.size().width), (LaTeXSVGView::Layout{false, image.size().height}));
  EXPECT_EQ(view.layout(image.size().width - 1), (LaTeXSVGView::Layout{true, image.size().height}));
  EXPECT_EQ(view.copyLaTeX(), "\\frac{a}{b} + \\sqrt{x^2}");

  // Shown again with an image: no new render.
  std::size_t typeset = renderer_.typesetCount();
  view.onAppear();
  drain();
  EXPECT_EQ(renderer_.typesetCount(), typeset);
}

TEST_F(LaTeXSVGViewTest, AChangedFormulaKeepsTheOldImageUntilItsOwnArrivesAndFailuresChangeNothing) {
  std::string failing = "\\fail";
  FormulaTypesetter typesetter{.displayImage = [&, real = realTypesetter()](const std::string& tex) -> Result<ui::Image> {
    if (tex == failing) return Error("latex", "typesetting failed");
    return real.typesetDisplay(tex);
  }};
  LaTeXSVGView view(loop_, pool_, typesetter, {"x", true}, 30);
  view.onAppear();
  ASSERT_TRUE(serveUntil([&] { return view.image().has_value(); }));
  double narrow = view.image()->size().width;

  view.setDisplayedLaTeX({failing, true});
  drain();
  ASSERT_TRUE(view.image());
  EXPECT_EQ(view.image()->size().width, narrow);

  view.setDisplayedLaTeX({"x + y + z + w", false});
  ASSERT_TRUE(serveUntil([&] { return view.image()->size().width > narrow; }));
}

TEST_F(LaTeXSVGViewTest, AnUninitialisedTypesetterLeavesABlankArea) {
  LaTeXSVGView view(loop_, pool_, FormulaTypesetter{}, {"x", true}, 42);
  view.onAppear();
  drain();
  EXPECT_FALSE(view.image());
  EXPECT_EQ(view.layout(100).height, 42);
}

TEST_F(LaTeXSVGViewTest, AnswersForADestroyedViewAreDropped) {
  auto view = std::make_unique<LaTeXSVGView>(loop_, pool_, realTypesetter(), DisplayedLaTeX{"y^2", true}, 30);
  view->onAppear();
  view.reset();
  drain();  // must not touch the destroyed view
}

}  // namespace
}  // namespace zorb::markdown
