/*
 * Checks the hierarchy over real attributed strings and nodes: first how a text is finished for
 * display, then which nodes makeViews builds. Finishing fills in the attributes a text lacks and
 * keeps those it has, so the link colour survives while font and paragraph style get defaults.
 */
#include "app/markdown/selectable_views/selectable_view_hierarchy.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "tests/app/markdown/node_inspection.h"

namespace zorb::markdown {
namespace {

using testing::unwrapped;
using ui::AttributedString;
using H = SelectableViewHierarchy;

TEST(SelectableViewHierarchyTest, FinishedTextsFillDefaultsAndDropFinalLineFeeds) {
  AttributedString linked("link", {.foregroundColor = ui::Color::system(ui::SystemColor::link), .link = "https://e.com"});
  linked.append(AttributedString("\n\n"));
  AttributedString s = HierarchyTextViews::finishedText(linked);
  EXPECT_EQ(s.string(), "link");
  EXPECT_EQ(s.attributes(0).foregroundColor, ui::Color::system(ui::SystemColor::link));
  EXPECT_EQ(s.attributes(0).font, ui::Font::preferred(ui::TextStyle::body));
  EXPECT_EQ(s.attributes(0).paragraphStyle->paragraphSpacing, 12);
  EXPECT_EQ(s.attributes(0).paragraphStyle->lineSpacing, 2);
  // A final carriage return and line feed pair is kept, unlike the bare line feeds dropped above.
  EXPECT_EQ(HierarchyTextViews::finishedText(AttributedString("a\r\n")).string(), "a\r\n");

  EXPECT_EQ(unwrapped(makeViews(H::text(AttributedString("t")), 10)).kind, ui::NodeKind::component)
      << "a text leaf is its text view, not a stack";
  const ui::Node branch = makeViews(H::branch(AttributedString("a"), {ui::nodes::Rectangle()}, std::nullopt), 10);
  const ui::NodeImpl& stack = unwrapped(branch);
  EXPECT_EQ(stack.kind, ui::NodeKind::stack);
  EXPECT_EQ(stack.spacing(), 10);
  // The open leading text becomes a view of its own beside the rectangle, hence two children.
  EXPECT_EQ(stack.children().size(), 2u);
}

}  // namespace
}  // namespace zorb::markdown
