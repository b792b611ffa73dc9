#include "app/markdown/view_contents/view_content.h"

#include <gtest/gtest.h>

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
  for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty() || !v.accessibilityIdentifier().empty(); })) {
    ui::Rect frame = app.frameInWindow(*v);
    std::string name = ui::shownText(*v).empty() ? v->accessibilityIdentifier() : ui::shownText(*v);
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

}  // namespace
}  // namespace zorb::markdown
