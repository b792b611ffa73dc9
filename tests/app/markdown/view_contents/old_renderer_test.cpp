#include "app/markdown/view_contents/old_renderer.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/node_inspection.h"
#include "tests/app/markdown/recording_block_views.h"

namespace zorb::markdown {
namespace {

using testing::findModifier;
using testing::unwrapped;

LegacyRenderServices recording(std::shared_ptr<testing::RecordedBlocks> r) {
  LegacyRenderServices s;
  s.views = testing::recordingBlockViews(std::move(r));
  return s;
}

class OldRendererTest : public ::testing::Test {
 protected:
  OldRenderer renderer(const std::string& text, std::shared_ptr<const BlockDirectiveRenderer> directives = nullptr) {
    return OldRenderer(text, OldRendererConfiguration::makeDefault(), {}, std::move(directives), recording(recorded_));
  }
  std::vector<ViewContent> render(const std::string& text, bool directives = false,
                                  std::shared_ptr<const BlockDirectiveRenderer> registry = nullptr) {
    OldRenderer r = renderer(text, std::move(registry));
    return r.visitChildren(markup::parseDocument(text, {.parseBlockDirectives = directives}));
  }
  // The joined text of a paragraph's inline contents.
  ui::AttributedString inlineText(const std::string& text) {
    OldRenderer r = renderer(text);
    ui::AttributedString out;
    for (const ViewContent& c : r.visitChildren(markup::parseDocument(text).child(0))) {
      EXPECT_EQ(c.type, ViewContent::ContentType::text);
      out.append(c.text);
    }
    return out;
  }

  std::shared_ptr<testing::RecordedBlocks> recorded_ = std::make_shared<testing::RecordedBlocks>();
};

TEST_F(OldRendererTest, ArtifactBlocksBecomePreviewsOfTheirBody) {
  const std::string open = "<ordaArtifact title=\"Notes \U0001F3B5\" contentType=\"text/markdown\">\n";
  const std::string body = "line 1\n<|CODE_FENCE_MACRO|>python\nx = 1\n";
  OldRenderer r = renderer("");
  ASSERT_TRUE(r.artifactContent(open + body));
  ASSERT_TRUE(r.artifactContent(open + body + "</ordaArtifact>"));
  ASSERT_EQ(recorded_->artifacts.size(), 2u);
  EXPECT_EQ(recorded_->artifacts[0], (RawArtifact{"Notes \U0001F3B5", "Notes \U0001F3B5", "text/markdown",
                                                  "line 1\n```python\nx = 1", true}));
  EXPECT_EQ(recorded_->artifacts[1].content, "line 1\n```python\nx = 1");
  EXPECT_FALSE(recorded_->artifacts[1].isGenerating);

  // Attributes in the other order: the block is taken but shows nothing.
  auto unreadable = r.artifactContent("<ordaArtifact contentType=\"text/plain\" title=\"T\">\nbody");
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unwrapped(unreadable->view).kind, ui::NodeKind::stack);
  EXPECT_TRUE(unwrapped(unreadable->view).children().empty());
  EXPECT_EQ(recorded_->artifacts.size(), 2u);
  EXPECT_FALSE(r.artifactContent("let x = 1"));
}

TEST_F(OldRendererTest, DisplayFormulaPlaceholdersBecomeLegacyFormulaViews) {
  OldRenderer r = renderer("");
  EXPECT_TRUE(r.blockLaTeXContent("\\[\nx^2\n\\]ZORB_BLOCK_LATEX"));
  EXPECT_TRUE(r.blockLaTeXContent("\\[\nx^2\n\\]ZORB_BLOCK_LATEX_TEMP"));
  EXPECT_FALSE(r.blockLaTeXContent("\\[\nx^2\n"));
  ASSERT_EQ(recorded_->formulas.size(), 2u);
  EXPECT_EQ(recorded_->formulas[0].first, (DisplayedLaTeX{"\nx^2\n", true}));
  EXPECT_EQ(recorded_->formulas[1].first, (DisplayedLaTeX{"\nx^2\n", false}));
  EXPECT_TRUE(recorded_->formulas[0].second) << "the oldest renderer's variant";
}

TEST_F(OldRendererTest, InlineFormulasTypesetOrFallBackToTintedCode) {
  // No typesetter: the warning is printed and the code shows as code.
  ui::AttributedString code = inlineText("Let `$x$` be");
  EXPECT_EQ(code.string(), "Let $x$ be");
  EXPECT_EQ(code.attributes(4).foregroundColor, ui::Color::system(ui::SystemColor::label));
  EXPECT_TRUE(code.attributes(4).font->isMonospaced());

  LegacyRenderServices services;
  services.typesetter.inlineSVG = [](const std::string&, double) {
    return SVG::parse(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1ex\" "
        "height=\"1ex\" style=\"vertical-align: -0.5ex;\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10\"/>"
        "</defs><use xlink:href=\"#g\"/></svg>",
        72, 0.08);
  };
  OldRendererConfiguration configuration = OldRendererConfiguration::makeDefault();
  OldRenderer r("", configuration, {}, nullptr, services);
  auto formula = r.inlineLaTeXContent("$x$");
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->type, ViewContent::ContentType::text);
  ASSERT_TRUE(formula->text.attributes(0).attachment);
  auto svg = services.typesetter.inlineSVG("x", 0.12);
  EXPECT_DOUBLE_EQ(*formula->text.attributes(0).baselineOffset, 0.12 * svg->verticalAlign);
  EXPECT_NE(svg->verticalAlign, 0);
}

TEST_F(OldRendererTest, InlineNodesJoinIntoOneStyledText) {
  ui::AttributedString s = inlineText("a\nb  \nc ![i](x.png) *![j](y.png) it* **bold** ~~gone~~");
  EXPECT_EQ(s.string(), "a b\nc [Image] [Image] it bold gone");
  const OldMarkdownFontGroup fonts = OldMarkdownFontGroup::defaults();
  EXPECT_EQ(s.attributes(s.string().find("it")).font, fonts.body.italic());
  EXPECT_EQ(s.attributes(s.string().find("bold")).font, fonts.body.withWeight(ui::FontWeight::semibold));
  EXPECT_EQ(s.attributes(s.string().find("gone")).strikethroughStyle, ui::UnderlineStyle::single);

  // A link of plain text, a citation among it, goes through the link
  // attributer as one text.
  ui::AttributedString link = inlineText("see [x3](https://example.com/c)");
  EXPECT_EQ(link.string(), "see   3  ");
  EXPECT_EQ(link.attributes(6).link, "https://example.com/c");
}

TEST_F(OldRendererTest, HeadingsArePaddedUnlessTheyFollowAHeading) {
  std::vector<ViewContent> contents = render("# A\n## B\n\npara\n\n### C\n");
  ASSERT_EQ(contents.size(), 4u);
  auto padded = [](const ViewContent& c) { return findModifier<ui::modifiers::Padding>(c.view) != nullptr; };
  EXPECT_TRUE(padded(contents[0]));
  EXPECT_FALSE(padded(contents[1]));
  EXPECT_TRUE(padded(contents[3]));
  const auto* first = findModifier<ui::modifiers::Id>(contents[0].view);
  const auto* second = findModifier<ui::modifiers::Id>(contents[1].view);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, "1:1..<1:4");
  EXPECT_NE(first->id, second->id);
  EXPECT_EQ(unwrapped(contents[0].view).text().attributes(0).font, OldMarkdownFontGroup::defaults().h1);
}

TEST_F(OldRendererTest, ListsNumberFromOneAndIndentOnlyTopLevelMarkers) {
  std::vector<ViewContent> contents = render("5. five\n6. six\n   - inner\n- [x] done\n");
  ASSERT_EQ(contents.size(), 2u);
  ui::TestApp app;
  app.setRoot(ui::nodes::VStack({.alignment = ui::HorizontalAlignment::leading}, {contents[0].view, contents[1].view})
                  .maxWidth(1e300, ui::Alignment::topLeading()));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("1.")));
  EXPECT_TRUE(app.find(ui::byText("2.")));
  EXPECT_FALSE(app.find(ui::byText("5.")));
  EXPECT_EQ(recorded_->checkboxes, std::vector<std::string>{"5. five\n6. six\n   - inner\n- [x] done\n"});

  const ui::View* top = app.find(ui::byText("1."));
  const ui::View* bullet = app.find(ui::byText("\u2022"));
  const ui::View* box = app.find(ui::byText("box"));
  ASSERT_TRUE(top && bullet && box);
  const double listIndent = OldRendererConfiguration::makeDefault().listIndent;
  EXPECT_EQ(app.frameInWindow(*top).minX(), listIndent);
  EXPECT_LT(app.frameInWindow(*bullet).minX(), app.frameInWindow(*app.find(ui::byText("inner"))).minX());
  EXPECT_EQ(app.frameInWindow(*box).minX(), 0) << "a task box takes the marker's place without padding";
}

TEST_F(OldRendererTest, CodeBlocksAreTrimmedOfLineBreaksOnly) {
  render("```swift\n\n  let x = 1\n\n```\n\n```\nplain\n```\n");
  ASSERT_EQ(recorded_->code.size(), 2u);
  EXPECT_EQ(recorded_->code[0], (std::pair<std::optional<std::string>, std::string>{"swift", "  let x = 1"}));
  EXPECT_EQ(recorded_->code[1].first, std::nullopt);
}

TEST_F(OldRendererTest, BlockDirectivesUseAProviderMatchedIgnoringCase) {
  auto registry = std::make_shared<BlockDirectiveRenderer>();
  std::vector<std::pair<std::vector<BlockDirectiveArgument>, std::string>> calls;
  registry->addProvider(AnyBlockDirectiveDisplayable{[&](const auto& arguments, const std::string& body) {
                          calls.push_back({arguments, body});
                          return ui::nodes::Text("note");
                        }},
                        "Note");
  std::vector<ViewContent> contents = render("@note(kind: warn) {\nBody text\n}\n\n@Other {\nplain words\n}\n", true,
                                             registry);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, (std::vector<BlockDirectiveArgument>{{"kind", "warn"}}));
  EXPECT_EQ(calls[0].second, "\nBody text\n");
  ASSERT_EQ(contents.size(), 2u);
  ui::TestApp app;
  app.setRoot(contents[1].view);
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("plain words"))) << "an unmatched directive shows its children";
}

TEST_F(OldRendererTest, TablesPreviewThreeRowsAndShadeEveryOtherRow) {
  auto table = [&](int rows) {
    std::string source = "| A | B | C |\n|---|--:|---|\n";
    for (int i = 0; i < rows; ++i) source += "| a" + std::to_string(i) + " | b | c |\n";
    OldRenderer r = renderer(source);
    return r.tableView(markup::parseDocument(source).child(0));
  };
  MarkdownTableView five = table(5);
  EXPECT_EQ(five.colsCount, 3);
  EXPECT_EQ(five.rowsCount, 5);
  EXPECT_EQ(unwrapped(five.tableBody).children().size(), 3u);
  const auto& all = unwrapped(five.tableBodyFull).children();
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ui::Node& line = unwrapped(all[i]).children().at(1);
    EXPECT_EQ(findModifier<ui::modifiers::Background>(line) != nullptr, i % 2 == 0) << "row " << i;
  }
  MarkdownTableView empty = table(0);
  EXPECT_EQ(empty.rowsCount, 0);
  EXPECT_TRUE(unwrapped(empty.tableBody).children().empty());
  EXPECT_TRUE(unwrapped(empty.tableBodyFull).children().empty());

  // Every header cell but the first publishes the border on its leading edge.
  std::vector<int> borders;
  ui::TestApp app;
  app.setRoot(five.tableHead.onPreferenceChange<std::vector<int>>(
      verticalBordersPreferenceKey(), [&](const std::vector<int>& value) { borders = value; }));
  app.advance(0.1);
  EXPECT_EQ(borders, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zorb::markdown
