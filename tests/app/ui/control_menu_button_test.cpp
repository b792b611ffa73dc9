/*
 * Checks the content of a menu row and how the row acts when tapped, both inside a presented menu
 * and on its own. Inside a menu, a tap starts the dismissal at once and the row's action follows a
 * little later. Outside a menu there is nothing to dismiss and the action simply runs. The look is
 * measured from real layout at two text sizes, and the pressed effect is summed over a view and
 * its ancestors.
 */
#include "app/ui/control_menu_button.h"

#include <gtest/gtest.h>

#include "app/ui/control_menu_host_view_controller.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(IconTitleContentTest, RoleAndSubtitleShapeColourLabelAndHint) {
  // Subtitle and role act on different outputs. A subtitle is joined to the label after a comma,
  // while the destructive role sets the hint and the red colour. The cancel role changes neither.
  static const struct {
    std::optional<std::string> subtitle;
    std::optional<ButtonRole> role;
    std::string label;
    std::string hint;
    ui::SystemColor color;
  } cases[] = {
      {std::nullopt, std::nullopt, "Rename", "", ui::SystemColor::label},
      {"Only for you", ButtonRole::cancel, "Rename, Only for you", "", ui::SystemColor::label},
      {std::nullopt, ButtonRole::destructive, "Rename", "This action cannot be undone", ui::SystemColor::systemRed},
  };
  for (const auto& c : cases) {
    IconTitleContent content{std::nullopt, "Rename", c.subtitle, c.role};
    EXPECT_EQ(content.accessibilityLabel(), c.label);
    EXPECT_EQ(content.accessibilityHint(), c.hint);
    EXPECT_EQ(content.roleColor(), ui::Color::system(c.color));
  }
}

TEST(IconTitleContentTest, MetricsGrowWithTextSizeAndRowWithoutIconStartsAtPadding) {
  ui::TraitCollection large;
  // Despite the variable's name this is an accessibility category. The category called large is
  // the default one, which the padding check below compares against.
  large.preferredContentSizeCategory = ui::ContentSizeCategory::accessibilityMedium;
  for (const auto& traits : {ui::TraitCollection{}, large}) {
    ui::TestApp app({.traits = traits});
    app.setRoot(VStack({IconTitleContent{std::nullopt, "Rename", std::nullopt, std::nullopt}.body()}));
    app.layout();
    const ui::View* title = app.find(ui::byText("Rename"));
    ASSERT_NE(title, nullptr);
    // The padding is 16 at the default size and scales with text otherwise: 16 * 28 / 17 is about
    // 26.35, hence the tolerance in the comparison.
    const double pad = traits.preferredContentSizeCategory == ui::ContentSizeCategory::large ? 16 : 16 * 28.0 / 17;
    EXPECT_NEAR(app.frameInWindow(*title).minX(), pad, 1e-6);
  }
}

TEST(ControlMenuButtonTest, RowInsideMenuStartsDismissalThenRunsActionLater) {
  ui::TestApp app;
  auto overlay = std::make_shared<ControlMenuHostViewController>();
  app.setRoot(overlay);
  app.layout();
  int dismissals = 0, renamed = 0;
  overlay->present(ControlMenu::EdgePreference::automatic, ControlMenu::Blur::withFraction(0.08),
                   ui::UserInterfaceStyle::light, [&] { ++dismissals; },
                   [&] {
                     // The rows are built inside the content closure, so they belong to the
                     // presented menu and their taps can reach its dismissal.
                     return ControlMenuSection({ControlMenuButton(std::nullopt, "Rename", std::nullopt, std::nullopt,
                                                                  [&] { ++renamed; }),
                                                ControlMenuDivider(),
                                                ControlMenuButton(std::nullopt, "Delete", std::nullopt,
                                                                  ButtonRole::destructive, [] {})});
                   },
                   {300, 700, 44, 44});
  app.advance(0.01);
  app.tap(*app.find(ui::byText("Rename")));
  // Dismissal has happened by the time the tap returns. Both counters are read before the clock
  // moves, which is what shows the order of the two.
  EXPECT_EQ(dismissals, 1);
  EXPECT_EQ(renamed, 0);
  // The delayed action needs the clock to advance; without this step it would still be pending.
  app.advance(0.1);
  EXPECT_EQ(renamed, 1);
}

// Scale and opacity that the views from `v` up to the window give it.
std::pair<double, double> scaleAndAlphaOf(const ui::View* v) {
  double scale = 1, alpha = 1;
  for (; v; v = v->superview()) {
    if (!v->transform().isIdentity()) scale *= v->transform().a;
    alpha *= v->alpha();
  }
  return {scale, alpha};
}

TEST(ControlMenuButtonTest, APressedRowShrinksAndDims) {
  ui::TraitCollection large;
  large.preferredContentSizeCategory = ui::ContentSizeCategory::accessibilityMedium;
  for (const auto& traits : {ui::TraitCollection{}, large}) {
    ui::TestApp app({.traits = traits});
    app.setRoot(VStack({ControlMenuButton(ui::Image::systemNamed("trash", 30), "Delete", "Removes the chat",
                                          ButtonRole::destructive, [] {})}));
    app.layout();
    const ui::View* title = app.find(ui::byText("Delete"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(scaleAndAlphaOf(title), (std::pair<double, double>{1, 1}));

    // Title and subtitle are exposed as one element, so the row is found by the joined label and
    // not by either text alone.
    const ui::View* row = app.find(ui::byAccessibilityLabel("Delete, Removes the chat"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isAccessibilityElement());

    // The glyph stays 17 points at every text size.
    const ui::View* icon = app.find(ui::byType("ImageView"));
    ASSERT_NE(icon, nullptr);
    // The image is created at 30 points, so 17 shows that the row sets the size itself.
    EXPECT_EQ(app.frameInWindow(*icon).size, (ui::Size{17, 17}));

    // Taken before the press, so the finger lifts at the point where it went down, whatever the
    // shrink does to the title.
    const ui::Rect f = app.frameInWindow(*title);
    app.window().touchDown(1, {f.midX(), f.midY()});
    app.advance(0.01);
    // The title is looked up again instead of reusing the earlier pointer, which keeps the check
    // valid if the press rebuilt the row.
    auto [scale, alpha] = scaleAndAlphaOf(app.find(ui::byText("Delete")));
    EXPECT_DOUBLE_EQ(scale, 0.95);
    EXPECT_DOUBLE_EQ(alpha, 0.8);
    app.window().touchUp(1, {f.midX(), f.midY()});
    // Lets the release animation finish, so that scale and opacity are exactly 1 again.
    app.advance(0.5);
    EXPECT_EQ(scaleAndAlphaOf(app.find(ui::byText("Delete"))), (std::pair<double, double>{1, 1}));
  }
}

TEST(ControlMenuButtonTest, RowOutsideMenuRunsItsAction) {
  ui::TestApp app;
  int renamed = 0;
  app.setRoot(VStack({ControlMenuButton(std::nullopt, "Rename", std::nullopt, std::nullopt, [&] { ++renamed; })}));
  app.layout();
  app.tap(*app.find(ui::byText("Rename")));
  // The wait allows for a delayed action too, so this test says that the action runs once, not how
  // soon.
  app.advance(0.2);
  EXPECT_EQ(renamed, 1);
}

}  // namespace
}  // namespace zorb::appui
