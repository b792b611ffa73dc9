/*
 * Checks three layouts: rows that wrap at a width, columns filled in turn, and columns where the
 * shortest is filled next. Their static functions are given bare sizes and compared with positions
 * worked out by hand. The same layouts then place real children in a hosting view, whose frames
 * are read back. A last test draws sample arrangements to image files.
 */
#include "app/ui/flow_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/render/view_renderer.h"

namespace zorb::appui {
namespace {

using ui::Point;
using ui::Rect;
using ui::Size;

TEST(OverflowLayoutTest, WrapsOnlyWhenTheNextChildWouldPassTheWidth) {
  // With spacing 10 the children start at x 0, 50 and 100. At width 130 the third moves to y 20 +
  // 10 = 30, which leaves a widest row of 90 and a height of 50. At width 10 the rows start at y
  // 10, 40 and 70, and 70 + 20 gives the height of 90.
  const std::vector<Size> three(3, Size{40, 20});
  struct Case {
    double width;
    Size size;
    Point third;
  };
  static const Case cases[] = {
      {130, {90, 50}, {0, 30}},    // third would end at 140 > 130
      {140, {140, 20}, {100, 0}},  // 140 is not greater than 140
      // The unspecified width: one per row, each overflowing; even the first
      // child starts a new row, one spacing down.
      {10, {40, 90}, {0, 70}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto rows = OverflowLayout::rows(three, c.width, 10);
    EXPECT_EQ(rows.size, c.size);
    EXPECT_EQ(rows.offsets[2], c.third);
  }
  EXPECT_EQ(OverflowLayout::rows({}, 100, 10).size, (Size{0, 0}));
}

// Lays out real children in the declarative host and reads their frames.
struct Hosted {
  // Children are tagged "c0", "c1" and so on in the order of sizes, and layout runs before the
  // constructor ends, so frame() can be called at once.
  Hosted(std::shared_ptr<ui::CustomLayout> layout, const std::vector<Size>& sizes, Size hostSize) {
    std::vector<ui::Node> children;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      children.push_back(ui::nodes::Rectangle()
                             .frame(sizes[i].width, sizes[i].height)
                             .accessibilityIdentifier("c" + std::to_string(i)));
    }
    // The top leading alignment pins a layout smaller than the host to the host's origin; a
    // centred one would shift the expected frames.
    host = std::make_shared<ui::HostingView>(ui::nodes::LayoutNode(std::move(layout), std::move(children))
                                                 .frame(hostSize.width, hostSize.height, ui::Alignment::topLeading()));
    host->setFrame({0, 0, hostSize.width, hostSize.height});
    host->layoutIfNeeded();
  }
  // Converts to the host's coordinates, since a child may sit inside other views. A missing child
  // records a failure and yields an empty rectangle, so the test goes on without a null access.
  Rect frame(std::size_t i) const {
    const ui::View* v = find(host.get(), "c" + std::to_string(i));
    EXPECT_NE(v, nullptr) << i;
    return v ? v->convert(v->bounds(), host.get()) : Rect{};
  }
  // Searches depth first, starting with the view itself, and returns the first match or null.
  static const ui::View* find(const ui::View* v, const std::string& id) {
    if (v->accessibilityIdentifier() == id) return v;
    for (auto& s : v->subviews()) {
      if (const ui::View* f = find(s.get(), id)) return f;
    }
    return nullptr;
  }
  std::shared_ptr<ui::HostingView> host;
};

TEST(OverflowLayoutTest, HostPlacesChildrenInRows) {
  Hosted h(std::make_shared<OverflowLayout>(10), std::vector<Size>(3, Size{40, 20}), {130, 200});
  EXPECT_EQ(h.frame(0), (Rect{0, 0, 40, 20}));
  EXPECT_EQ(h.frame(1), (Rect{50, 0, 40, 20}));
  EXPECT_EQ(h.frame(2), (Rect{0, 30, 40, 20}));
}

TEST(MosaicLayoutTest, DealsChildrenRoundRobinAtTheColumnWidth) {
  const std::vector<Size> ideal{{100, 100}, {100, 300}, {200, 100}, {50, 50}, {100, 200}};
  // Two columns of width 50 with spacing 6 start at x 0 and 56, and child i goes to column i % 2
  // whatever the heights. Heights scale with the width: 100 by 300 becomes 50 by 150, and 200 by
  // 100 becomes 50 by 25. The fifth child therefore starts at 50 + 6 + 25 + 6 = 87, and the second
  // column ends at 150 + 6 + 50 = 206, the total height.
  auto frames = MosaicLayout::frames(ideal, 2, 50, 6);
  const std::vector<Rect> expected{
      {0, 0, 50, 50}, {56, 0, 50, 150}, {0, 56, 50, 25}, {56, 156, 50, 50}, {0, 87, 50, 100}};
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(MosaicLayout::size(frames, 2, 50, 6), (Size{106, 206}));
  // Columns without a child add no width: one child in three columns gives 50, not 162.
  EXPECT_EQ(MosaicLayout::size(MosaicLayout::frames({{10, 10}}, 3, 50, 6), 3, 50, 6), (Size{50, 50}));
  EXPECT_EQ(MosaicLayout::size({}, 2, 50, 6), (Size{0, 0}));

  Hosted h(std::make_shared<MosaicLayout>(2, 50, 6), {{100, 100}, {100, 300}, {200, 100}}, {300, 300});
  EXPECT_EQ(h.frame(1).origin, (Point{56, 0}));
  EXPECT_EQ(h.frame(2).origin, (Point{0, 56}));
}

TEST(VerticalWaterfallLayoutTest, EachChildGoesToTheShortestColumn) {
  const std::vector<double> heights{100, 50, 30, 10};
  int measured = 0;
  auto measure = [&](std::size_t i, double columnWidth) {
    ++measured;
    return Size{columnWidth, heights[i]};
  };
  // The column width is (206 - 6) / 2 = 100, so the second column starts at 106. With vertical
  // spacing 4 the third child goes under the 50 high one, at 54, and ends at 84; the fourth
  // follows at 88, still above the first column's 104. The total height is 100, without a trailing
  // spacing.
  auto cache = VerticalWaterfallLayout::arrange(heights.size(), measure, 2, 206, 6, 4);
  // One measurement per child, whichever column it ends in.
  EXPECT_EQ(measured, 4);
  EXPECT_EQ(cache.items.at(0).position, (Point{0, 0}));
  EXPECT_EQ(cache.items.at(1).position, (Point{106, 0}));
  EXPECT_EQ(cache.items.at(2).position, (Point{106, 54}));
  EXPECT_EQ(cache.items.at(3).position, (Point{106, 88}));  // 88 < 104
  EXPECT_EQ(cache.size, (Size{206, 100}));

  // Equal heights: the lower-indexed column wins.
  auto equal = VerticalWaterfallLayout::arrange(
      3, [](std::size_t, double w) { return Size{w, 10}; }, 2, 100, 0, 0);
  EXPECT_EQ(equal.items.at(2).position, (Point{0, 10}));

  // With no width to share out, the result is an empty arrangement rather than columns of negative
  // width.
  auto none = VerticalWaterfallLayout::arrange(3, measure, 2, 0, 6, 4);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.size, (Size{0, 0}));
}

TEST(VerticalWaterfallLayoutTest, HostPlacesFromTheCachedArrangement) {
  // The children are 10 wide in columns of 100 and still sit at their column's left edge.
  Hosted h(std::make_shared<VerticalWaterfallLayout>(2, 6, 4), {{10, 100}, {10, 50}, {10, 30}}, {206, 400});
  EXPECT_EQ(h.frame(0).origin, (Point{0, 0}));
  EXPECT_EQ(h.frame(1).origin, (Point{106, 0}));
  EXPECT_EQ(h.frame(2).origin, (Point{106, 54}));
}

// Draws the layouts to PNG files (renders/shared-views in the build folder)
// for people to look at; the check is only that drawing works.
TEST(FlowLayoutsRenderTest, DrawsOverflowAndWaterfallArrangements) {
  using namespace ui::nodes;
  const ui::Color palette[] = {*ui::Color::fromHex("#4f7cff"), *ui::Color::fromHex("#ff8a3d"),
                               *ui::Color::fromHex("#34c759"), *ui::Color::fromHex("#af52de")};
  auto tiles = [&](const std::vector<Size>& sizes) {
    std::vector<ui::Node> children;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // Width 0: take the width the layout offers.
      const std::optional<double> width = sizes[i].width > 0 ? std::optional(sizes[i].width) : std::nullopt;
      children.push_back(Rectangle().fill(palette[i % 4]).frame(width, sizes[i].height));
    }
    return children;
  };
  const std::vector<Size> chips{{60, 24}, {90, 24}, {40, 24}, {120, 24}, {70, 24}, {50, 24}, {100, 24}};
  const std::vector<Size> photos{{0, 120}, {0, 60}, {0, 90}, {0, 40}, {0, 110}, {0, 70}, {0, 50}};
  struct Picture {
    const char* name;
    ui::Node node;
  };
  const Picture pictures[] = {
      {"overflow_layout.png", LayoutNode(std::make_shared<OverflowLayout>(8), tiles(chips))},
      {"waterfall_layout.png", LayoutNode(std::make_shared<VerticalWaterfallLayout>(3, 6, 6), tiles(photos))},
      {"mosaic_layout.png", LayoutNode(std::make_shared<MosaicLayout>(2, 100, 6),
                                       tiles({{100, 100}, {100, 160}, {200, 100}, {100, 60}, {80, 100}}))},
  };
  // ZORB_RENDER_DIR is a macro that the build must define.
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR) / "shared-views";
  // Creates missing parents too and accepts a folder that already exists, so a second run gets
  // past this step.
  std::filesystem::create_directories(dir);
  for (const auto& p : pictures) {
    // The padding leaves 300 - 24 = 276 for the layout, so the three waterfall columns are (276 -
    // 12) / 3 = 88 wide.
    auto host = std::make_shared<ui::HostingView>(p.node.padding(12).frame(300, 320, ui::Alignment::topLeading()));
    host->setFrame({0, 0, 300, 320});
    host->layoutIfNeeded();
    EXPECT_TRUE(ui::ViewRenderer::writePng(*host, dir / p.name, {.scale = 1}).ok()) << p.name;
  }
}

}  // namespace
}  // namespace zorb::appui
