// How declarative content meets the window's unsafe edges: views grown past
// the safe area report their overlap with it, and scroll views reaching an
// unsafe edge extend through it with their content inset by as much.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui {
namespace {

using namespace nodes;

class SafeAreaTest : public HostingFixture {};

// A plain view made for a hosted node, tagged so the test can find it.
Node hostedView(const std::string& id) {
  return Hosted([id] {
    auto v = std::make_shared<View>();
    v->accessibilityIdentifier = id;
    return v;
  });
}

TEST_F(SafeAreaTest, AViewUnderIgnoresSafeAreaReportsItsOverlapWithTheUnsafeEdges) {
  const struct {
    const char* name;
    EdgeSet edges;
    EdgeInsets expected;
  } cases[] = {
      {"all edges", Edge::all, {47, 0, 34, 0}},
      {"top only", Edge::top, {47, 0, 0, 0}},
      {"bottom only", Edge::bottom, {0, 0, 34, 0}},
  };
  for (const auto& c : cases) {
    // Wrapped in a modifier placed inside the safe area, as a screen with
    // an identifier is.
    auto h = host(hostedView("screen").ignoresSafeArea(c.edges).accessibilityIdentifier("wrapper"));
    View* screen = find(h.get(), "screen");
    ASSERT_NE(screen, nullptr) << c.name;
    EXPECT_EQ(screen->safeAreaInsets(), c.expected) << c.name;
    EXPECT_EQ(find(h.get(), "wrapper")->safeAreaInsets(), EdgeInsets{}) << c.name;
    h->removeFromSuperview();
  }
}

TEST_F(SafeAreaTest, AViewInsideTheSafeAreaReportsNoInsets) {
  auto h = host(VStack({hostedView("inside").frame(100, 100), Spacer()}));
  EXPECT_EQ(find(h.get(), "inside")->safeAreaInsets(), EdgeInsets{});
}

// The first scroll view in `v`'s tree.
ui::ScrollView* firstScroll(View* v) {
  if (auto* s = dynamic_cast<ui::ScrollView*>(v)) return s;
  for (auto& c : v->subviews()) {
    if (ui::ScrollView* s = firstScroll(c.get())) return s;
  }
  return nullptr;
}

Node rows(int count) {
  std::vector<Node> list;
  for (int i = 0; i < count; ++i) {
    list.push_back(Rectangle().frame(std::nullopt, 40).accessibilityIdentifier("row" + std::to_string(i)));
  }
  return VStack({.spacing = 0}, std::move(list));
}

TEST_F(SafeAreaTest, AScrollViewReachingAnUnsafeEdgeExtendsThroughItAndInsetsItsContent) {
  // Below a header: only the bottom edge is reached.
  auto h = host(VStack({.spacing = 0}, {Rectangle().frame(std::nullopt, 100),
                                        nodes::ScrollView(rows(30)).accessibilityIdentifier("list")}));
  ui::ScrollView* scroll = firstScroll(h.get());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->convert(scroll->bounds(), nullptr), (Rect{0, 147, 390, 697}));
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{0, 0, 34, 0}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  // Scrolled to its end, the last row sits fully above the home indicator.
  scroll->setContentOffset(scroll->maximumContentOffset());
  View* last = find(h.get(), "row29");
  EXPECT_DOUBLE_EQ(last->convert(last->bounds(), nullptr).maxY(), 844 - 34);
  h->removeFromSuperview();

  // Filling the safe area: both edges, and it rests with its first row
  // below the status bar.
  h = host(nodes::ScrollView(rows(30)));
  scroll = firstScroll(h.get());
  EXPECT_EQ(scroll->convert(scroll->bounds(), nullptr), (Rect{0, 0, 390, 844}));
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{47, 0, 34, 0}));
  View* first = find(h.get(), "row0");
  EXPECT_DOUBLE_EQ(first->convert(first->bounds(), nullptr).minY(), 47);
}

TEST_F(SafeAreaTest, AScrollViewInsideAnotherScrollsContentOrAcrossItsAxisKeepsItsFrame) {
  auto h = host(VStack({.spacing = 0},
                       {Rectangle().frame(std::nullopt, 100),
                        nodes::ScrollView(ScrollAxis::horizontal, HStack({Rectangle().frame(600, 50)}), false)
                            .frame(std::nullopt, 663)}));
  ui::ScrollView* sideways = firstScroll(h.get());
  ASSERT_NE(sideways, nullptr);
  EXPECT_EQ(sideways->convert(sideways->bounds(), nullptr), (Rect{0, 147, 390, 663}));
  h->removeFromSuperview();

  h = host(nodes::ScrollView(VStack({.spacing = 0}, {Rectangle().frame(std::nullopt, 700),
                                              nodes::ScrollView(rows(10)).frame(std::nullopt, 63)})));
  ui::ScrollView* outer = firstScroll(h.get());
  ASSERT_NE(outer, nullptr);
  ui::ScrollView* inner = firstScroll(outer->subviews().front().get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->bounds().height(), 63);
}

}  // namespace
}  // namespace zorb::ui
