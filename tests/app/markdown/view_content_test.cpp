#include "app/markdown/view_content.h"

#include <gtest/gtest.h>

#include "app/markdown/old_link_attributer.h"
#include "app/markdown/old_markdown_styling.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;
using ui::AttributedString;

ViewContent text(const std::string& s) {
  ViewContent c;
  c.text = AttributedString(s);
  c.view = EmptyNode();
  c.verticalSpacing = 3;  // ignored by consolidation
  return c;
}

ViewContent view(const std::string& id) {
  ViewContent c = ViewContent::ofView(ColorNode(ui::Color::black()).frame(20, 20).accessibilityIdentifier(id));
  c.verticalSpacing = 40;
  return c;
}

// The rows a consolidated content shows, top to bottom: the text of each
// text row, the identifier of each marked view.
std::vector<std::string> rowsOf(const ViewContent& content, std::vector<double>* gaps = nullptr) {
  EXPECT_EQ(content.type, ViewContent::ContentType::view);
  EXPECT_EQ(content.verticalSpacing, 18);
  EXPECT_TRUE(content.text.empty());
  ui::TestApp app;
  app.setRoot(content.view.frame(300, std::nullopt));
  app.advance(0.1);
  std::vector<std::pair<double, std::pair<double, std::string>>> found;
  for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty() || !v.accessibilityIdentifier.empty(); })) {
    ui::Rect frame = app.frameInWindow(*v);
    std::string name = ui::shownText(*v).empty() ? v->accessibilityIdentifier : ui::shownText(*v);
    found.push_back({frame.minY(), {frame.maxY(), name}});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> rows;
  for (size_t i = 0; i < found.size(); ++i) {
    rows.push_back(found[i].second.second);
    if (gaps && i > 0) gaps->push_back(found[i].first - found[i - 1].second.first);
  }
  return rows;
}

TEST(ViewContentTest, ConsolidationJoinsTextsAndStacksViews) {
  using Rows = std::vector<std::string>;
  static const struct {
    std::vector<ViewContent> contents;
    bool isTopLevel;
    Rows rows;
  } cases[] = {
      {{}, true, {}},
      {{}, false, {}},
      {{text("a"), text("b")}, true, {"ab"}},
      {{text("a"), view("v"), text("b")}, false, {"a", "v", "b"}},
      {{text("a"), text("b"), view("v")}, true, {"ab", "v"}},
      {{view("v")}, true, {"v"}},
      {{view("v")}, false, {"v"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rowsOf(consolidateViewContents(c.contents, c.isTopLevel)), c.rows) << c.rows.size() << c.isTopLevel;
  }

  // Rows stand 18 points apart whatever spacing the contents carried.
  std::vector<double> gaps;
  rowsOf(consolidateViewContents({text("a"), view("v"), text("b")}, true), &gaps);
  EXPECT_EQ(gaps, (std::vector<double>{18, 18}));
}

TEST(ViewContentTest, ALoneTextInsideAContainerIsOneConsolidatedText) {
  AttributedString bold("b", {.font = ui::Font::boldSystemFont(17)});
  ViewContent a = text("a");
  ViewContent b;
  b.text = bold;
  ViewContent inner = consolidateViewContents({a, b}, false);
  ViewContent top = consolidateViewContents({a, b}, true);
  // Inside a container: the consolidated text itself, not a stack.
  EXPECT_EQ(inner.view.impl().kind, ui::NodeKind::component);
  EXPECT_EQ(top.view.impl().kind, ui::NodeKind::stack);
  EXPECT_EQ(rowsOf(inner), std::vector<std::string>{"ab"});

  // The joined text keeps each part's styling.
  ViewContent joined = ViewContent::concatenating({AttributedString("a"), bold});
  EXPECT_EQ(joined.text.string(), "ab");
  EXPECT_EQ(joined.text.attributes(1).font, ui::Font::boldSystemFont(17));
  EXPECT_FALSE(joined.text.attributes(0).font);
  EXPECT_EQ(joined.type, ViewContent::ContentType::text);
  EXPECT_EQ(joined.verticalSpacing, 18);
}

TEST(ViewContentTest, ContentTypesComeOnlyFromTheirExactRawValues) {
  EXPECT_EQ(ViewContent::contentType("text"), ViewContent::ContentType::text);
  EXPECT_EQ(ViewContent::contentType("view"), ViewContent::ContentType::view);
  for (const char* raw : {"Text", "views", "", "VIEW"}) EXPECT_FALSE(ViewContent::contentType(raw)) << raw;
  EXPECT_EQ(ViewContent::rawValue(ViewContent::ContentType::view), "view");
}

// --- Legacy styling --------------------------------------------------------

struct SeenLegacy {
  OldMarkdownFontGroup fonts;
  ui::Color inlineCodeTint;
  ui::Color blockQuoteTint;
};

SeenLegacy readBelow(const std::function<ui::Node(ui::Node)>& wrap) {
  SeenLegacy seen;
  ui::Node reader = Component([&seen](ui::BuildContext& ctx) {
    seen.fonts = ctx.environment(oldMarkdownFontGroupKey());
    seen.inlineCodeTint = ctx.environment(oldInlineCodeTintColorKey());
    seen.blockQuoteTint = ctx.environment(blockQuoteTintColorKey());
    return Text("x");
  });
  ui::TestApp app;
  app.setRoot(wrap(reader));
  app.advance(0.1);
  return seen;
}

TEST(OldMarkdownStylingTest, DefaultsAndModifiersChangeOnlyWhatTheyName) {
  SeenLegacy plain = readBelow([](ui::Node n) { return n; });
  const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
  EXPECT_EQ(plain.fonts.codeBlock, caption.withDesign(ui::FontDesign::monospaced));
  EXPECT_EQ(plain.fonts.blockQuote, ui::Font::preferred(ui::TextStyle::body));
  EXPECT_EQ(plain.fonts.h2, ui::Font::preferred(ui::TextStyle::title1).withWeight(ui::FontWeight::bold));
  EXPECT_EQ(plain.fonts.h6.weight(), ui::FontWeight::medium);
  EXPECT_EQ(plain.inlineCodeTint, ui::Color::system(ui::SystemColor::label));

  const ui::Font big = ui::Font::systemFont(40);
  EXPECT_EQ(readBelow([&](ui::Node n) { return oldMarkdownFont(n, big, MarkdownTextType::inlineCode); }).fonts,
            plain.fonts);
  OldMarkdownFontGroup h2 = readBelow([&](ui::Node n) { return oldMarkdownFont(n, big, MarkdownTextType::h2); }).fonts;
  OldMarkdownFontGroup expected = plain.fonts;
  expected.h2 = big;
  EXPECT_EQ(h2, expected);

  SeenLegacy tinted = readBelow([](ui::Node n) {
    return oldMarkdownTint(oldMarkdownTint(n, ui::Color::white(), TintableComponent::inlineCodeBlock), ui::Color::black(),
                           TintableComponent::blockQuote);
  });
  EXPECT_EQ(tinted.inlineCodeTint, ui::Color::white());
  EXPECT_EQ(tinted.blockQuoteTint, ui::Color::black());
}

// --- Legacy link attributer ------------------------------------------------

markup::Markup firstLink(const std::string& source) {
  std::function<std::optional<markup::Markup>(const markup::Markup&)> find =
      [&](const markup::Markup& m) -> std::optional<markup::Markup> {
    if (m.kind() == markup::NodeKind::Link) return m;
    for (const markup::Markup& child : m.children()) {
      if (auto found = find(child)) return found;
    }
    return std::nullopt;
  };
  auto link = find(markup::parseDocument(source));
  EXPECT_TRUE(link) << source;
  return *link;
}

const ui::Font kBody = ui::Font::preferred(ui::TextStyle::body);
const ui::Color kTint = ui::Color::fromRGB24(0x336699);

TEST(OldLinkAttributerTest, CitationLinksBecomePillsAndOthersKeepTheirText) {
  static const struct {
    const char* source;
    const char* shown;
    bool pill;
  } cases[] = {
      {"[x12](https://a.example/1)", "  12  ", true},  {"[x007](https://a.example)", "  7  ", true},
      {"[x+5](https://a.example)", "  5  ", true},     {"[x-3](https://a.example)", "  -3  ", true},
      {"[x](https://a.example)", "x", false},          {"[x1a](https://a.example)", "x1a", false},
      {"[X12](https://a.example)", "X12", false},      {"[y12](https://a.example)", "y12", false},
  };
  OldLinkAttributer attributer(kTint, kBody);
  for (const auto& c : cases) {
    AttributedString s = attributer.visit(firstLink(c.source));
    EXPECT_EQ(s.string(), c.shown) << c.source;
    if (c.pill) {
      // One plain space on each side of the white pill.
      EXPECT_TRUE(s.attributes(0).empty()) << c.source;
      EXPECT_TRUE(s.attributes(s.length() - 1).empty()) << c.source;
      EXPECT_EQ(s.attributes(1).foregroundColor, ui::Color::white()) << c.source;
      EXPECT_EQ(s.attributes(1).backgroundColor, ui::Color::white().withAlphaComponent(0.3)) << c.source;
      EXPECT_TRUE(s.attributes(1).link) << c.source;
    } else {
      EXPECT_EQ(s.attributes(0).font, kBody) << c.source;
      EXPECT_EQ(s.attributes(0).link, "https://a.example") << c.source;
    }
  }

  // Without a destination the pill carries no link and stays white.
  AttributedString bare = attributer.visit(firstLink("[x4]()"));
  EXPECT_EQ(bare.string(), "  4  ");
  EXPECT_FALSE(bare.attributes(2).link);
  EXPECT_EQ(bare.attributes(2).foregroundColor, ui::Color::white());
  // An ordinary link without one takes the link colour.
  AttributedString plainLink = attributer.visit(firstLink("[word]()"));
  EXPECT_EQ(plainLink.attributes(0).foregroundColor, ui::Color::system(ui::SystemColor::link));
}

TEST(OldLinkAttributerTest, TheOutermostEmphasisOrStrongDecidesTheFont) {
  OldLinkAttributer attributer(kTint, kBody);
  AttributedString s = attributer.visit(firstLink("[*a **b** c* `k`](https://a.example)"));
  EXPECT_EQ(s.string(), "a b c k");
  EXPECT_EQ(s.attributes(2).font, kBody.italic()) << "strong inside emphasis is italic only";
  EXPECT_EQ(s.attributes(6).foregroundColor, kTint);
  EXPECT_EQ(s.attributes(6).backgroundColor, kTint.withAlphaComponent(0.1));

  AttributedString strong = attributer.visit(firstLink("[**a *b***](https://a.example)"));
  EXPECT_EQ(strong.attributes(2).font, kBody.bold());

  // The prefix form puts its text, unstyled, before the children.
  markup::Markup link = firstLink("[word](https://a.example)");
  AttributedString prefixed = attributer.visitChildren(link, "> ");
  EXPECT_EQ(prefixed.string(), "> word");
  EXPECT_TRUE(prefixed.attributes(0).empty());
  EXPECT_EQ(attributer.visit(firstLink("[](https://a.example)")).string(), "");
}

}  // namespace
}  // namespace zorb::markdown
