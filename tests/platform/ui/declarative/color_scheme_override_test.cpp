#include "platform/ui/declarative/color_scheme_override.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

class ColorSchemeOverrideTest : public HostingFixture {};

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

}  // namespace
}  // namespace zorb::ui::declarative_tests
