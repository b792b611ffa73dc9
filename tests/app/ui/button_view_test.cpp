/*
 * Drives press-sensitive buttons with simulated touches and checks their label state, animation
 * timing, haptics, colours and shrink effect. A press is split into a touch down and a later lift,
 * so the pressed state can be inspected in between. Haptics depend on a settings hook shared by
 * the whole process, which the fixture clears after each test. Scale and opacity are spread over
 * nested views, so they are measured as products along the superview chain.
 */
#include "app/ui/button_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// A finger on the centre of `v`, lifted inside it.
struct Press {
  // Held by reference, so the app must outlive the press.
  ui::TestApp& app;
  ui::Point at;
  // The point is worked out before the finger goes down. The lift reuses it, so it stays on the
  // same spot even though the button shrinks meanwhile.
  Press(ui::TestApp& a, const ui::View& v) : app(a) {
    ui::Rect f = app.frameInWindow(v);
    at = {f.midX(), f.midY()};
    app.window().touchDown(1, at);
    // A short step lets the pressed state reach the view tree while the press animation has barely
    // begun.
    app.advance(0.01);
  }
  void lift() {
    app.window().touchUp(1, at);
    app.advance(0.01);
  }
};

class ButtonViewTest : public ::testing::Test {
 protected:
  // The hook is static state, so a function left here would decide whether haptics play in later
  // tests.
  void TearDown() override { HapticImpact::userSettings() = nullptr; }
};

TEST_F(ButtonViewTest, PressedFlagSpringsInFastAndOutSlowAndTheActionRunsOnce) {
  ui::TestApp app;
  int actions = 0;
  auto& host = app.setRoot(ButtonView([&] { ++actions; }, [](bool pressed) {
    return Text(pressed ? "pressed" : "idle").padding(20);
  }));
  ui::View* button = app.find(ui::byType("Button"));
  ASSERT_NE(button, nullptr);

  Press press(app, *button);
  EXPECT_NE(app.find(ui::byText("pressed")), nullptr);
  // A reference to the live list: after the lift, back() gives the release animation instead of
  // the press one. That is why the press duration is copied out first.
  auto& records = host.hostingView().animator()->records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().parameters.timing.kind, ui::CurveKind::spring);
  const double inDuration = records.back().parameters.effectiveDuration();

  press.lift();
  EXPECT_NE(app.find(ui::byText("idle")), nullptr);
  EXPECT_GT(records.back().parameters.effectiveDuration(), inDuration * 3);  // 0.5 s against 0.1 s
  EXPECT_EQ(actions, 1);
}

TEST_F(ButtonViewTest, HapticsNeedStyleKeyAndTheSettingOn) {
  // When haptics play there are two entries, one for the touch down and one for the action. The
  // expected kind is impactLight although the style asked for is medium.
  static const struct {
    const char* name;
    std::optional<ImpactStyle> style;
    std::optional<std::string> key;
    bool hasUserManager;
    bool settingOn;
    std::vector<ui::HapticKind> played;
  } cases[] = {
      {"style and setting on", ImpactStyle::medium, "hapticFeedbackButtons", true, true,
       {ui::HapticKind::impactLight, ui::HapticKind::impactLight}},
      {"setting off", ImpactStyle::rigid, "hapticFeedbackButtons", true, false, {}},
      {"style without key", ImpactStyle::rigid, std::nullopt, true, true, {}},
      {"key without style", std::nullopt, "hapticFeedbackButtons", true, true, {}},
      {"no user manager", ImpactStyle::heavy, "hapticFeedbackButtons", false, true, {}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because the case without a user manager must run with no hook, not
    // with the one from the case before.
    HapticImpact::userSettings() = nullptr;
    if (c.hasUserManager) {
      bool on = c.settingOn;
      // The flag is captured by value, since the local it comes from is gone by the time the tap
      // calls the hook.
      HapticImpact::userSettings() = [on](const std::string& key) { return on && key == "hapticFeedbackButtons"; };
    }
    ui::TestApp app;
    int actions = 0;
    ButtonViewOptions options;
    options.downHapticFeedbackStyle = c.style;
    options.downHapticFeedbackKeyPath = c.key;
    options.actionHapticFeedbackStyle = c.style;
    options.actionHapticFeedbackKeyPath = c.key;
    app.setRoot(ButtonView([&] { ++actions; }, [](bool) { return Text("Go").padding(); }, options));
    ASSERT_TRUE(app.tap(*app.find(ui::byType("Button"))));
    // The app is new in each case, so this list holds nothing from earlier taps.
    EXPECT_EQ(app.window().system().haptics, c.played) << c.name;
    EXPECT_EQ(actions, 1) << c.name;  // the press itself always works
  }
}

TEST_F(ButtonViewTest, StyledButtonShrinksToNinetySixPercentAndSwapsColoursWithTheAppearance) {
  for (bool dark : {false, true}) {
    ui::TraitCollection traits;
    traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    ui::TestApp app({.traits = traits});
    app.setRoot(StyledButton(Text("Continue"), [] {}, 16));
    auto* label = static_cast<ui::Label*>(app.find(ui::byText("Continue")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textColor.resolved(traits).hexString(), dark ? "#0A0A0A" : "#FFFFFF");

    ui::View* button = app.find(ui::byType("Button"));
    // Measured before the press, as the shrink would otherwise affect the width.
    ASSERT_EQ(app.frameInWindow(*button).width(), 390);  // full width
    Press press(app, *button);
    double scale = 1, alpha = 1;
    // Multiplies what the views between the label and the button contribute, whichever of them
    // carries the effect. The loop stops before the button, so a transform on the button itself
    // would not count.
    for (const ui::View* v = label; v && v != button; v = v->superview()) {
      if (!v->transform().isIdentity()) scale *= v->transform().a;
      alpha *= v->alpha();
    }
    EXPECT_DOUBLE_EQ(scale, 0.96);
    EXPECT_DOUBLE_EQ(alpha, 0.5);
    press.lift();
  }
}

TEST_F(ButtonViewTest, PressedEffectDimsAndShrinksSlightly) {
  ui::TestApp app;
  app.setRoot(VStack({pressedEffect(Text("a"), true).accessibilityIdentifier("on"),
                      pressedEffect(Text("b"), false).accessibilityIdentifier("off")}));
  const ui::View* on = app.find(ui::byId("on"));
  const ui::View* off = app.find(ui::byId("off"));
  double onScale = 1, onAlpha = 1;
  for (const ui::View* v = app.find(ui::byText("a")); v; v = v->superview()) {
    if (!v->transform().isIdentity()) onScale *= v->transform().a;
    onAlpha *= v->alpha();
    // The break comes after the multiplication, so the identified view's own scale and opacity are
    // included.
    if (v == on) break;
  }
  EXPECT_DOUBLE_EQ(onScale, 0.98);
  EXPECT_DOUBLE_EQ(onAlpha, 0.5);
  EXPECT_DOUBLE_EQ(off->alpha(), 1);
}

}  // namespace
}  // namespace zorb::appui
