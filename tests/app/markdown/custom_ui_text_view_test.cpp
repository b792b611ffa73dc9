#include "app/markdown/custom_ui_text_view.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

struct Fixture {
  ui::TestApp app;
  std::shared_ptr<CustomUITextView> view = std::make_shared<CustomUITextView>();
  Fixture() {
    app.window().addSubview(view);
    view->setFrame({0, 0, 300, 200});
  }
  double alpha(std::size_t i) const { return view->attributedText().attributes(i).foregroundColor->alpha(); }
};

// A partly transparent colour ends at its own opacity, streamed or not.
TEST(CustomUITextViewTest, FadedTextEndsAtItsOwnOpacityAsWhenShownAtOnce) {
  const ui::Color faint = ui::Color::system(ui::SystemColor::systemBlue).withAlphaComponent(0.4);
  AttributedString full("Hi ");
  full.append(AttributedString("there", {.foregroundColor = faint}));

  Fixture streamed;
  streamed.view->setAttributedText(AttributedString("Hi "));
  streamed.view->updateAttributedText(full);
  EXPECT_EQ(streamed.alpha(4), 0);
  streamed.app.advance(0.25);
  EXPECT_NEAR(streamed.alpha(4), 0.4 * 0.875, 0.02) << "the fade scales the colour's own opacity";
  streamed.app.advance(0.5);

  Fixture atOnce;
  atOnce.view->setAttributedText(full);
  EXPECT_EQ(streamed.view->attributedText(), atOnce.view->attributedText());
  EXPECT_EQ(streamed.alpha(4), 0.4);
}

TEST(CustomUITextViewTest, ARunningFadeTakesReplacedCharactersAlong) {
  Fixture f;
  f.view->setAttributedText(AttributedString("abc"));
  f.view->updateAttributedText(AttributedString("abcdef"));
  ASSERT_EQ(f.view->animatedRanges.size(), 1u);
  const double started = f.view->animatedRanges[0].startTime;
  f.app.advance(0.1);
  f.view->updateAttributedText(AttributedString("abcxyz"));
  EXPECT_EQ(f.view->text(), "abcxyz");
  ASSERT_EQ(f.view->animatedRanges.size(), 1u) << "the running range already reaches the end";
  EXPECT_EQ(f.view->animatedRanges[0].range, (ui::TextRange{3, 3}));
  EXPECT_EQ(f.view->animatedRanges[0].startTime, started);
  EXPECT_GT(f.alpha(4), 0) << "xyz takes the running opacity, not zero";

  f.view->updateAttributedText(AttributedString("ab"));
  EXPECT_EQ(f.view->text(), "ab");
  ASSERT_EQ(f.view->animatedRanges.size(), 1u) << "ranges past the end are dropped";
  EXPECT_EQ(f.view->animatedRanges[0].range, (ui::TextRange{2, 0})) << "nothing new fades";
  f.app.advance(1);
  EXPECT_FALSE(f.view->isFading());
}

TEST(CustomUITextViewTest, TextReplacedBeforeAFadeShowsAtFullOpacity) {
  Fixture f;
  f.view->setAttributedText(AttributedString("abc"));
  f.view->updateAttributedText(AttributedString("abcdef"));
  f.view->updateAttributedText(AttributedString("aXcdefgh"));
  EXPECT_EQ(f.view->text(), "aXcdefgh");
  EXPECT_EQ(f.view->attributedText().attributes(1).foregroundColor.value_or(ui::Color::black()).alpha(), 1);
  EXPECT_EQ(f.view->animatedRanges.back().range, (ui::TextRange{6, 2}));
}

// Colours given while text fades in (a code block's highlighting) stay once
// the fade is over.
TEST(CustomUITextViewTest, TextRestyledWhileItFadesInKeepsItsNewColours) {
  const ui::Color keyword = ui::Color::system(ui::SystemColor::systemPink);
  Fixture f;
  f.view->setAttributedText(AttributedString("let"));
  f.view->updateAttributedText(AttributedString("let x = 1"));
  f.app.advance(0.1);
  ASSERT_TRUE(f.view->isFading());
  f.view->restyleText([&](AttributedString& text) {
    text.modifyAttributes({0, 3}, [&](ui::TextAttributes& a) { a.foregroundColor = keyword; });
    text.modifyAttributes({8, 1}, [&](ui::TextAttributes& a) { a.foregroundColor = keyword; });
  });
  EXPECT_LT(f.alpha(8), 1) << "the restyled part still fades";
  f.app.advance(1);
  EXPECT_FALSE(f.view->isFading());
  EXPECT_EQ(f.view->text(), "let x = 1");
  EXPECT_EQ(f.view->attributedText().attributes(0).foregroundColor, keyword);
  EXPECT_EQ(f.view->attributedText().attributes(8).foregroundColor, keyword);
  EXPECT_NE(f.view->attributedText().attributes(4).foregroundColor, keyword);
}

TEST(CustomUITextViewTest, CopyingLeavesBreaksOutOfBothRepresentationsAndResigningUnselects) {
  Fixture f;
  AttributedString s("One");
  s.append(AttributedString("\xEF\xBF\xBC", {.attachment = ui::TextAttachment{}, .alternateDescription = "", .textItemTag = "hr"}));
  s.append(AttributedString("Two \xF0\x9F\x98\x80"));
  f.view->setAttributedText(s);
  std::string copied;
  f.view->didCopy = [&](const std::string& text) { copied = text; };
  f.view->copySelection();
  EXPECT_TRUE(f.app.window().system().pasteboard.items().empty()) << "nothing selected, nothing copied";

  f.view->setSelectedRange({0, s.length()});
  f.view->copySelection();
  const auto& item = f.app.window().system().pasteboard.items().at(0);
  EXPECT_EQ(item.at("public.utf8-plain-text"), "OneTwo \xF0\x9F\x98\x80");
  EXPECT_NE(item.at("public.rtf").find("OneTwo \\u-10179?\\u-8704?"), std::string::npos) << item.at("public.rtf");
  EXPECT_EQ(copied, "OneTwo \xF0\x9F\x98\x80");

  f.view->resignedFirstResponder();
  EXPECT_EQ(f.view->selectedRange(), (ui::TextRange{0, 0}));
}

// The text view's own long press (selection and edit menu) and a long press
// of the cell around it both recognise: neither blocks the other.
TEST(CustomUITextViewTest, ItsGesturesRecogniseTogetherWithOthers) {
  ui::TestApp app;
  auto cell = ui::View::make({0, 0, 300, 200});
  app.window().addSubview(cell);
  auto view = std::make_shared<CustomUITextView>();
  view->setFrame({0, 0, 300, 200});
  view->setAttributedText(AttributedString("Pressed words"));
  cell->addSubview(view);
  int cellPresses = 0;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>();
  press->addAction([&](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::began) ++cellPresses;
  });
  cell->addGestureRecognizer(press);

  app.longPress(*view);
  EXPECT_EQ(cellPresses, 1);
  EXPECT_FALSE(view->selectedRange().empty());
}

}  // namespace
}  // namespace zorb::markdown
