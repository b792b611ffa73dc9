#include "app/ui/kit/zb_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/kit/custom_button.h"
#include "app/ui/kit/press_animation.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

struct Host {
  ui::TestApp app;
  std::shared_ptr<ui::View> target = ui::View::make();
  std::vector<std::string> calls;

  std::shared_ptr<ZBButton> button(ui::SystemVersion version) {
    auto b = std::make_shared<ZBButton>(ui::Rect{20, 100, 80, 40}, version);
    app.window().addSubview(b);
    app.layout();
    return b;
  }
  ZBButton::TargetAction record(std::string name) {
    return [this, name](ui::View&, ZBButton&) { calls.push_back(name); };
  }
};

TEST(ZBButtonTest, BeforeEighteenTapsGoThroughTheButtonsOwnGestureWhileEntriesExist) {
  Host h;
  auto b = h.button({17, 4});
  EXPECT_EQ(b->tapGesture(), nullptr);
  b->addTarget(h.target, "first", h.record("first"), ui::ControlEvent::touchUpInside);
  b->addTarget(h.target, "second", h.record("second"), ui::ControlEvent::touchUpInside);
  ASSERT_NE(b->tapGesture(), nullptr);
  EXPECT_EQ(b->gestureRecognizers().size(), 1u) << "one recogniser for all entries";

  h.app.tap(*b);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"first", "second"}));

  // Removal matches the name only; the gesture goes with the last entry.
  auto other = ui::View::make();
  b->removeTarget("first", ui::ControlEvent::touchUpInside);
  EXPECT_EQ(b->tapTargets().size(), 1u);
  b->removeTarget("", ui::ControlEvent::touchUpInside);
  EXPECT_EQ(b->tapTargets().size(), 1u) << "an empty name removes nothing";
  b->removeTarget("second", ui::ControlEvent::touchUpInside);
  EXPECT_EQ(b->tapGesture(), nullptr);
  EXPECT_TRUE(b->gestureRecognizers().empty());
  h.calls.clear();
  h.app.tap(*b);
  EXPECT_TRUE(h.calls.empty());
}

TEST(ZBButtonTest, EntriesWhoseTargetIsGoneAreSkipped) {
  for (ui::SystemVersion version : {ui::SystemVersion{17, 0}, ui::SystemVersion{18, 0}}) {
    Host h;
    auto b = h.button(version);
    auto shortLived = ui::View::make();
    b->addTarget(shortLived, "gone", h.record("gone"), ui::ControlEvent::touchUpInside);
    b->addTarget(h.target, "kept", h.record("kept"), ui::ControlEvent::touchUpInside);
    shortLived.reset();
    h.app.tap(*b);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"kept"})) << "system " << version.major;
  }
}

TEST(ZBButtonTest, FromEighteenAndForOtherEventsTheButtonTracksTouchesItself) {
  Host h;
  auto modern = h.button({18, 0});
  modern->addTarget(h.target, "up", h.record("up"), ui::ControlEvent::touchUpInside);
  EXPECT_EQ(modern->tapGesture(), nullptr);
  EXPECT_TRUE(modern->tapTargets().empty());
  h.app.tap(*modern);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"up"}));
  modern->removeTarget("up", ui::ControlEvent::touchUpInside);
  h.app.tap(*modern);
  EXPECT_EQ(h.calls.size(), 1u);

  // Before 18 a mixed mask splits: the tap part to the gesture, the rest to
  // the control.
  h.calls.clear();
  auto old = h.button({17, 0});
  old->addTarget(h.target, "both", h.record("both"), ui::ControlEvent::touchUpInside | ui::ControlEvent::touchDown);
  EXPECT_EQ(old->tapTargets().size(), 1u);
  old->sendActions(ui::ControlEvent::touchDown);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"both"}));
  old->removeTarget("both", ui::ControlEvent::touchUpInside | ui::ControlEvent::touchDown);
  old->sendActions(ui::ControlEvent::touchDown);
  EXPECT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(old->tapGesture(), nullptr);
}

TEST(PressFeedbackTest, ShrinksAndDimsWhileDownAndSpringsBackOnEndOrCancel) {
  ui::TestApp app;
  auto custom = std::make_shared<CustomButton>(ui::Rect{20, 100, 100, 44});
  auto zb = std::make_shared<ZBButton>(ui::Rect{20, 200, 100, 44});
  app.window().addSubview(custom);
  app.window().addSubview(zb);
  app.layout();
  for (ui::View* v : {static_cast<ui::View*>(custom.get()), static_cast<ui::View*>(zb.get())}) {
    const ui::Point c = app.frameInWindow(*v).center();
    app.window().touchDown(1, c);
    EXPECT_DOUBLE_EQ(v->transform().a, kPressedScale) << v->className();
    EXPECT_DOUBLE_EQ(v->alpha(), kPressedAlpha);
    // Dragging off keeps the pressed look.
    app.window().touchMove(1, {c.x, c.y + 300});
    EXPECT_DOUBLE_EQ(v->alpha(), kPressedAlpha);
    app.window().touchUp(1, {c.x, c.y + 300});
    EXPECT_DOUBLE_EQ(v->transform().a, 1);
    EXPECT_DOUBLE_EQ(v->alpha(), 1);

    app.window().touchDown(2, c);
    app.window().touchCancel(2);
    EXPECT_DOUBLE_EQ(v->alpha(), 1) << "a cancelled touch springs back too";
  }
  const ui::AnimationParameters spring = pressAnimationParameters();
  EXPECT_EQ(spring.timing.kind, ui::CurveKind::spring);
  EXPECT_EQ(spring.timing.spring.mass, 0.25);
  EXPECT_EQ(spring.timing.spring.stiffness, 400);
  EXPECT_EQ(spring.timing.spring.damping, 50);
}

}  // namespace
}  // namespace zorb::appui
