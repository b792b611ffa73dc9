// The grid: columns as wide as their widest single cell, spans widening
// their last column, rows as tall as their tallest cell, anchors placing a
// cell in its area, full-width rows and row backgrounds, and extra width
// shared by the columns.
#include <gtest/gtest.h>

#include "platform/ui/declarative/grid.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

Node box(double w, double h, const std::string& id) { return Rectangle().frame(w, h).accessibilityIdentifier(id); }

// Searches depth first, a view before its subviews, and returns null when none has the identifier.
// `v` itself must not be null.
const View* find(const View* v, const std::string& id) {
  if (v->accessibilityIdentifier() == id) return v;
  for (auto& s : v->subviews()) {
    if (const View* f = find(s.get(), id)) return f;
  }
  return nullptr;
}

struct Laid {
  std::shared_ptr<HostingView> host;
  // The frame is in the host's coordinates, whatever wrappers lie between. An unknown identifier
  // fails the test but yields an empty rectangle, so the later checks still run.
  Rect frame(const std::string& id) const {
    const View* v = find(host.get(), id);
    EXPECT_NE(v, nullptr) << id;
    return v ? v->convert(v->bounds(), host.get()) : Rect{};
  }
};

Laid layOut(Node root, Size size) {
  // The leading alignment and the top-leading frame put the grid's corner at 0, 0, so expected
  // positions follow straight from the column widths; the spacer takes the height left over.
  Laid l{std::make_shared<HostingView>(VStack({.alignment = HorizontalAlignment::leading}, {std::move(root), Spacer()}).frame(size.width, size.height, Alignment::topLeading()))};
  l.host->setFrame({0, 0, size.width, size.height});
  l.host->layoutIfNeeded();
  return l;
}

TEST(GridLayoutTest, ColumnsRowsSpansAndAnchors) {
  Node grid = Grid({.horizontalSpacing = 0, .verticalSpacing = 0},
                   {GridRow{{{box(30, 10, "head"), 2, UnitPoint::leading()}, {box(20, 10, "w"), 1, UnitPoint::trailing()}}},
                    GridRow::fullWidth(Rectangle().frame(std::nullopt, 1).accessibilityIdentifier("line")),
                    GridRow{{{box(10, 20, "rank")}, {box(40, 10, "team"), 1, UnitPoint::leading()},
                             {box(10, 10, "wins"), 1, UnitPoint::trailing()}},
                            std::nullopt,
                            Rectangle().accessibilityIdentifier("highlight")}})
                  .fixedSize()
                  .accessibilityIdentifier("grid");
  Laid l = layOut(grid, {300, 200});
  // Columns 10, 40, 20: the span (30) fits in 10 + 40.
  EXPECT_EQ(l.frame("grid").width(), 70);
  // The spanned area is 10 + 40 = 50 wide, so a centred 30 would start at 10 instead.
  EXPECT_EQ(l.frame("head").minX(), 0) << "leading anchor of the spanning header";
  EXPECT_EQ(l.frame("w").maxX(), 70) << "trailing anchor";
  EXPECT_EQ(l.frame("line").width(), 70) << "a full-width row spans every column";
  EXPECT_EQ(l.frame("team").minX(), 10);
  EXPECT_EQ(l.frame("rank").minY(), 11) << "after the 10-high header and the 1-high line";
  // The row starts at 11 and leaves 20 - 10 = 10 to split: 11 + 5 = 16.
  EXPECT_EQ(l.frame("team").minY(), 16) << "centred vertically in the 20-high row";
  // The rectangle has no frame of its own, so its size is the row's: every column wide and as high
  // as the tallest cell.
  EXPECT_EQ(l.frame("highlight").width(), 70);
  EXPECT_EQ(l.frame("highlight").height(), 20);
}

TEST(GridLayoutTest, WideSpansWidenTheirLastColumnAndExtraWidthIsShared) {
  Node grid = Grid({.horizontalSpacing = 0, .verticalSpacing = 0},
                   {GridRow{{{box(100, 10, "wide"), 2}}}, GridRow{{{box(10, 10, "a")}, {box(10, 10, "b"), 1, UnitPoint::leading()}}}})
                  .fixedSize()
                  .accessibilityIdentifier("grid");
  Laid natural = layOut(grid, {300, 200});
  EXPECT_EQ(natural.frame("grid").width(), 100);
  // The span lacks 100 - 20 = 80, which all goes to the second column, making them 10 and 90. The
  // leading anchor matters here, as a centred box would start at 50.
  EXPECT_EQ(natural.frame("b").minX(), 10) << "the first column keeps its width";

  // Without fixedSize the grid takes the width offered: 100 - 20 = 80 extra, 40 to each column.
  Node offered = Grid({.horizontalSpacing = 0, .verticalSpacing = 0},
                      {GridRow{{{box(10, 10, "c"), 1, UnitPoint::leading()}, {box(10, 10, "d"), 1, UnitPoint::leading()}}}})
                     .accessibilityIdentifier("grid");
  Laid shared = layOut(offered, {100, 200});
  EXPECT_EQ(shared.frame("d").minX(), 50) << "100 offered: two columns of 50";
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
