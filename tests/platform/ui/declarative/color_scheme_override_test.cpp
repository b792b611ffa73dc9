#include "platform/ui/declarative/color_scheme_override.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

class ColorSchemeOverrideTest : public HostingFixture {
 protected:
  static ui::ScrollView* firstScrollView(View* v) {
    if (auto* s = dynamic_cast<ui::ScrollView*>(v)) return s;
    for (auto& child : v->subviews()) {
      if (auto* s = firstScrollView(child.get())) return s;
    }
    return nullptr;
  }
};

// A card inside a forced appearance leaves with its transition, or at once
// without an animation, whether its state lives in the forced content or
// around it (the forced content's host is measured by its parent, which
// evaluates it before its own pass), and is gone once it has left.
TEST_F(ColorSchemeOverrideTest, ViewsRemovedInAForcedAppearanceFinishLeaving) {
  for (const bool stateInside : {true, false}) {
    SCOPED_TRACE(stateInside ? "state inside the forced content" : "state around it");
    std::optional<State<bool>> shown;
    auto card = [](bool show) {
      return show ? Rectangle().frame(100, 40).accessibilityIdentifier("card").transition(AnyTransition::opacity())
                  : EmptyNode();
    };
    Node content = stateInside
                       ? ColorSchemeOverride(UserInterfaceStyle::dark, Component([&shown, card](BuildContext& ctx) {
                                               shown = ctx.state<bool>(true);
                                               return VStack({card(shown->get()), Rectangle().frame(10, 10)});
                                             }))
                       : Component([&shown, card](BuildContext& ctx) {
                           shown = ctx.state<bool>(true);
                           return ColorSchemeOverride(UserInterfaceStyle::dark,
                                                      VStack({card(shown->get()), Rectangle().frame(10, 10)}));
                         });
    auto h = std::make_shared<HostingView>(content);
    h->animationMode = AnimationMode::stepped;
    h->setFrame(window->bounds());
    root->view()->addSubview(h);
    window->layoutIfNeeded();
    View* shownCard = find(h.get(), "card");
    ASSERT_NE(shownCard, nullptr);
    EXPECT_EQ(shownCard->traitCollection().userInterfaceStyle, UserInterfaceStyle::dark);

    shown->set(false);
    clock.advance(0);
    EXPECT_EQ(find(h.get(), "card"), nullptr) << "gone at once without an animation";

    shown->set(true);
    clock.advance(0);
    ASSERT_NE(find(h.get(), "card"), nullptr);
    withAnimation(Animation::linear(1), [&] { shown->set(false); });
    clock.advance(0.5);
    clock.advance(0.6);
    EXPECT_EQ(find(h.get(), "card"), nullptr) << "gone once the animation ended";
    h->removeFromSuperview();
  }
}

// A forced appearance is no boundary for the safe area: a scroll view in it
// reaches through the unsafe edges and insets its content by as much, as
// one outside it does, while plain content stays in the safe area.
TEST_F(ColorSchemeOverrideTest, AScrollViewInAForcedAppearanceReachesTheWindowsEdges) {
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced dark" : "plain");
    Node list = nodes::ScrollView(ScrollAxis::vertical, VStack({Rectangle().frame(100, 2000)}));
    auto h = host(forced ? ColorSchemeOverride(UserInterfaceStyle::dark, list) : list);
    ui::ScrollView* scroll = firstScrollView(h.get());
    ASSERT_NE(scroll, nullptr);
    const Rect frame = scroll->superview()->convert(scroll->frame(), window.get());
    EXPECT_DOUBLE_EQ(frame.minY(), 0);
    EXPECT_DOUBLE_EQ(frame.maxY(), 844);
    EXPECT_DOUBLE_EQ(scroll->adjustedContentInset().top, 47);
    EXPECT_DOUBLE_EQ(scroll->adjustedContentInset().bottom, 34);
    h->removeFromSuperview();
  }
  auto h = host(ColorSchemeOverride(UserInterfaceStyle::dark,
                                    VStack({Rectangle().frame(100, 40).accessibilityIdentifier("card"), Spacer()})));
  View* card = find(h.get(), "card");
  ASSERT_NE(card, nullptr);
  EXPECT_DOUBLE_EQ(card->convert(card->bounds(), window.get()).minY(), 47) << "below the status bar";
}

// A page beside the visible one, off screen, lays its forced appearance's
// content out at its full width, as it will show when scrolled to.
TEST_F(ColorSchemeOverrideTest, AForcedAppearanceOffScreenKeepsItsWidth) {
  auto pager = std::make_shared<ui::ScrollView>();
  pager->setFrame(window->bounds());
  pager->setContentSize({780, 844});
  root->view()->addSubview(pager);
  auto page = std::make_shared<HostingView>(
      ColorSchemeOverride(UserInterfaceStyle::dark, VStack({Rectangle().accessibilityIdentifier("fill")})));
  page->setFrame({390, 0, 390, 844});
  pager->addSubview(page);
  window->layoutIfNeeded();
  View* fill = find(page.get(), "fill");
  ASSERT_NE(fill, nullptr);
  const Rect frame = fill->convert(fill->bounds(), page.get());
  EXPECT_DOUBLE_EQ(frame.width(), 390);
  EXPECT_DOUBLE_EQ(frame.minY(), 47);
  EXPECT_DOUBLE_EQ(frame.maxY(), 810);
}

// Only the scheme is forced: the content sees the environment of its place,
// values, colours and fonts set around it, and follows their changes.
TEST_F(ColorSchemeOverrideTest, TheContentSeesTheEnvironmentAroundIt) {
  static const EnvironmentKey<int> kLevel{"testLevel", 0};
  std::optional<State<int>> level;
  std::vector<int> seen;
  auto h = host(Component([&](BuildContext& ctx) {
    level = ctx.state<int>(1);
    Node inner = Component([&](BuildContext& c) {
      seen.push_back(c.environment(kLevel));
      return Text("Inside").accessibilityIdentifier("text");
    });
    return ColorSchemeOverride(UserInterfaceStyle::dark, inner)
        .environment(kLevel, level->get())
        .foregroundColor(Color::system(SystemColor::systemRed))
        .font(Font::preferred(TextStyle::title1));
  }));
  View* tagged = find(h.get(), "text");
  ASSERT_NE(tagged, nullptr);
  auto* text = dynamic_cast<Label*>(tagged->subviews().empty() ? tagged : tagged->subviews().front().get());
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 1);
  EXPECT_EQ(text->textColor, Color::system(SystemColor::systemRed));
  EXPECT_EQ(text->font().pointSize(), Font::preferred(TextStyle::title1).pointSize());
  EXPECT_EQ(text->traitCollection().userInterfaceStyle, UserInterfaceStyle::dark);

  level->set(2);
  clock.advance(0);
  EXPECT_EQ(seen.back(), 2) << "a changed value reaches the content";
}

// A forced appearance sized to its content grows and shrinks with it when
// state inside it adds or takes away a row: the bar at the bottom of the
// screen stays on its bottom edge, and the row above it shows in full
// rather than the content spilling out of a frame measured before.
TEST_F(ColorSchemeOverrideTest, SizedToItsContentItFollowsStateInsideIt) {
  std::optional<State<bool>> rowShown;
  Node bar = ColorSchemeOverrideSizedToContent(UserInterfaceStyle::dark, Component([&](BuildContext& ctx) {
                                                 rowShown = ctx.state<bool>(false);
                                                 std::vector<Node> rows;
                                                 if (rowShown->get()) rows.push_back(Rectangle().frame(100, 30).accessibilityIdentifier("row"));
                                                 rows.push_back(Rectangle().frame(100, 50).accessibilityIdentifier("field"));
                                                 return VStack({.spacing = 10}, rows);
                                               }));
  auto h = host(VStack({Spacer(), bar}));
  auto fieldFrame = [&] {
    View* field = find(h.get(), "field");
    return field ? field->convert(field->bounds(), window.get()) : Rect{};
  };
  ASSERT_DOUBLE_EQ(fieldFrame().maxY(), 810);
  for (const bool shown : {true, false, true}) {
    SCOPED_TRACE(shown ? "row shown" : "row gone");
    rowShown->set(shown);
    clock.advance(0);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(fieldFrame().maxY(), 810) << "the field stays on the safe area's bottom edge";
    View* field = find(h.get(), "field");
    View* host = field;
    while (host && !dynamic_cast<ColorSchemeHostingView*>(host)) host = host->superview();
    ASSERT_NE(host, nullptr);
    const Rect hostFrame = host->convert(host->bounds(), window.get());
    EXPECT_DOUBLE_EQ(hostFrame.minY(), fieldFrame().minY() - (shown ? 40 : 0)) << "the host's top is the content's";
  }
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
