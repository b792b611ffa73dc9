/*
 * Measures the formula view and the block quote view at a fixed width, gives them a frame and
 * reads back where their parts landed. Formulas are blank bitmaps of known size, so centring,
 * scrolling and copying are checked without typesetting. Only the copy test uses a window, because
 * the pasteboard it reads belongs to that window's system.
 */
#include "app/markdown/content/latex_block_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/markdown_block_quote_view.h"
#include "app/markdown/content/markdown_content_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

ui::Image formula(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (auto& byte : pixels.rgba) byte = 255;
  // At scale 1 a pixel is a point, so the bitmap widths compare directly with frames.
  return ui::Image::fromPixels(std::move(pixels), 1, "formula");
}

TEST(LatexBlockViewTest, NarrowFormulasAreCentredAndWideOnesScroll) {
  Recorded recorded;
  // A formula 100 wide leaves 200 of the 300, half on each side, so x is 100; one 500 wide
  // overflows and starts at 0.
  const struct {
    int width;
    bool scrolls;
    double x;
  } cases[] = {{100, false, 100}, {500, true, 0}};
  for (const auto& c : cases) {
    auto view = std::make_shared<LatexBlockView>(recorded.viewModel(), ViewComponent{component::LaTeX("x", formula(c.width, 40)), 0});
    EXPECT_EQ(view->sizeThatFits({300, 0}), (ui::Size{300, 40}));
    view->setFrame({0, 0, 300, 40});
    view->layoutIfNeeded();
    EXPECT_EQ(view->scrollView().isScrollEnabled, c.scrolls) << c.width;
    EXPECT_EQ(view->imageView().frame().minX(), c.x) << c.width;
    EXPECT_EQ(view->scrollView().contentSize().width, std::max(300, c.width));
  }
  // A component that is not LaTeX has no picture to size by, and the height falls back to 30.
  auto empty = std::make_shared<LatexBlockView>(recorded.viewModel(), text("not a formula"));
  EXPECT_EQ(empty->sizeThatFits({300, 0}).height, 30);
}

TEST(LatexBlockViewTest, CopiesTheFormulaShownAsImageOrSource) {
  ui::TestApp app;
  Recorded recorded;
  auto view = std::make_shared<LatexBlockView>(recorded.viewModel(), ViewComponent{component::LaTeX("a^2", formula(20, 10)), 0});
  app.window().addSubview(view);
  view->update({component::LaTeX("a^2", formula(30, 10)), 0}, false);
  EXPECT_EQ(view->imageView().bounds().width(), 20) << "the same source changes nothing";
  view->update({component::LaTeX("b^2", formula(30, 10)), 0}, false);
  EXPECT_EQ(view->imageView().bounds().width(), 30);

  auto menu = view->contextMenu();
  menu->find("Copy as LaTeX")->handler();
  EXPECT_EQ(app.window().system().pasteboard.string(), "b^2");
  menu->find("Copy as Image")->handler();
  const auto& item = app.window().system().pasteboard.items().at(0);
  // A PNG file opens with one non-text byte before the letters PNG, hence the start at 1.
  EXPECT_EQ(item.at("public.png").substr(1, 3), "PNG");
}

TEST(MarkdownBlockQuoteViewTest, PadsItsNestedContentAndDrawsTheBarAlongItsHeight) {
  Recorded recorded;
  auto quoteView = std::make_shared<MarkdownBlockQuoteView>(recorded.viewModel(), quote({text("quoted")}), 1);
  // Measured at 260 because side padding takes 40 of the 300; the 16 added below is 8 above and 8
  // under.
  const double nested = quoteView->contentView().sizeThatFits({260, 0}).height;
  EXPECT_EQ(quoteView->sizeThatFits({300, 0}), (ui::Size{300, nested + 16}));
  quoteView->setFrame({0, 0, 300, nested + 16});
  quoteView->layoutIfNeeded();
  EXPECT_EQ(quoteView->contentView().frame().origin, (ui::Point{20, 8}));
  EXPECT_EQ(quoteView->leftVerticalIndicator().frame(), (ui::Rect{0, 0, 4, nested + 16}));
  auto* first = quoteView->contentView().componentViews()[0].get();
  quoteView->update(quote({text("quoted")}), true);
  EXPECT_EQ(quoteView->contentView().componentViews()[0].get(), first) << "the nested diff keeps what did not change";
  EXPECT_EQ(quoteView->component().indent, 0);
}

}  // namespace
}  // namespace zorb::markdown
