/*
 * Lays out small stacks of fixed-size tiles in a hosting view and compares the resulting frames,
 * to show that separators appear between children and nowhere else. The helpers build the host and
 * look up frames by identifier.
 */
#include "app/ui/separated_stacks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/declarative/hosting_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

ui::Node tile(const std::string& id) { return Rectangle().frame(40, 20).accessibilityIdentifier(id); }

// Searches the view tree depth first and converts the match to the host's coordinates, so frames
// of views at different depths can be subtracted. An unknown id fails the test and yields an empty
// rectangle instead of a crash.
ui::Rect frameOf(const std::shared_ptr<ui::HostingView>& host, const std::string& id) {
  std::function<const ui::View*(const ui::View*)> find = [&](const ui::View* v) -> const ui::View* {
    if (v->accessibilityIdentifier() == id) return v;
    for (auto& s : v->subviews()) {
      if (auto* f = find(s.get())) return f;
    }
    return nullptr;
  };
  const ui::View* v = find(host.get());
  EXPECT_NE(v, nullptr) << id;
  return v ? v->convert(v->bounds(), host.get()) : ui::Rect{};
}

std::shared_ptr<ui::HostingView> host(ui::Node root) {
  // Pinned to the top left of a larger frame, the stack keeps its natural size.
  auto h = std::make_shared<ui::HostingView>(std::move(root).frame(300, 300, ui::Alignment::topLeading()));
  h->setFrame({0, 0, 300, 300});
  h->layoutIfNeeded();
  return h;
}

TEST(SeparatedStacksTest, BulletSitsInAGapOfExactlyTheSpacing) {
  // The 4 point bullet sits within the 12 points of spacing and does not widen them.
  auto h = host(BulletedHStack({.spacing = 12, .bulletLength = 4}, {tile("a"), tile("b"), tile("c")}));
  EXPECT_EQ(frameOf(h, "b").minX() - frameOf(h, "a").maxX(), 12);
  EXPECT_EQ(frameOf(h, "c").minX() - frameOf(h, "b").maxX(), 12);
  // Nothing trails the last child.
  auto single = host(BulletedHStack({.spacing = 12}, {tile("only")}).accessibilityIdentifier("stack"));
  EXPECT_EQ(frameOf(single, "stack").size.width, 40);
}

TEST(SeparatedStacksTest, DividersGoOnlyBetweenChildren) {
  auto h = host(DividedVStack({.leadingMargin = 16}, {tile("a"), tile("b")}).accessibilityIdentifier("stack"));
  const double gap = frameOf(h, "b").minY() - frameOf(h, "a").maxY();
  EXPECT_GT(gap, 0);
  // Two tiles of 20 plus one gap, so nothing is added at either end.
  EXPECT_EQ(frameOf(h, "stack").size.height, 40 + gap);
  auto one = host(DividedVStack({}, {tile("x")}).accessibilityIdentifier("stack"));
  EXPECT_EQ(frameOf(one, "stack").size.height, 20);
}

}  // namespace
}  // namespace zorb::appui
