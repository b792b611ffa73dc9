// The text view's kept lines: after every kind of edit they are the lines a
// fresh layout of the whole text gives (so the view draws what it drew when
// it laid out everything per keystroke); their height is the whole text's
// measured height; the view scrolls once taller than its bounds and keeps
// the caret in view; the caret follows the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// The lines' places and heights, one line per row, to compare layouts.
std::string describe(const TextViewLayout& layout) {
  std::string out;
  for (const auto& p : layout.paragraphs()) {
    out += "P" + std::to_string(p.bytes) + "/" + std::to_string(p.units) + ":";
    for (const auto& line : p.lines) {
      out += " [" + std::to_string(line.byteStart) + "+" + std::to_string(line.bytes) + " u" +
             std::to_string(line.unitStart) + "+" + std::to_string(line.units) + " h" +
             std::to_string(static_cast<int>(std::lround(line.height * 100))) + "]";
    }
    out += "\n";
  }
  return out;
}

// The whole text's height as the measurer lays it out at `width`.
double wholeHeight(const TextMeasurer& m, const std::string& text, const Font& font, double width) {
  AttributedString s(text.empty() ? " " : text);
  TextAttributes a;
  a.font = font;
  s.fillAttributes(a, {0, s.length()});
  return m.boundingSize(s, width).height;
}

class TextViewLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fonts = FreeTypeTextMeasurer::create();
    ASSERT_TRUE(fonts);
    fonts_ = std::move(*fonts);
  }
  std::unique_ptr<FreeTypeTextMeasurer> fonts_;
  ManualTimeline clock_;
  Font font_ = Font::systemFont(17);
};

TEST_F(TextViewLinesTest, EditsKeepTheLinesAFreshLayoutGives) {
  const std::string words =
      "The quick brown fox jumps over the lazy dog, 素早い茶色の狐が怠け者の犬を飛び越える, "
      "and a number 1,024.5 stays whole 👋🏽 while long words like supercalifragilisticexpialidocious wrap. ";
  std::string base;
  while (base.size() < 3000) base += words;
  const std::string paragraphs = words + "\n" + words + words + "\r\n\n" + words + "\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t at;       // UTF-16 offset of the edit
    std::size_t removed;  // UTF-16 units replaced
    std::string inserted;
  } cases[] = {
      {"a letter typed at the end", base, 100000, 0, "x"},
      {"a letter typed in the middle", base, 1500, 0, "w"},
      {"a space that breaks a line earlier", base, 700, 0, " "},
      {"a word deleted that lets the next line move up", base, 400, 30, ""},
      {"a paste into the middle", base, 900, 0, words + words},
      {"a newline typed", base, 1200, 0, "\n"},
      {"a newline removed", paragraphs, words.size(), 1, ""},
      {"text replacing across paragraphs", paragraphs, 50, 300, "joined"},
      {"a letter before a return-newline pair", paragraphs, 3 * words.size() + 1, 0, "y"},
      {"a letter after the last break", paragraphs, 100000, 0, "z"},
      {"everything deleted", paragraphs, 0, 100000, ""},
      {"a letter into the empty text", "", 0, 0, "a"},
      {"an emoji after a surrogate pair", words, 200, 0, "😀"},
  };
  for (double width : {120.0, 343.0}) {
    for (const auto& c : cases) {
      auto window = Window::make({400, 800}, {}, clock_);
      window->setTextMeasurer(fonts_.get());
      auto shown = std::make_shared<TextView>(Rect{0, 0, width, 400});
      window->addSubview(shown);
      TextView& view = *shown;
      view.font = font_;
      view.setText(c.text);
      (void)view.lines();  // kept from here on
      view.setSelectedRange({c.at, c.removed});
      ASSERT_TRUE(view.replace(view.selectedRange(), c.inserted)) << c.name;
      const std::string kept = describe(view.lines());
      TextViewLayout fresh;
      fresh.reset(view.text(), font_, width - 2 * view.lineFragmentPadding, *fonts_);
      EXPECT_EQ(kept, describe(fresh)) << c.name << " at width " << width;
      EXPECT_NEAR(view.lines().height(), wholeHeight(*fonts_, view.text(), font_, width - 2 * view.lineFragmentPadding),
                  0.01)
          << c.name << " at width " << width;
    }
  }
}

TEST_F(TextViewLinesTest, ATallTextScrollsWithTheCaretInViewAndTheCaretFollowsTheSelection) {
  auto window = Window::make({390, 844}, {}, clock_);
  window->setTextMeasurer(fonts_.get());
  auto view = std::make_shared<TextView>(Rect{0, 0, 300, 120});
  view->font = font_;
  window->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  const double line = fonts_->lineHeight(font_);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(view->insertText("line " + std::to_string(i) + "\n"));
  window->layoutIfNeeded();
  EXPECT_NEAR(view->contentSize().height, 21 * line + view->textContainerInset.vertical(), 1);
  EXPECT_NEAR(view->contentOffset().y, view->maximumContentOffset().y, 0.5) << "the caret's line is out of view";
  // The caret after "line 0\n" is at the start of the second line.
  view->setSelectedRange({7, 0});
  const Rect caret = view->caretRect();
  EXPECT_NEAR(caret.minX(), view->textOrigin().x, 0.5);
  EXPECT_NEAR(caret.minY(), view->textOrigin().y + line, 0.5);
  window->layoutIfNeeded();
  EXPECT_LE(view->contentOffset().y, caret.minY() + 0.5) << "a selection above the shown part is scrolled to";
  // Past "line" on that line: a few letters in.
  view->setSelectedRange({11, 0});
  EXPECT_GT(view->caretRect().minX(), caret.minX() + 10);
}

}  // namespace
}  // namespace zorb::ui
