#include "app/ui/resizable_text_field_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;

TEST(ResizableTextFieldHeightTest, GrowsWithTheTextUpToTenLines) {
  const double line = 20;
  struct Case {
    std::size_t length;
    double fitting;
    double height;
    bool measured;
  };
  static const Case cases[] = {
      {0, 36, 36, true},       // one line plus inset
      {300, 150, 150, true},   // a few lines
      {900, 200, 200, true},   // exactly ten lines: the maximum
      {900, 260, 200, true},   // taller than ten lines: scrolls
      {9000, 5000, 200, false},  // long text is not measured
  };
  for (const auto& c : cases) {
    bool asked = false;
    const double h = ResizableTextFieldModel::textHeight(c.length, line, [&] {
      asked = true;
      return c.fitting;
    });
    EXPECT_EQ(h, c.height) << c.length << " " << c.fitting;
    EXPECT_EQ(asked, c.measured);
  }
  // An empty field of minimum height 44 around a 36-high text stays 44.
  EXPECT_EQ(ResizableTextFieldModel::fieldHeight(44, 36), 44);
  EXPECT_EQ(ResizableTextFieldModel::fieldHeight(44, 120), 120);
  EXPECT_EQ(ResizableTextFieldModel::fieldHeight(std::nullopt, std::nullopt), 0);
}

class ResizableTextFieldModelTest : public ::testing::Test {
 protected:
  runtime::VirtualClock clock;
  TypingTime typing;
  ResizableTextFieldModel model{clock, typing};
};

TEST_F(ResizableTextFieldModelTest, EditAnnouncesTheTextItWillRead) {
  std::vector<std::string> announced;
  auto sub = model.userModifiedText.sink([&](const std::string& t) { announced.push_back(t); });
  // UTF-16 ranges: "é" is one unit, "😀" two.
  EXPECT_EQ(model.willChangeText("hé😀!", {2, 2}, "x").newText, "héx!");
  EXPECT_EQ(model.willChangeText("", {0, 0}, "a").newText, "a");
  // A range past the text is allowed but announces nothing.
  EXPECT_FALSE(model.willChangeText("ab", {1, 5}, "x").newText);
  EXPECT_EQ(announced, (std::vector<std::string>{"héx!", "a"}));

  // Passing 8000 units turns autocorrection off during that very edit.
  EXPECT_FALSE(model.willChangeText("", {0, 0}, std::string(9000, 'a')).autocorrect);
  EXPECT_TRUE(model.willChangeText(std::string(9000, 'a'), {0, 1000}, "").autocorrect);

  // The text view's form, placed in bytes as well, reads the same.
  using Placed = ResizableTextFieldModel::PlacedEdit;
  EXPECT_EQ(model.willChangePlacedText("hé😀!", Placed{{2, 2}, 3, 4, 5, 1}, "x").newText, "héx!");
  EXPECT_FALSE(model.willChangePlacedText("ab", Placed{{1, 5}, 1, 5, 2, 1}, "x").newText);
  EXPECT_FALSE(model.willChangePlacedText("", Placed{{0, 0}, 0, 0, 0, 9000}, std::string(9000, 'a')).autocorrect);
  EXPECT_TRUE(model.willChangePlacedText(std::string(9000, 'a'), Placed{{0, 1000}, 0, 1000, 9000, 0}, "").autocorrect);
  EXPECT_EQ(announced.back(), std::string(8000, 'a'));
}

TEST_F(ResizableTextFieldModelTest, TypingTimeCountsFromTheFirstLetterToTheEndOfEditing) {
  model.didBeginEditing.send("");
  clock.advance(1s);
  (void)model.willChangeText("", {0, 0}, "h");
  clock.advance(2s);
  (void)model.willChangeText("h", {1, 0}, "i");  // not empty before: no restart
  clock.advance(500ms);
  model.didEndEditing.send("hi");
  EXPECT_DOUBLE_EQ(typing.inputDuration, 2.5);
  EXPECT_FALSE(typing.inputStartDate);

  // Focusing again with the text still there starts over from zero.
  model.didBeginEditing.send("hi");
  EXPECT_EQ(typing.inputDuration, 0);
  // Ending with an empty text clears the measure too.
  (void)model.willChangeText("", {0, 0}, "x");
  model.didEndEditing.send("");
  EXPECT_EQ(typing.inputDuration, 0);
  EXPECT_FALSE(typing.inputStartDate);
}

}  // namespace
}  // namespace zorb::appui
