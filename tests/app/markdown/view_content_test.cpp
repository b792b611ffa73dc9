#include "app/markdown/view_content.h"

#include <gtest/gtest.h>

#include "node_inspection.h"

namespace zorb::markdown {
namespace {

using testing::unwrapped;
using namespace ui::nodes;

ViewContent text(const char* s) { return ViewContent::ofText(ui::AttributedString(s)); }
ViewContent view() { return ViewContent::ofView(Rectangle()); }

// "text(..)" for a joined text run shown on its own, "stack[..]" with one
// entry per row ("ab" for a text row, "view" for a view row).
std::string describe(const ViewContent& content) {
  EXPECT_EQ(content.type, ViewContent::ContentType::view);
  EXPECT_EQ(content.verticalSpacing, 18);
  const ui::NodeImpl& n = unwrapped(content.view);
  if (n.kind == ui::NodeKind::component) return "text";
  EXPECT_EQ(n.kind, ui::NodeKind::stack);
  EXPECT_EQ(n.spacing, 18);
  std::string out = "stack[";
  for (const ui::Node& row : n.children) {
    const ui::NodeImpl& r = unwrapped(row);
    out += r.kind == ui::NodeKind::text ? r.text.string() : "view";
    out += ",";
  }
  return out + "]";
}

TEST(ViewContentTest, ConsolidationJoinsTextRunsAndKeepsViewsApart) {
  const struct {
    std::vector<ViewContent> contents;
    bool isTopLevel;
    const char* expected;
  } cases[] = {
      {{}, false, "stack[]"},
      {{}, true, "stack[]"},
      {{text("a"), text("b")}, false, "text"},
      {{text("a"), text("b")}, true, "stack[ab,]"},
      {{text("a"), view(), text("b")}, false, "stack[a,view,b,]"},
      {{text("a"), text("b"), view()}, true, "stack[ab,view,]"},
      {{view()}, false, "stack[view,]"},
      {{view()}, true, "stack[view,]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(consolidateViewContents(c.contents, c.isTopLevel)), c.expected) << c.expected;
  }
  // Incoming spacings change nothing.
  ViewContent odd = text("a");
  odd.verticalSpacing = 3;
  EXPECT_EQ(describe(consolidateViewContents({odd, view()}, false)), "stack[a,view,]");
}

TEST(ViewContentTest, ContentTypesAreReadFromTheirExactRawValues) {
  EXPECT_EQ(ViewContent::contentType("text"), ViewContent::ContentType::text);
  EXPECT_EQ(ViewContent::contentType("view"), ViewContent::ContentType::view);
  for (const char* raw : {"Text", "views", ""}) EXPECT_FALSE(ViewContent::contentType(raw)) << raw;
}

}  // namespace
}  // namespace zorb::markdown
