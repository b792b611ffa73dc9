/*
 * Runs the combo box in a simulated window and follows touches and pointer moves through to the
 * selections they cause. Rows print their state in their text, so a state is checked by searching
 * for a label such as "row1:active". Chosen names collect in a list that the row actions append
 * to. Touches use one finger id and let the clock run after each event, so the next lookup sees
 * the updated card.
 */
#include "app/ui/combo_box.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

const char* stateName(ComboBoxItemState s) {
  switch (s) {
    case ComboBoxItemState::idle: return "idle";
    case ComboBoxItemState::active: return "active";
    case ComboBoxItemState::triggered: return "triggered";
    case ComboBoxItemState::hovering: return "hovering";
  }
  // Reached only for a value that is none of the enumerators. The switch has no default, which
  // lets compilers warn when a new state is left out.
  return "";
}

// A card of `rows` rows 40 points high and 200 wide.
struct Card {
  ui::TestApp app;
  std::vector<std::string> selected;
  // The row actions capture this, so a card must stay where it was built and must not be copied or
  // moved.
  explicit Card(int rows, std::optional<double> maxHeight = std::nullopt) {
    std::vector<ui::Node> content;
    for (int i = 0; i < rows; ++i) {
      std::string name = "row" + std::to_string(i);
      // The name is captured by value in both closures, because the loop variable is gone when
      // they run.
      content.push_back(ComboBoxTrigger([this, name] { selected.push_back(name); }, [name](ComboBoxItemState s) {
        return Text(name + ":" + stateName(s)).frame(200, 40).accessibilityIdentifier(name);
      }));
    }
    app.setRoot(ComboBox({.maxHeight = maxHeight}, content).accessibilityIdentifier("card"));
    app.advance(0.1);
    app.advance(0.1);
  }
  // Read from the current layout at each call, so the answer can shift while the card is shrunk.
  ui::Point centre(const std::string& row) {
    ui::Rect f = app.frameInWindow(*app.find(ui::byId(row)));
    return {f.midX(), f.midY()};
  }
  bool shows(const std::string& text) { return app.find(ui::byText(text)) != nullptr; }
  void down(ui::Point p) { app.window().touchDown(1, p); app.advance(0.02); }
  void move(ui::Point p) { app.window().touchMove(1, p); app.advance(0.02); }
  void up(ui::Point p) { app.window().touchUp(1, p); app.advance(0.02); }
  // Returns the first non-identity scale found from row0 upwards, or 1 if there is none. It
  // doesn't multiply several scales together.
  double scale() {
    for (ui::View* v = app.find(ui::byId("row0")); v; v = v->superview()) {
      if (!v->transform().isIdentity()) return v->transform().a;
    }
    return 1;
  }
};

TEST(ComboBoxViewTest, ATapSelectsTheTappedRowOnceAndAgainOnTheNextTap) {
  Card card(3);
  card.down(card.centre("row1"));
  EXPECT_TRUE(card.shows("row1:active"));
  card.up(card.centre("row1"));
  // Gives the release time to pass through the row's state and run its action before the list is
  // read.
  card.app.advance(0.1);
  EXPECT_EQ(card.selected, std::vector<std::string>{"row1"});
  card.down(card.centre("row1"));
  EXPECT_TRUE(card.shows("row1:active")) << "a new drag over the same row";
  card.up(card.centre("row1"));
  card.app.advance(0.1);
  EXPECT_EQ(card.selected, (std::vector<std::string>{"row1", "row1"}));
}

TEST(ComboBoxViewTest, ActiveFollowsTheFingerAndOnlyTheRowUnderItAtReleaseIsSelected) {
  Card card(3);
  card.down(card.centre("row0"));
  card.move(card.centre("row2"));
  EXPECT_TRUE(card.shows("row0:idle"));
  EXPECT_TRUE(card.shows("row2:active"));
  card.up(card.centre("row2"));
  card.app.advance(0.1);
  EXPECT_EQ(card.selected, std::vector<std::string>{"row2"});

  card.down(card.centre("row0"));
  // Moves straight down, far below the three rows, so the finger leaves the card before it lifts.
  card.move({card.centre("row0").x, 800});
  card.up({card.centre("row0").x, 800});
  card.app.advance(0.1);
  EXPECT_EQ(card.selected, std::vector<std::string>{"row2"}) << "a release outside selects nothing";
}

TEST(ComboBoxViewTest, TheCardShrinksWithTheFingerOutsideAndSpringsBackOnRelease) {
  Card card(2);
  // Measured while the card is at full size. The targets below are fixed distances from this
  // frame, not from the shrunken one.
  ui::Rect f = card.app.frameInWindow(*card.app.find(ui::byId("card")));
  card.down(card.centre("row0"));
  // 100 points to the right costs 0.05, giving 0.95. The 300 points below reach the lower limit of
  // 0.9.
  card.move({f.maxX() + 100, f.midY()});
  EXPECT_NEAR(card.scale(), 0.95, 1e-9);
  card.move({f.midX(), f.maxY() + 300});
  EXPECT_NEAR(card.scale(), 0.9, 1e-9);
  card.move({f.midX(), f.midY()});
  EXPECT_NEAR(card.scale(), 1, 1e-9);
  // Shrinks the card again before the release, as otherwise the last check would pass without any
  // spring back.
  card.move({f.maxX() + 100, f.midY()});
  card.up({f.maxX() + 100, f.midY()});
  // Long enough for the spring to settle, since a reading taken during the animation would not be
  // 1.
  card.app.advance(2);
  EXPECT_NEAR(card.scale(), 1, 1e-9);
}

TEST(ComboBoxViewTest, ACardScrollsOnlyWhenItsRowsAreTallerThanTheMaximum) {
  // Three rows of 40 make 120, which just fits a maximum of 120. At 119 they are one point too
  // tall and a scroll view appears.
  Card exact(3, 120);
  EXPECT_EQ(exact.app.find(ui::byType("ScrollView")), nullptr);
  Card taller(3, 119);
  EXPECT_NE(taller.app.find(ui::byType("ScrollView")), nullptr);
}

TEST(ComboBoxViewTest, InAScrollingCardAMainlyVerticalDragIsAScrollThatSelectsNothing) {
  static const struct {
    double dx, dy;
    bool selects;
  } cases[] = {{5, 11, false}, {8, 11, true}};
  for (const auto& c : cases) {
    Card card(6, 100);
    ui::Point start = card.centre("row1");
    card.down(start);
    // The finger starts at the centre of a 40-high row, so 11 points down is still on that row.
    // When nothing is selected the scroll decision is the cause, not a finger that left the row.
    card.move({start.x + c.dx, start.y + c.dy});
    card.move({start.x, start.y});  // back: the decision is final
    card.up({start.x, start.y});
    card.app.advance(0.5);
    EXPECT_EQ(!card.selected.empty(), c.selects) << c.dx << " x " << c.dy;
  }
}

TEST(ComboBoxViewTest, AHoveredTriggerShowsItsHoverLabelAndStillRunsItsAction) {
  Card card(2);
  // Moves the pointer without pressing, so hovering is reached with no drag under way.
  card.app.window().pointerMove(card.centre("row0"));
  card.app.advance(0.1);
  EXPECT_TRUE(card.shows("row0:hovering"));
  card.down(card.centre("row0"));
  EXPECT_TRUE(card.shows("row0:hovering")) << "hover wins over active";
  card.up(card.centre("row0"));
  card.app.advance(0.1);
  EXPECT_EQ(card.selected, std::vector<std::string>{"row0"});
  // Hover ends when the pointer leaves, not when the finger lifts, so the idle label needs this
  // step.
  card.app.window().pointerExit();
  card.app.advance(0.1);
  EXPECT_TRUE(card.shows("row0:idle"));
}

}  // namespace
}  // namespace zorb::appui
