// The masonry container: each child to the shortest column (ties to the
// leftmost), widths from the proposal, positions from the bounds' corner,
// the reported height of the tallest column, and the guarded cases.
#include "app/imagegen/library/masonry_v_stack.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {
namespace {

using namespace ui::nodes;

// Runs the masonry arrangement on plain numbers, then on real views in a host. The tables go
// through arrange, whose callback hands back the listed height for a child and ignores the column
// width it is offered. The last test lays the same four heights out as boxes and reads their
// frames in host coordinates, so the arithmetic and the view placement must agree.
MasonryVStack::Arrangement arrange(long columns, double spacing, double width, std::vector<double> heights) {
  return MasonryVStack(columns, spacing).arrange(width, heights.size(), [&](std::size_t i, double) {
    return heights[i];
  });
}

// The cases use spacing 4 and width 204, so two columns are (204 - 4) / 2 = 100 wide and the
// second starts at 104. In the worked example the columns are next free at 54 and 34 after two
// children, so the third goes right at 34. That column is then free at 78, so the fourth goes left
// at 54. The columns end at 64 and 74, giving 74.
TEST(MasonryVStackTest, ChildrenGoToTheShortestColumn) {
  static const struct {
    const char* name;
    long columns;
    std::vector<double> heights;
    std::vector<ui::Point> origins;
    double height;
  } cases[] = {
      {"worked example", 2, {50, 30, 40, 10}, {{0, 0}, {104, 0}, {104, 34}, {0, 54}}, 74},
      {"one column stacks", 1, {10, 20, 30}, {{0, 0}, {0, 14}, {0, 38}}, 68},
      {"three columns, two children", 3, {10, 10}, {{0, 0}, {69.333333333333329, 0}}, 10},
      {"ties go left", 2, {10, 10, 10, 10}, {{0, 0}, {104, 0}, {0, 14}, {104, 14}}, 24},
      {"a tall first child", 2, {100, 10, 10, 10, 80, 10},
       {{0, 0}, {104, 0}, {104, 14}, {104, 28}, {104, 42}, {0, 104}}, 122},
      {"no children", 2, {}, {}, 0},
  };
  for (const auto& c : cases) {
    auto a = arrange(c.columns, 4, 204, c.heights);
    // Stops the test on a count mismatch, since the loop below indexes both lists.
    ASSERT_EQ(a.origins.size(), c.origins.size()) << c.name;
    for (std::size_t i = 0; i < c.origins.size(); ++i) {
      // Three columns give x = 69.33..., which division may not hit exactly; y is a sum of whole
      // numbers and can be compared exactly.
      EXPECT_NEAR(a.origins[i].x, c.origins[i].x, 1e-9) << c.name << " child " << i;
      EXPECT_EQ(a.origins[i].y, c.origins[i].y) << c.name << " child " << i;
    }
    EXPECT_EQ(a.size.height, c.height) << c.name;
  }
}

TEST(MasonryVStackTest, ZeroColumnsCountAsOneAndHeightNeverNegative) {
  // One column takes the full 100 with no gap taken off, and the second child starts at 10 + 4 =
  // 14.
  auto a = arrange(0, 4, 100, {10, 10});
  EXPECT_EQ(a.columnWidth, 100);
  EXPECT_EQ(a.origins[1].y, 14);
  EXPECT_EQ(arrange(0, 4, 100, {}).size, (ui::Size{0, 0}));
  EXPECT_EQ(arrange(2, 8, 100, {}).size.height, 0) << "no children: not minus the spacing";
}

TEST(MasonryVStackTest, LaysOutRealChildrenInAHost) {
  // A box fixes its height alone; its width has to come from the column.
  auto box = [](double h, const std::string& id) {
    return Rectangle().frame(std::nullopt, h).accessibilityIdentifier(id);
  };
  auto stack = LayoutNode(std::make_shared<MasonryVStack>(2, 4),
                          {box(50, "a"), box(30, "b"), box(40, "c"), box(10, "d")})
                   .accessibilityIdentifier("wall");
  // The 20 point left inset leaves 224 - 20 = 204 for the wall, the width used in the table above.
  // The Spacer takes the height left over, so the wall keeps its own.
  auto host = std::make_shared<ui::HostingView>(
      VStack({.alignment = ui::HorizontalAlignment::leading}, {stack.padding(ui::EdgeInsets{10, 20, 0, 0}), Spacer()})
          .frame(224, 300, ui::Alignment::topLeading()));
  host->setFrame({0, 0, 224, 300});
  host->layoutIfNeeded();
  auto frame = [&](const std::string& id) {
    // A std::function, because the lambda calls itself by name.
    std::function<const ui::View*(const ui::View*)> find = [&](const ui::View* v) -> const ui::View* {
      if (v->accessibilityIdentifier() == id) return v;
      for (auto& s : v->subviews())
        if (auto* f = find(s.get())) return f;
      return nullptr;
    };
    const ui::View* v = find(host.get());
    // EXPECT rather than ASSERT, because this lambda returns a value and ASSERT can only be used
    // where the function returns void.
    EXPECT_NE(v, nullptr) << id;
    return v ? v->convert(v->bounds(), host.get()) : ui::Rect{};
  };
  EXPECT_EQ(frame("wall").height(), 74);
  // The table's origins moved by the insets: c, for instance, goes from (104, 34) to (124, 44).
  EXPECT_EQ(frame("a"), (ui::Rect{20, 10, 100, 50}));
  EXPECT_EQ(frame("b"), (ui::Rect{124, 10, 100, 30}));
  EXPECT_EQ(frame("c"), (ui::Rect{124, 44, 100, 40}));
  EXPECT_EQ(frame("d"), (ui::Rect{20, 64, 100, 10}));
}

}  // namespace
}  // namespace zorb::imagegen
