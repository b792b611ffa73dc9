/*
 * Renders Markdown through LessOldRenderer and inspects the resulting hierarchy, which is either a
 * leaf of attributed text or a branch of views. The source is parsed first, the renderer visits
 * the document's children, and the partial results are merged into one hierarchy. Code, formulas,
 * artifacts and tool cards go to recording views, so those tests check the values handed over and
 * not what is drawn. Indents are compared with widths worked out from the reference measurer's
 * fixed advance.
 */
#include "app/markdown/selectable_views/less_old_renderer.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/reference_text_measurer.h"
#include "tests/app/markdown/node_inspection.h"
#include "tests/app/markdown/recording_block_views.h"

namespace zorb::markdown {
namespace {

using testing::findModifier;
using testing::modifierIndices;
using testing::unwrapped;
using ui::AttributedString;
using H = SelectableViewHierarchy;

// Holds one record of block views for a whole test. Several renders in a test add to the same
// lists, so the expected counts are running totals; gtest builds a new fixture, and so an empty
// record, for the next test.
class LessOldRendererTest : public ::testing::Test {
 protected:
  LessOldRenderer renderer(const std::string& text, RendererConfiguration configuration = RendererConfiguration::shared(),
                           std::shared_ptr<const BlockDirectiveRenderer> directives = nullptr) {
    LegacyRenderServices s;
    s.views = testing::recordingBlockViews(recorded_);
    return LessOldRenderer(text, std::move(configuration), std::move(directives), s);
  }
  // The same source goes to the renderer and to the parser, and merging lets neighbouring text
  // results come back as a single leaf.
  H render(const std::string& text, RendererConfiguration configuration = RendererConfiguration::shared()) {
    LessOldRenderer r = renderer(text, std::move(configuration));
    return H::merged(r.visitChildren(markup::parseDocument(text)));
  }
  // For sources that must give text alone. If a branch comes back, the failure is reported with
  // the source and an empty string is returned, so no null is dereferenced.
  AttributedString renderText(const std::string& text) {
    H h = render(text);
    EXPECT_TRUE(h.textLeaf()) << text;
    return h.textLeaf() ? *h.textLeaf() : AttributedString();
  }

  std::shared_ptr<testing::RecordedBlocks> recorded_ = std::make_shared<testing::RecordedBlocks>();
};

// Label widths by hand: with the reference measurer every character of the
// 17-point body font advances 8.5 points, the spaces after the number or
// bullet included (the item text starts after them).
double width(const std::string& label) { return 8.5 * static_cast<double>(label.size()); }

TEST_F(LessOldRendererTest, ParagraphsFillInTheBodyStyleAndEndWithANewline) {
  const auto& fonts = RendererConfiguration::shared().fontGroup;
  AttributedString s = renderText("plain `code` *it*\nnext ![i](x.png)");
  // The soft line break becomes a space and the image becomes a placeholder word. "code" therefore
  // starts at index 6 and "it" at 11, the positions read below.
  EXPECT_EQ(s.string(), "plain code it next [Image]\n");
  EXPECT_EQ(s.attributes(0).font, fonts.body);
  EXPECT_EQ(s.attributes(0).foregroundColor, ui::Color::system(ui::SystemColor::label));
  EXPECT_EQ(s.attributes(6).font, fonts.inlineCode) << "a font already set is kept";
  EXPECT_EQ(s.attributes(11).font, fonts.body.italic());
  // The last character is the added newline, which must carry the body font too.
  EXPECT_EQ(s.attributes(s.length() - 1).font, fonts.body);
}

TEST_F(LessOldRendererTest, UnreadableInlineFormulasShowAsTintedCode) {
  RendererConfiguration configuration = RendererConfiguration::shared();
  configuration.inlineCodeTintColor = ui::Color::system(ui::SystemColor::systemPink);
  LessOldRenderer r = renderer("", configuration);
  // The brace after \frac is never closed, so the formula cannot be typeset and its source is
  // shown, dollar signs included. The tint set above tells this fallback from body text.
  H h = H::merged(r.visitChildren(markup::parseDocument("`$\\frac{$`")));
  ASSERT_TRUE(h.textLeaf());
  EXPECT_EQ(h.textLeaf()->string(), "$\\frac{$\n");
  EXPECT_EQ(h.textLeaf()->attributes(0).foregroundColor, configuration.inlineCodeTintColor);
}

TEST_F(LessOldRendererTest, DoubleTildesStrikeAndSingleTildesShowAsTyped) {
  AttributedString struck = renderText("a ~~gone~~ b");
  EXPECT_EQ(struck.string(), "a gone b\n");
  // The tildes are gone from the string, so index 2 is the "g" of "gone".
  const auto& gone = struck.attributes(2);
  EXPECT_EQ(gone.strikethroughStyle, ui::UnderlineStyle::single);
  EXPECT_FALSE(gone.strikethroughColor) << "the text carries no colour of its own when struck";
  EXPECT_FALSE(struck.attributes(0).strikethroughStyle);

  AttributedString typed = renderText("a ~one~ b");
  EXPECT_EQ(typed.string(), "a ~one~ b\n");
  // Here the tildes stay in the string, so index 3 is the "o" after the first one.
  EXPECT_FALSE(typed.attributes(3).strikethroughStyle);
}

TEST_F(LessOldRendererTest, HeadingsSpacingAndLineHeights) {
  H h = render("# One\n## Two\n\npara\n\n### Three\n");
  AttributedString s = *h.textLeaf();
  const std::string plain = s.string();
  // Finds a word's first occurrence and copies its paragraph style. The words must be present and
  // occur once, or the style of another place would be read.
  auto style = [&](const char* word) { return *s.attributes(plain.find(word)).paragraphStyle; };
  EXPECT_EQ(style("One").paragraphSpacingBefore, 12);
  EXPECT_EQ(style("One").minimumLineHeight, 41);
  // A heading directly after another heading gets no extra space, while the first in the text and
  // one after a paragraph get 12.
  EXPECT_EQ(style("Two").paragraphSpacingBefore, 0);
  EXPECT_EQ(style("Two").minimumLineHeight, 34);
  EXPECT_EQ(style("Three").paragraphSpacingBefore, 12) << "a heading after a paragraph";
  EXPECT_EQ(style("Three").minimumLineHeight, 28);
  EXPECT_TRUE(plain.ends_with("Three\n"));
  EXPECT_EQ(s.attributes(plain.find("Three")).font, RendererConfiguration::shared().fontGroup.h3);
}

TEST_F(LessOldRendererTest, BlockQuotesStackTheirChildrenInATintedFrame) {
  H h = render("> first\n>\n> second\n");
  ASSERT_TRUE(h.branchValue());
  ASSERT_EQ(h.branchValue()->views.size(), 1u);
  const ui::Node& quote = h.branchValue()->views[0];
  namespace M = ui::modifiers;
  // Compares the whole list in order, so an added, dropped or swapped modifier fails. Order
  // matters to the result: padding inside a background widens the tinted area, padding outside it
  // does not.
  EXPECT_EQ(modifierIndices(quote), (modifierIndices<M::ClipShape, M::Overlay, M::Background, M::Padding, M::Font,
                                                     M::FlexFrame, M::Padding>()));
  const RendererConfiguration& c = RendererConfiguration::shared();
  EXPECT_EQ(findModifier<M::Background>(quote)->content->color(), c.blockQuoteTintColor.opacity(0.1));
  // The overlay's content is itself wrapped in a frame, so the bar's width is read from that
  // modifier.
  const auto* bar = findModifier<M::Overlay>(quote)->content->modifierAs<M::Frame>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->width, 4);
  const ui::NodeImpl& stack = unwrapped(quote);
  EXPECT_EQ(stack.spacing(), c.componentSpacing);
  // The two paragraphs stay separate children, which is what lets the stack's spacing fall between
  // them.
  EXPECT_EQ(stack.children().size(), 2u);
}

TEST_F(LessOldRendererTest, CodeBlocksGoToTheFirstRuleThatClaimsThem) {
  render("```\n\\[\nx\n\\]ZORB_BLOCK_LATEX_TEMP\n```\n\n```python\n\n  x = 1\n```\n");
  ASSERT_EQ(recorded_->formulas.size(), 1u);
  // The formula arrives without its delimiters or the marker behind them, but with the line breaks
  // inside them.
  EXPECT_EQ(recorded_->formulas[0].first, (DisplayedLaTeX{"\nx\n", false}));
  EXPECT_FALSE(recorded_->formulas[0].second);
  ASSERT_EQ(recorded_->code.size(), 1u);
  // The blank first line and the final newline are removed, while the two spaces of indentation
  // before "x" are kept.
  EXPECT_EQ(recorded_->code[0], (std::pair<std::optional<std::string>, std::string>{"python", "  x = 1"}));

  render("```\n<ordaArtifact artifact_id=\"a1\" artifact_version_id=\"v\" title=\"T\" contentType=\"text/plain\">\n"
         "hello\n</ordaArtifact>\n```\n");
  ASSERT_EQ(recorded_->artifacts.size(), 1u);
  // The line breaks next to the tags are trimmed from the content, and the version id is not among
  // the recorded values.
  EXPECT_EQ(recorded_->artifacts[0], (RawArtifact{"a1", "T", "text/plain", "hello", false}));
}

TEST_F(LessOldRendererTest, ToolUseCardsBecomeOneCardViewOrNothingVisible) {
  // The opening tag is indented by two spaces, so a card is recognised even when its tag is not at
  // the start of the block.
  const std::string card =
      "```\n  <orda:tool_usage_card><orda:tool_usage_card_id>t1</orda:tool_usage_card_id>"
      "<orda:tool_name>search</orda:tool_name><orda:tool_args>{\"q\": 1}</orda:tool_args></orda:tool_usage_card>\n```\n";
  H shown = render(card);
  ASSERT_EQ(recorded_->cards.size(), 1u);
  EXPECT_EQ(recorded_->cards[0], (ToolUsageItem{"search", "{\"q\": 1}", "t1", {}}));
  ASSERT_TRUE(shown.branchValue());
  EXPECT_EQ(shown.branchValue()->views.size(), 1u);

  RendererConfiguration off = RendererConfiguration::shared();
  off.markdownOptions.shouldRenderToolUseCards = false;
  H hidden = render(card, off);
  // The record still holds the card of the first render, so a count of 1 means this render added
  // none.
  EXPECT_EQ(recorded_->cards.size(), 1u);
  ASSERT_TRUE(hidden.branchValue());
  // A hidden card still yields one view, an empty node, so it is claimed and does not fall through
  // to the code view.
  EXPECT_EQ(unwrapped(hidden.branchValue()->views.at(0)).kind, ui::NodeKind::empty);
  EXPECT_TRUE(recorded_->code.empty()) << "no later rule sees a card";

  render("```\n<ORDA:TOOL_USAGE_CARD></ORDA:TOOL_USAGE_CARD>\n```\n");
  EXPECT_EQ(recorded_->code.size(), 1u) << "a card tag in capitals is ordinary code";
}

TEST_F(LessOldRendererTest, OrderedListLabelsLineUpOnTheWidestNumber) {
  std::string md;
  // The source numbers run from 5 to 16, while the labels checked below run from 1 to 12.
  for (int i = 0; i < 12; ++i) md += std::to_string(i + 5) + ". item\n";
  AttributedString s = renderText(md);
  const std::string plain = s.string();
  EXPECT_TRUE(plain.starts_with("1.  item")) << "numbering starts at 1 whatever the source says";
  const double m = width("12.  ");
  const double indent = RendererConfiguration::shared().listIndent;
  auto style = [&](const std::string& label) { return *s.attributes(plain.find(label)).paragraphStyle; };
  // Takes both ends of the one-digit and two-digit labels, where the label width changes.
  for (int k : {1, 9, 10, 12}) {
    const std::string label = std::to_string(k) + ".  ";
    const double w = width(label);
    ui::ParagraphStyle p = style(label);
    // The widest label, "12.  ", is 5 * 8.5 = 42.5 points and "1.  " is 34. Item 1 is thus
    // indented by 42.5 + 8 - 34 = 16.5 and item 12 by 8, and both labels end at 50.5, which is
    // also the head indent of wrapped lines.
    EXPECT_DOUBLE_EQ(p.firstLineHeadIndent + w, m + 8) << "labels end at the same place, item " << k;
    ASSERT_EQ(p.tabStops.size(), 1u);
    EXPECT_DOUBLE_EQ(p.tabStops[0].location, indent + m - w + 8);
    EXPECT_DOUBLE_EQ(p.headIndent, m + 8);
    EXPECT_DOUBLE_EQ(p.defaultTabInterval, indent);
  }
}

TEST_F(LessOldRendererTest, ListViewsAreIndentedByTheHeadIndentOrTheListIndent) {
  const double indent = RendererConfiguration::shared().listIndent;
  // Gives -1 when the view has no padding, a value that none of the expected indents can equal.
  auto leadingPadding = [](const H& h) {
    EXPECT_TRUE(h.branchValue());
    const auto* pad = findModifier<ui::modifiers::Padding>(h.branchValue()->views.at(0));
    return pad ? pad->insets.left : -1;
  };
  // "1.  " has four characters, so the padding is 34 + 8 = 42, the same head indent the item's
  // text would get.
  EXPECT_DOUBLE_EQ(leadingPadding(render("1. item\n\n   ```\n   code\n   ```\n")), 4 * 8.5 + 8);

  H nested = render("- a\n  - b\n    - c\n\n      ```\n      code\n      ```\n");
  EXPECT_NE(nested.leadingText()->string().find("\t\t\u2022  c"), std::string::npos) << "two tabs before a label two deep";
  // The innermost list pads by the list indent, each outer list by its own.
  const ui::Node& view = nested.branchValue()->views.at(0);
  std::vector<double> pads;
  // Walks from the outermost modifier inwards and stops at the first node that is not a modifier,
  // so the paddings of all three levels must lie in one unbroken chain.
  for (const ui::NodeImpl* n = &view.impl(); n->kind == ui::NodeKind::modifier; n = n->child.get()) {
    if (const auto* pad = n->modifierAs<ui::modifiers::Padding>()) pads.push_back(pad->insets.left);
  }
  // Outermost first: the bullet and its two spaces give 25.5 + 8 = 33.5, followed by one list
  // indent for each of the two deeper levels.
  EXPECT_EQ(pads, (std::vector<double>{3 * 8.5 + 8, indent, indent}));
}

TEST_F(LessOldRendererTest, BlockDirectivesAtTheStartOfTheText) {
  auto registry = std::make_shared<BlockDirectiveRenderer>();
  std::string body;
  // The provider is registered as "TIP" and the source says "@tip", so matching a directive's name
  // ignores case. The text it receives is the raw body, with the line breaks next to the braces.
  registry->addProvider(AnyBlockDirectiveDisplayable{[&](const auto&, const std::string& text) {
                          body = text;
                          return ui::nodes::Text("tip");
                        }},
                        "TIP");
  const std::string text = "@tip {\nUse it\n}\n\n@unknown {\nwords\n}\n";
  LessOldRenderer r = renderer(text, RendererConfiguration::shared(), registry);
  // The results are not merged, so the outcome of each directive can be checked by itself.
  std::vector<H> results = r.visitChildren(markup::parseDocument(text, {.parseBlockDirectives = true}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(body, "\nUse it\n");
  EXPECT_TRUE(results[0].branchValue());
  ASSERT_TRUE(results[1].textLeaf()) << "an unmatched directive renders its children";
  EXPECT_EQ(results[1].textLeaf()->string(), "words\n");
}

}  // namespace
}  // namespace zorb::markdown
