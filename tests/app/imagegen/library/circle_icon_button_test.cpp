// The round icon buttons: disc and icon geometry per side, the loadable
// button's three states on virtual time, and the outline following the
// appearance.
#include "app/imagegen/library/circle_icon_button.h"

#include <gtest/gtest.h>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

// The icon is half the disc's size and centred, so its inset is half the radius. For size 34 the
// radius is 17 and the icon is 17 points wide, starting at 8.5. The second row keeps the geometry
// from being right only for the common 40-point button.
TEST(CircleIconButtonTest, DiscAndIconGeometry) {
  static const struct {
    double size;
    double radius;
    double icon;
  } cases[] = {{40, 20, 20}, {34, 17, 17}};
  for (const auto& c : cases) {
    CircleIconButton button("zorb-like", true, std::make_shared<ui::View>(), c.size);
    button.layoutIfNeeded();
    EXPECT_EQ(button.frame(), (ui::Rect{0, 0, c.size, c.size}));
    EXPECT_EQ(button.backgroundView()->layer().cornerRadius, c.radius);
    EXPECT_EQ(button.backgroundView()->frame(), button.bounds());
    EXPECT_EQ(button.iconImageView()->frame(), (ui::Rect{c.radius / 2, c.radius / 2, c.icon, c.icon})) << c.size;
    EXPECT_EQ(button.border().view()->frame(), button.bounds());
    EXPECT_EQ(button.subviews().back(), button.border().view()) << "the outline is on top";
  }
  LargeCircleIconButton large("xmark", false, 72);
  large.layoutIfNeeded();
  // The visible disc stays 40 points inside the 72-point square, so its inset is (72 - 40) / 2 =
  // 16. The 20-point icon sits another 10 points in, at 26.
  EXPECT_EQ(large.frame().size, (ui::Size{72, 72}));
  EXPECT_EQ(large.backgroundView()->frame(), (ui::Rect{16, 16, 40, 40}));
  EXPECT_EQ(large.backgroundView()->layer().cornerRadius, 20);
  EXPECT_EQ(large.iconImageView()->frame(), (ui::Rect{26, 26, 20, 20}));
  ASSERT_TRUE(large.backgroundColor());
  EXPECT_GT(large.backgroundColor()->alpha(), 0) << "the whole square takes touches";
}

// The states run from idle through loading and checkmark back to idle. The manual clock is
// declared before the button, so it outlives the button and any restore scheduled on it.
TEST(CircleIconButtonTest, LoadableStatesOnVirtualTime) {
  ui::ManualTimeline clock;
  auto button = std::make_shared<LoadableCircleIconButton>("square.and.arrow.down", false, 40, clock);
  auto state = [&] {
    return std::string(button->iconImageView()->isHidden() ? "-" : "I") +
           (button->activityIndicator()->isHidden() ? "-" : "S") +
           (button->checkmarkImageView()->isHidden() ? "-" : "C") + (button->isUserInteractionEnabled() ? "t" : "-");
  };
  EXPECT_EQ(state(), "I--t");
  button->setLoading(true);
  EXPECT_EQ(state(), "-S--");
  EXPECT_TRUE(button->activityIndicator()->isAnimating());
  button->finishLoading();
  EXPECT_EQ(state(), "--Ct") << "taps are taken while the checkmark shows";
  EXPECT_FALSE(button->activityIndicator()->isAnimating());
  // The checkmark gives way to the icon 1.5 s after finishLoading: still there at 1.49 s, gone
  // after the last 0.01 s.
  clock.advance(1.49);
  EXPECT_EQ(state(), "--Ct");
  clock.advance(0.01);
  EXPECT_EQ(state(), "I--t");
  // A restore pending when the button goes away touches nothing.
  button->finishLoading();
  // This drops the only owner while the restore is still 1.5 s away. Advancing by 2 s passes that
  // moment, so a callback still holding the dead button would run here.
  button.reset();
  clock.advance(2);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(CircleIconButtonTest, OutlineFollowsTheAppearance) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  auto button = std::make_shared<CircleIconButton>("zorb-like", true, std::make_shared<ui::View>(), 40);
  window->addSubview(button);
  // Starting from the window's own traits and changing just the style keeps the other traits
  // equal, so a different stroke can come only from the appearance.
  ui::TraitCollection dark = window->windowTraits();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  window->setWindowTraits(dark);
  const ui::Color inDark = *button->border().shape().strokeColor;
  // The stroke is compared with a resolved colour, label at a quarter opacity under the dark
  // traits. The outline has to be resolved again on every appearance change, or it would keep the
  // old shade.
  EXPECT_EQ(inDark, ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25).resolved(dark));
  ui::TraitCollection light = dark;
  light.userInterfaceStyle = ui::UserInterfaceStyle::light;
  window->setWindowTraits(light);
  EXPECT_NE(*button->border().shape().strokeColor, inDark);
}

TEST(CircleIconButtonTest, CapsuleSizesAndFollowsTheAppearance) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  // The 10 by 10 starting size is smaller than the capsule's content, so sizeToFit below has to
  // grow it while leaving the origin at (10, 20).
  auto capsule = std::make_shared<CapsuleButton>(ui::Rect{10, 20, 10, 10});
  EXPECT_EQ(capsule->currentTitle(), "Button Title");
  EXPECT_EQ(capsule->intrinsicContentSize().height, 40);
  capsule->setTitle("Go");
  EXPECT_EQ(capsule->intrinsicContentSize().width, 100) << "narrow content is raised to 100";
  capsule->setTitle("A much longer title than a hundred points can hold");
  EXPECT_GT(capsule->intrinsicContentSize().width, 100);
  capsule->sizeToFit();
  EXPECT_EQ(capsule->frame().origin, (ui::Point{10, 20}));
  EXPECT_EQ(capsule->frame().height(), 40);
  EXPECT_EQ(capsule->backgroundView()->frame(), capsule->bounds());
  // Half of the fixed height of 40, which makes both ends round whatever the title's width.
  EXPECT_EQ(capsule->backgroundView()->layer().cornerRadius, 20);
  // The blur must stay behind the title and the outline in front of it, so both ends of the
  // subview order are checked.
  EXPECT_EQ(capsule->subviews().front(), capsule->backgroundView());
  EXPECT_EQ(capsule->subviews().back(), capsule->border().view());

  // Dark from the start, whatever the appearance, until the first change.
  EXPECT_EQ(capsule->backgroundView()->effect->style, ui::BlurStyle::dark);
  window->addSubview(capsule);
  ui::TraitCollection traits = window->windowTraits();
  // In the dark pass the blur style stays as it was and the stroke is resolved for the window. The
  // light pass then has to change both, which shows that the capsule keeps following after its
  // first update.
  for (auto [style, blur] : {std::pair{ui::UserInterfaceStyle::dark, ui::BlurStyle::dark},
                             std::pair{ui::UserInterfaceStyle::light, ui::BlurStyle::systemThickMaterial}}) {
    traits.userInterfaceStyle = style;
    window->setWindowTraits(traits);
    EXPECT_EQ(capsule->backgroundView()->effect->style, blur);
    EXPECT_EQ(*capsule->border().shape().strokeColor,
              ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25).resolved(traits));
  }
}

}  // namespace
}  // namespace zorb::imagegen
