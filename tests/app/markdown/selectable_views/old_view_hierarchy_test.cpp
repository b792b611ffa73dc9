/*
 * Checks how a list of hierarchies folds into one, with plain strings standing in for views so
 * that a whole result can be compared as one line of text. TextViews tags what it makes, so a text
 * that became a view shows up as "text:b" and an indented view as "pad16(v)". describe then
 * flattens a text leaf, a view leaf or a branch into a single string for the tests to compare.
 */
#include "app/markdown/selectable_views/old_view_hierarchy.h"

#include <gtest/gtest.h>

#include <string>

namespace zorb::markdown {
namespace {

// A view reduced to a description: "text:<s>", a name, or padded forms.
using View = std::string;
struct TextViews {
  static View makeTextView(const ui::AttributedString& s) { return "text:" + s.string(); }
  static View padded(View v, double leading) { return "pad" + std::to_string(static_cast<int>(leading)) + "(" + v + ")"; }
};
using H = OldViewHierarchy<View, TextViews>;

ui::AttributedString str(const char* s) { return ui::AttributedString(s); }

std::string describe(const H& h) {
  std::string out;
  if (auto t = h.textLeaf()) return "text(" + t->string() + ")";
  if (auto v = h.viewLeaf()) {
    for (const auto& x : *v) out += x + ",";
    return "view(" + out + ")";
  }
  // Neither leaf matched, so the value has to be a branch here; the dereference relies on that
  // order of checks.
  const auto& b = *h.branchValue();
  for (const auto& x : b.views) out += x + ",";
  return "branch(" + (b.leading ? b.leading->string() : "-") + "|" + out + "|" + (b.trailing ? b.trailing->string() : "-") + ")";
}

// Text at the outer ends stays open as leading or trailing text, while text caught between views
// becomes a view. So a, v, b, w gives leading a, the views v, text:b, w and no trailing text.
// Where a trailing p meets a leading q, the two join first and make the one view text:pq.
TEST(OldViewHierarchyTest, JoiningRules) {
  const struct {
    std::vector<H> list;
    const char* expected;
  } cases[] = {
      {{}, "text()"},
      {{H::views({"v"})}, "view(v,)"},
      {{H::text(str("a")), H::text(str("b")), H::text(str("c"))}, "text(abc)"},
      {{H::text(str("a")), H::views({"v"}), H::text(str("b"))}, "branch(a|v,|b)"},
      {{H::text(str("a")), H::views({"v"}), H::text(str("b")), H::views({"w"})}, "branch(a|v,text:b,w,|-)"},
      {{H::branch(std::nullopt, {"v"}, std::nullopt), H::branch(std::nullopt, {"w"}, str("r"))}, "branch(-|v,w,|r)"},
      {{H::branch(std::nullopt, {"v"}, str("p")), H::branch(str("q"), {"w"}, std::nullopt)}, "branch(-|v,text:pq,w,|-)"},
      {{H::views({"v"}), H::branch(str("l"), {"w"}, std::nullopt)}, "branch(-|v,text:l,w,|-)"},
      {{H::text(str("t")), H::branch(std::nullopt, {"w"}, std::nullopt)}, "branch(t|w,|-)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(H::merged(c.list)), c.expected);
}

TEST(OldViewHierarchyTest, IndentLeavesOpenTextsAndTextsAreReplaceable) {
  H h = H::branch(str("l"), {"v", "w"}, str("r"));
  h.indent(16);
  EXPECT_EQ(describe(h), "branch(l|pad16(v),pad16(w),|r)");
  EXPECT_EQ(h.finishedViews(), (std::vector<View>{"text:l", "pad16(v)", "pad16(w)", "text:r"}));
  EXPECT_EQ(H::text(str("s")).finishedViews(), std::vector<View>{"text:s"});
  EXPECT_EQ(describe(H::text(str("s")).withLeadingText(std::nullopt)), "text()");
  // A leaf of views has no open trailing text to replace, so it comes back unchanged.
  EXPECT_EQ(describe(H::views({"v"}).withTrailingText(str("x"))), "view(v,)");
  EXPECT_EQ(describe(h.withTrailingText(std::nullopt)), "branch(l|pad16(v),pad16(w),|-)");
}

}  // namespace
}  // namespace zorb::markdown
