#include "app/markdown/markdown_table_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/latex_renderer.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

markup::Markup firstTable(const std::string& source) {
  markup::Markup doc = markup::parseDocument(source);
  for (const markup::Markup& child : doc.children()) {
    if (child.kind() == markup::NodeKind::Table) return child;
  }
  ADD_FAILURE() << "no table in " << source;
  return doc;
}

std::string tableWithRows(int rows, const std::string& header = "| Name | Value |\n|:--|--:|\n") {
  std::string source = header;
  for (int i = 0; i < rows; ++i) source += "| row " + std::to_string(i) + " | " + std::to_string(i * i) + " |\n";
  return source;
}

TEST(MarkdownTableViewTest, ColumnWidthsAndTheMoreRowsLabel) {
  EXPECT_EQ(MarkdownTableView::columnWidth(std::nullopt), 120);
  EXPECT_EQ(MarkdownTableView::columnWidth(376), 180);
  EXPECT_EQ(MarkdownTableView::columnWidth(10), 0);  // never negative
  EXPECT_EQ(MarkdownTableView::moreRowsLabel(4), "+1 rows");
  EXPECT_EQ(MarkdownTableView::moreRowsLabel(10), "+7 rows");
}

TEST(MarkdownTableViewTest, PreviewShowsThreeRowsAndAButtonForTheRest) {
  static const struct {
    int rows;
    bool button;
  } cases[] = {{0, false}, {3, false}, {4, true}, {9, true}};
  for (const auto& c : cases) {
    auto table = MarkdownTableView::make(firstTable(tableWithRows(c.rows)), RendererConfiguration::shared());
    EXPECT_EQ(table.colsCount, 2);
    EXPECT_EQ(table.rowsCount, c.rows);
    ui::TestApp app;
    app.setRoot(table.body());
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byText(MarkdownTableView::moreRowsLabel(c.rows))) != nullptr, c.button) << c.rows;
    EXPECT_TRUE(app.find(ui::byText("Name")));
    EXPECT_EQ(app.find(ui::byText("row 2")) != nullptr, c.rows >= 3) << c.rows;
    EXPECT_FALSE(app.find(ui::byText("row 3"))) << "the preview holds at most three rows";
  }
}

TEST(MarkdownTableViewTest, TheButtonOpensTheWholeTable) {
  auto table = MarkdownTableView::make(firstTable(tableWithRows(5)), RendererConfiguration::shared());
  ui::TestApp app;
  app.setRoot(table.body());
  app.advance(0.1);
  ui::View* more = app.find(ui::byText("+2 rows"));
  ASSERT_TRUE(more);
  ui::Rect frame = app.frameInWindow(*more);
  app.tap(ui::Point{frame.midX(), frame.midY()});
  app.advance(1);
  EXPECT_TRUE(app.find(ui::byText("row 4")));
}

// A reply with a formula, a highlighted code block and a table drawn through
// the UI layer into a PNG for people to look at
// ($TMPDIR/zorb-markdown-views.png).
TEST(MarkdownTableViewTest, DrawsAReplyWithMathematicsCodeAndATable) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  ui::TestApp app({.screen = {390, 700}, .measurer = fonts->get()});

  LaTeXRenderer latex;
  auto formula = latex.uiImage("\\int_0^1 x^2\\,dx = \\frac{1}{3}", 0.1);
  ASSERT_TRUE(formula.ok()) << formula.error().describe();

  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  highlighter->setTheme("color-brewer");
  std::optional<ui::AttributedString> code;
  highlighter->highlight("def area(r):\n    return 3.14159 * r ** 2  # circle\n", "python", true,
                         [&](std::optional<ui::AttributedString> value) { code = std::move(value); });
  for (int i = 0; i < 20000 && !code; ++i) {
    loop.runUntilIdle();
    if (!code) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(code);
  code->addAttributes({.font = RendererConfiguration::shared().fontGroup.codeBlock}, {0, code->length()});

  auto table = MarkdownTableView::make(
      firstTable("| Shape | Area | Perimeter |\n|---|---|---|\n| circle | πr² | 2πr |\n| square | a² | 4a |\n"
                 "| triangle | ½bh | a+b+c |\n| hexagon | 2.6a² | 6a |\n"),
      RendererConfiguration::shared());

  app.setRoot(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                     {Text("The area under the curve:"), ImageNode(formula->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                          .foregroundColor(ui::Color::system(ui::SystemColor::label)),
                      Text(*code).padding(12).background(ui::Color::system(ui::SystemColor::label).opacity(0.02)),
                      table.body()})
                  .padding(16));
  app.advance(0.5);
  auto path = std::filesystem::temp_directory_path() / "zorb-markdown-views.png";
  auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts->get()});
  ASSERT_TRUE(written.ok()) << written.error().describe();
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace zorb::markdown
