/*
 * Buttons are driven through a test app with touches, and the tests watch three things: the label
 * the style builds, the list of reported pressing changes, and the count of actions. A completed
 * tap reports true, then false, and runs the action once. A press dragged away reports the same
 * pair without the action.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

// A style that shows the pressed state in the label's text.
ButtonStyle pressedInTitle() {
  // The style is a function of the configuration, so a change of `isPressed` shows up as different
  // text in the view tree.
  return [](const ButtonStyleConfiguration& c) {
    return VStack({c.label, Text(c.isPressed ? "down" : "up")});
  };
}

TEST(ButtonStyleTest, StyleSeesThePressedStateAndPressingChangesAreReported) {
  TestApp app;
  std::vector<bool> pressing;
  int actions = 0;
  app.setRoot(Button(Text("Send"), [&] { ++actions; }, [&](bool p) { pressing.push_back(p); })
                  .buttonStyle(pressedInTitle())
                  .accessibilityIdentifier("send"));
  View* button = app.find(byType("Button"));
  ASSERT_NE(button, nullptr);
  EXPECT_NE(app.find(byText("up")), nullptr);

  Rect f = app.frameInWindow(*button);
  Point centre{f.midX(), f.midY()};
  app.window().touchDown(1, centre);
  // Time is advanced after each touch so that the new pressed state has reached the views before
  // they are searched.
  app.advance(0.01);
  EXPECT_NE(app.find(byText("down")), nullptr);
  EXPECT_EQ(pressing, std::vector<bool>{true});

  app.window().touchUp(1, centre);
  app.advance(0.01);
  EXPECT_NE(app.find(byText("up")), nullptr);
  EXPECT_EQ(pressing, (std::vector<bool>{true, false}));
  EXPECT_EQ(actions, 1);
}

TEST(ButtonStyleTest, PressDraggedAwayEndsPressedWithoutTheAction) {
  TestApp app;
  std::vector<bool> pressing;
  int actions = 0;
  app.setRoot(Button(Text("Send"), [&] { ++actions; }, [&](bool p) { pressing.push_back(p); }));
  View* button = app.find(byType("Button"));
  Rect f = app.frameInWindow(*button);
  app.drag({f.midX(), f.midY()}, {0, 300});
  EXPECT_EQ(pressing, (std::vector<bool>{true, false}));
  EXPECT_EQ(actions, 0);

  // Activation without touch (accessibility) runs the action alone.
  static_cast<NodeControl*>(button)->sendActions(ControlEvent::primaryActionTriggered);
  EXPECT_EQ(actions, 1);
  // Still the two entries from the drag: activation adds no pressing change.
  EXPECT_EQ(pressing.size(), 2u);
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
