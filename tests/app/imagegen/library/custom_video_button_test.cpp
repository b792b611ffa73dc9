// The make-video control: the container's layout with and without an
// appendage, the outlines as point lists, the button's faces over
// progress, the modes menu on the redo face and the chevron, and menus
// closed on an upload request.
#include "app/imagegen/library/custom_video_button.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

using Mode = models::LumoraTabVideoConfig::AvailableMode;

// Where each piece of the outline ends, repeats dropped: the ends of its
// lines and of its arcs (a half circle in two quarters).
std::vector<ui::Point> corners(const ui::Path& path) {
  std::vector<ui::Point> points;
  for (const auto& e : path.elements()) {
    // Closing adds no corner of its own, since the outlines checked here already end on their
    // starting point.
    if (e.type == ui::PathElementType::closeSubpath) continue;
    const ui::Point p = e.end();
    // Only the last kept point is compared. Pieces of zero length vanish, but the starting point
    // met again at the end stays, which is why the expected lists begin and end with the same
    // point.
    if (!points.empty() && std::abs(points.back().x - p.x) < 1e-9 && std::abs(points.back().y - p.y) < 1e-9) continue;
    points.push_back(p);
  }
  return points;
}

void expectPoints(const std::vector<ui::Point>& actual, const std::vector<ui::Point>& expected) {
  // A fatal failure leaves this helper only, before the loop could index past the shorter list.
  // The calling test carries on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << i;
  }
}

TEST(CustomVideoButtonTest, OutlinesAsPointLists) {
  const ui::Path button = makeVideoOutline(100, 40, 2);
  // With height 40 the left end is a half circle of radius 20, so the top edge starts at x = 20
  // and (0, 20) is where its two quarters meet. On the right, radius 2 puts the arc ends at (98,
  // 0) and (100, 2).
  expectPoints(corners(button), {{20, 0}, {98, 0}, {100, 2}, {100, 38}, {98, 40}, {20, 40}, {0, 20}, {20, 0}});
  // The corner's arc is centred on (98, 2). This point is 1.9 away on both axes, about 2.69 in
  // all, so it falls outside the radius of 2.
  EXPECT_FALSE(button.contains({99.9, 0.1})) << "a right corner of radius 2";
  EXPECT_FALSE(button.contains({1, 1})) << "a half circle at the left end";
  EXPECT_TRUE(button.contains({99, 20}));
  const ui::Path appendage = appendageOutline({0, 0, 36, 40});
  // The mirror image of the button: small corners on the left and the half circle on the right,
  // centred on (16, 20) because 36 - 20 = 16.
  expectPoints(corners(appendage), {{2, 0}, {16, 0}, {36, 20}, {16, 40}, {2, 40}, {0, 38}, {0, 2}, {2, 0}});
  EXPECT_FALSE(appendage.contains({35.9, 0.1}));
  EXPECT_TRUE(appendage.contains({0.5, 20}));
}

// The context's closures capture the fixture, so controls built from it must not outlive the test.
// The clock and the facts can be changed while a control is alive.
struct ControlTest : ::testing::Test {
  ui::ManualTimeline clock;
  std::function<void()> upload;
  std::optional<VideoModeFacts> facts = VideoModeFacts{
      [](std::string_view g) { return g == "ios_image_tab_enable_mature_mode"; }, VideoModeFacts::User{1990}, 2026};
  // The facts are read through the fixture at each call, so a test can change them before building
  // a control. The upload hook keeps just the last handler registered, for the test to fire by
  // hand.
  VideoButtonContext context() {
    return {.timeline = &clock,
            .modes = {Mode{"Fun", "fun", std::nullopt}, Mode{"Spicy", "spicy", true}},
            .facts = [this] { return facts; },
            .onUploadRequested = [this](std::function<void()> fn) {
              upload = std::move(fn);
              return runtime::Cancellable();
            }};
  }
  // A missing menu gives an empty list, and children that are not plain actions are skipped.
  static std::vector<std::string> titles(const std::shared_ptr<ui::Menu>& menu) {
    std::vector<std::string> out;
    if (!menu) return out;
    for (const auto& child : menu->children) {
      if (auto* a = std::get_if<ui::MenuAction>(&child)) out.push_back(a->title);
    }
    return out;
  }
};

TEST_F(ControlTest, ContainerLaysOutWithAndWithoutAnAppendage) {
  CustomVideoButton control(LumoraImage{}, context());
  // Text widths depend on the font, so the expected frames are built from measured widths plus
  // fixed padding rather than written as numbers.
  const double animateWidth = control.animateButton()->sizeThatFits({}).width;
  const double menuWidth = control.animateWithMenuButton()->sizeThatFits({}).width;
  EXPECT_EQ(animateWidth, control.animateButton()->label()->sizeThatFits({1e9, 40}).width + 46);
  EXPECT_EQ(menuWidth, control.animateWithMenuButton()->imageView()->intrinsicContentSize().width + 16);
  EXPECT_EQ(control.sizeThatFits({}), (ui::Size{animateWidth + 2 + menuWidth, 40}));
  // The frame is exactly as wide as the content, so nothing is left over to centre: the button
  // starts at 0 and the chevron follows after the 2-point gap.
  control.setFrame({0, 0, animateWidth + 2 + menuWidth, 40});
  control.layoutIfNeeded();
  EXPECT_EQ(control.animateButton()->frame().origin, (ui::Point{0, 0}));
  EXPECT_EQ(control.animateButton()->rightCornerRadius, 2);
  EXPECT_EQ(control.animateWithMenuButton()->frame().minX(), animateWidth + 2);
  EXPECT_FALSE(control.animateWithMenuButton()->isHidden());
  EXPECT_TRUE(control.animateWithPromptButton()->isHidden());

  control.allowMenuButton = false;
  // A frame wider than the button makes centring visible: its middle must land on 300 / 2 = 150.
  // The fitting width also loses the gap, not just the chevron.
  control.setFrame({0, 0, 300, 40});
  control.setNeedsLayout();
  control.layoutIfNeeded();
  EXPECT_EQ(control.sizeThatFits({}).width, animateWidth);
  EXPECT_EQ(control.animateButton()->frame().midX(), 150) << "centred alone";
  EXPECT_EQ(control.animateButton()->rightCornerRadius, 20) << "a full pill";
  EXPECT_TRUE(control.animateWithMenuButton()->isHidden());
}

TEST_F(ControlTest, FacesFollowProgress) {
  CustomVideoButton control(LumoraImage{}, context());
  auto& button = *control.animateButton();
  std::vector<std::string> chosen;
  button.onModeSelected = [&](std::string m) { chosen.push_back(m); };
  EXPECT_EQ(button.label()->text(), "Make Video");
  EXPECT_FALSE(button.menuButton()->isUserInteractionEnabled()) << "a tap goes to the owner's recogniser";

  // The label is read without moving the clock, so the text must be set at once. A fraction below
  // one percent shows as 0%, yet already counts as generating.
  button.updateProgressState(0.01, false);
  EXPECT_EQ(button.label()->text(), "0%") << "0 is never animated";
  EXPECT_FALSE(button.logoView()->isHidden());
  EXPECT_TRUE(button.imageView()->isHidden());
  EXPECT_EQ(button.shimmer()->alpha(), 0.1);
  EXPECT_FALSE(button.isUserInteractionEnabled());

  button.updateProgressState(30, false);
  // A tenth of a second after the jump to 30 the label reads 3%, so it counts up on the timeline
  // instead of jumping to its target.
  clock.advance(0.1);
  EXPECT_EQ(button.label()->text(), "3%");
  button.updateProgressState(101, false);
  EXPECT_FALSE(button.logoView()->isHidden()) << "above 100 still counts as generating";

  control.isReanimate = true;
  button.isReanimate = true;
  // Exactly 100 means finished, unlike the 101 above. With the redo flag set, that brings up the
  // redo face and its menu.
  button.updateProgressState(100, false);
  EXPECT_EQ(button.label()->text(), "Redo");
  EXPECT_TRUE(button.logoView()->isHidden());
  EXPECT_EQ(button.shimmer()->alpha(), 0);
  EXPECT_TRUE(button.menuButton()->isUserInteractionEnabled()) << "a tap opens the modes menu";
  EXPECT_EQ(titles(button.menuButton()->menu), (std::vector<std::string>{"Fun", "Spicy", "Custom"}));
  // Index 1 is the second configured mode. The callback receives the mode's lowercase value, not
  // the title shown in the menu.
  std::get<ui::MenuAction>(button.menuButton()->menu->children[1]).handler();
  EXPECT_EQ(chosen, std::vector<std::string>{"spicy"});
}

TEST_F(ControlTest, ChevronUsesTheCurrentCallbackAndUploadsCloseMenus) {
  ui::ManualTimeline windowClock;
  auto window = ui::Window::make({390, 844}, {}, windowClock);
  auto control = std::make_shared<CustomVideoButton>(LumoraImage{}, context());
  window->addSubview(control);
  auto& chevron = *control->animateWithMenuButton();
  std::string chosen;
  // The callback is assigned after the control was built, and the menu item run below must still
  // reach it.
  chevron.onModeSelected = [&](std::string m) { chosen = std::move(m); };
  EXPECT_EQ(titles(chevron.menuButton()->menu), (std::vector<std::string>{"Fun", "Spicy", "Custom"}));
  std::get<ui::MenuAction>(chevron.menuButton()->menu->children[0]).handler();
  EXPECT_EQ(chosen, "fun");

  // Presenting needs the control to be in a window, whose system state records the open menu.
  ASSERT_TRUE(chevron.menuButton()->presentMenu());
  EXPECT_TRUE(window->system().menuOpen);
  // Calling an empty std::function would throw, so the test stops here if no handler was
  // registered.
  ASSERT_TRUE(upload);
  upload();
  EXPECT_FALSE(window->system().menuOpen);

  // No user manager: no menu at all.
  facts.reset();
  // Built after the facts were cleared, so its context reports none from the start.
  CustomVideoAnimateWithMenuButton bare(LumoraImage{}, context());
  EXPECT_FALSE(bare.menuButton()->menu);
}

}  // namespace
}  // namespace zorb::imagegen
