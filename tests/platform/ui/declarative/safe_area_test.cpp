// How declarative content meets the window's unsafe edges: views grown past
// the safe area report their overlap with it, scroll views reaching an
// unsafe edge extend through it with their content inset by as much, and a
// shown keyboard is part of the safe area unless a view ignores its region.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui {
namespace {

using namespace nodes;

class SafeAreaTest : public HostingFixture {
 protected:
  // The bottom, in window coordinates, of the view with the id.
  static double bottomOf(View* host, const std::string& id) {
    View* v = find(host, id);
    return v ? v->convert(v->bounds(), nullptr).maxY() : -1;
  }
};

// A plain view made for a hosted node, tagged so the test can find it.
Node hostedView(const std::string& id) {
  return Hosted([id] {
    auto v = std::make_shared<View>();
    v->setAccessibilityIdentifier(id);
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

// The first view of type T in `v`'s tree (depth first).
template <typename T>
T* firstOf(View* v) {
  if (auto* t = dynamic_cast<T*>(v)) return t;
  for (auto& c : v->subviews()) {
    if (T* t = firstOf<T>(c.get())) return t;
  }
  return nullptr;
}

ui::ScrollView* firstScroll(View* v) { return firstOf<ui::ScrollView>(v); }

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

// The phone's keyboard of 336 points has its top at 844 - 336 = 508; the
// container's safe area ends at 810 and the window at 844.
TEST_F(SafeAreaTest, AViewKeepsClearOfAShownKeyboardUnlessItIgnoresTheKeyboardRegion) {
  const struct {
    const char* name;
    std::optional<SafeAreaRegions> ignored;  // none: the view keeps the whole safe area
    double withKeyboard;
    double withoutKeyboard;
  } cases[] = {
      {"keeps the safe area", std::nullopt, 508, 810},
      {"ignores the keyboard", SafeAreaRegion::keyboard, 810, 810},
      {"ignores the container", SafeAreaRegion::container, 508, 844},
      {"ignores both", SafeAreaRegion::all, 844, 844},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node fill = ColorNode(Color::black()).accessibilityIdentifier("fill");
    if (c.ignored) fill = fill.ignoresSafeArea(*c.ignored, Edge::bottom);
    // Beside a column whose rows keep their frames as the keyboard comes
    // and goes, under a parent that moves with it.
    auto h = host(ZStack({fill, VStack({Rectangle().frame(std::nullopt, 100).accessibilityIdentifier("row"), Spacer()})}));
    EXPECT_DOUBLE_EQ(bottomOf(h.get(), "fill"), c.withoutKeyboard);
    window->showKeyboard(336);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(bottomOf(h.get(), "fill"), c.withKeyboard);
    EXPECT_DOUBLE_EQ(bottomOf(h.get(), "row"), 147) << "the top stays where it was";
    window->hideKeyboard();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(bottomOf(h.get(), "fill"), c.withoutKeyboard) << "back once the keyboard is gone";
    h->removeFromSuperview();
  }
}

TEST_F(SafeAreaTest, OnlyTheKeyboardsOverlapWithTheHostComesOff) {
  // A host ending above the keyboard's top is not covered; one reaching
  // 100 points into it loses those 100 points.
  for (const double hostBottom : {450.0, 608.0}) {
    SCOPED_TRACE(hostBottom);
    auto h = std::make_shared<HostingView>(ColorNode(Color::black()).accessibilityIdentifier("fill"));
    h->setFrame({0, 100, 390, hostBottom - 100});
    root->view()->addSubview(h);
    window->showKeyboard(336);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(bottomOf(h.get(), "fill"), std::min(hostBottom, 508.0));
    window->hideKeyboard();
    h->removeFromSuperview();
  }
}

TEST_F(SafeAreaTest, AHostThatLeavesTheKeyboardOutOrIgnoresTheSafeAreaKeepsItsContentUnderTheKeyboard) {
  Node content = ColorNode(Color::black()).accessibilityIdentifier("fill");
  auto ignoring = host(content);
  ignoring->setAvoidsKeyboard(false);
  auto whole = host(content);
  whole->respectsSafeArea = false;
  window->showKeyboard(336);
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomOf(ignoring.get(), "fill"), 810) << "the container's safe area still holds";
  EXPECT_DOUBLE_EQ(bottomOf(whole.get(), "fill"), 844);
}

// A focused field low in a scroll view comes out from under the keyboard,
// whether a bar sits between the two or the scroll view reaches the
// keyboard itself; one already clear stays, and the keyboard going gives
// the room back: the content, fitting again, rests at its start.
TEST_F(SafeAreaTest, AScrollViewKeepsItsFocusedFieldClearOfTheKeyboard) {
  const struct {
    const char* name;
    double above;         // the height of the content above the field
    bool bar;             // a bar of 60 points along the bottom
    double visibleBottom;  // where the field must end at most with the keyboard
    bool moves;
  } cases[] = {
      {"low, above a bar", 500, true, 508 - 60, true},
      {"low, reaching the keyboard", 500, false, 508, true},
      {"already clear", 100, true, 508 - 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Binding<std::string> text([] { return std::string(); }, [](std::string) {});
    Node form = nodes::ScrollView(VStack({.spacing = 0}, {Rectangle().frame(std::nullopt, c.above),
                                                         nodes::TextField("", text).frame(std::nullopt, 30),
                                                         Rectangle().frame(std::nullopt, 100)}));
    if (c.bar) form = form.safeAreaInset(Edge::bottom, Rectangle().frame(std::nullopt, 60));
    auto h = host(form);
    ui::ScrollView* scroll = firstScroll(h.get());
    ASSERT_NE(scroll, nullptr);
    View* field = firstOf<ui::TextField>(h.get());
    ASSERT_NE(field, nullptr);
    auto fieldBottom = [field] { return field->convert(field->bounds(), nullptr).maxY(); };
    const Point start = scroll->contentOffset();
    const double bottom = fieldBottom();
    EXPECT_EQ(bottom > c.visibleBottom, c.moves) << "where the keyboard and the bar will be";

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(window->isKeyboardVisible());
    window->layoutIfNeeded();
    if (c.moves) {
      EXPECT_DOUBLE_EQ(fieldBottom(), c.visibleBottom) << "just clear";
    } else {
      EXPECT_EQ(scroll->contentOffset(), start);
    }

    field->resignFirstResponder();
    ASSERT_FALSE(window->isKeyboardVisible());
    window->layoutIfNeeded();
    EXPECT_EQ(scroll->contentOffset(), start);
    EXPECT_DOUBLE_EQ(fieldBottom(), bottom);
    h->removeFromSuperview();
  }
}

// A forced appearance is no boundary for the keyboard's region either: its
// content keeps clear of the keyboard, and a background in it that ignores
// that region reaches the container's end as one outside would.
TEST_F(SafeAreaTest, AForcedAppearancePassesTheKeyboardRegionToItsContent) {
  Node bar = VStack({Spacer(), Rectangle().frame(std::nullopt, 40).accessibilityIdentifier("bar")})
                 .background(ColorNode(Color::black()).accessibilityIdentifier("bg").ignoresSafeArea(SafeAreaRegion::keyboard));
  auto h = host(ColorSchemeOverride(UserInterfaceStyle::dark, bar));
  window->showKeyboard(336);
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomOf(h.get(), "bar"), 508);
  EXPECT_DOUBLE_EQ(bottomOf(h.get(), "bg"), 810);
  window->hideKeyboard();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomOf(h.get(), "bar"), 810);
}

}  // namespace
}  // namespace zorb::ui
