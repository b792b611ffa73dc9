/*
 * Puts an attributed text view through sizing, font scaling, range geometry and its edit menu, and
 * checks what it reports after each change. Sizing and geometry run on a bare view, while the font
 * and menu tests add it to a window, which supplies the text size and the pasteboard. MenuDelegate
 * sits between the view and its edit menu: it extends the suggested entries and counts selection
 * changes.
 */
#include "platform/ui/views/attributed_text_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

TEST(AttributedTextViewTest, SizesToItsWrappedTextWithInsets) {
  auto view = std::make_shared<AttributedTextView>();
  view->setAttributedText(AttributedString("one two three four five six seven eight nine ten eleven twelve"));
  const Size narrow = view->sizeThatFits({120, 0});
  const Size wide = view->sizeThatFits({1000, 0});
  EXPECT_EQ(narrow.width, 120);
  EXPECT_GT(narrow.height, wide.height) << "the narrow text wraps onto more lines";
  // Height is compared at the same offered width of 1000, so the 16 points are the vertical insets
  // alone, provided the text takes equally many lines both times. The text is set again after the
  // two fields, ahead of the second measurement.
  view->textContainerInset = {};
  view->lineFragmentPadding = 0;
  view->setAttributedText(view->attributedText());
  EXPECT_EQ(view->sizeThatFits({1000, 0}).height, wide.height - 16) << "the default insets add 8 above and below";
}

// Text-style fonts take the window's text size as the view enters it, and
// follow it when it changes; a view that does not adjust keeps its own.
TEST(AttributedTextViewTest, TextStyleFontsFollowTheWindowsTextSizeFromTheStart) {
  ManualTimeline clock;
  TraitCollection huge = TraitCollection::phone();
  huge.preferredContentSizeCategory = ContentSizeCategory::extraExtraExtraLarge;
  auto window = Window::make({390, 844}, {}, clock, huge);
  const Font body = Font::preferred(TextStyle::body);
  TextAttributes a;
  a.font = body;
  for (const bool adjusts : {true, false}) {
    SCOPED_TRACE(adjusts);
    auto view = std::make_shared<AttributedTextView>();
    // Must be set before the view enters the window, since entering is the moment the font is
    // resolved.
    view->adjustsFontForContentSizeCategory = adjusts;
    view->setAttributedText(AttributedString("Hello", a));
    window->addSubview(view);
    const double shown = view->attributedText().runs().front().attributes.font->pointSize();
    EXPECT_DOUBLE_EQ(shown, adjusts ? Font::preferred(TextStyle::body, huge.preferredContentSizeCategory).pointSize()
                                    : body.pointSize());
    // The window is shared by both passes, so each takes its own view out again.
    view->removeFromSuperview();
  }
}

TEST(AttributedTextViewTest, SegmentsOfARangeFollowItsLines) {
  auto view = std::make_shared<AttributedTextView>();
  view->setAttributedText(AttributedString("first line\nsecond line\nthird"));
  view->setTextContainerSize(Size{300, 1e9});
  // Units 6 to 9 are "line", 10 is the separator and 11 to 16 are "second": 4 + 1 + 6 = 11 units
  // over two lines, hence two rectangles.
  const std::vector<Rect> segments = view->segmentFrames({6, 11});  // "line\nsecond"
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_LT(segments[0].maxY(), segments[1].maxY());
  EXPECT_GT(segments[0].minX(), 0) << "the range starts after \"first \"";
  EXPECT_EQ(segments[1].minX(), view->lineFragmentPadding);
  EXPECT_TRUE(view->segmentFrames({100, 3}).empty()) << "a range past the end has no segments";
  const std::vector<Rect> separator = view->segmentFrames({10, 1});
  ASSERT_EQ(separator.size(), 1u) << "a line separator alone still stands on its line";
  EXPECT_EQ(separator[0].width(), 0);
  EXPECT_EQ(separator[0].minY(), segments[0].minY());
}

// Adds an entry naming the selection's length and counts selection changes.
class MenuDelegate : public AttributedTextViewDelegate {
 public:
  std::shared_ptr<Menu> editMenu(AttributedTextView&, TextRange range, const std::vector<MenuElement>& suggested) override {
    // The suggestions arrive as a const reference, so the entry is appended to a copy and Copy
    // stays in the menu.
    std::vector<MenuElement> entries = suggested;
    entries.push_back(MenuAction::make("Length " + std::to_string(range.length), [] {}));
    return Menu::make("", std::move(entries));
  }
  void didChangeSelection(AttributedTextView&) override { ++selectionChanges; }
  int selectionChanges = 0;
};

TEST(AttributedTextViewTest, TheEditMenuCopiesTheSelectionAndADelegateMayChangeIt) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  auto view = std::make_shared<AttributedTextView>(Rect{0, 0, 300, 100});
  window->addSubview(view);
  view->setAttributedText(AttributedString("Hello world"));
  EXPECT_TRUE(view->editMenu()->children.empty()) << "nothing selected, nothing to copy";
  // The text has 11 units, so from 6 only 5 remain of the 50 asked for.
  view->setSelectedRange({6, 50});
  EXPECT_EQ(view->selectedRange(), (TextRange{6, 5})) << "clamped to the text";
  std::shared_ptr<Menu> menu = view->editMenu();
  const MenuAction* copy = menu->find("Copy");
  ASSERT_TRUE(copy);
  copy->handler();
  EXPECT_EQ(window->system().pasteboard.string(), "world");

  auto delegate = std::make_shared<MenuDelegate>();
  // Attached after the first selection, so the count starts with selectAll: {6, 5} to {0, 11} is
  // the one change, and the repeat adds none.
  view->delegate = delegate;
  EXPECT_TRUE(view->editMenu()->find("Length 5"));
  view->selectAll();
  EXPECT_EQ(view->selectedRange(), (TextRange{0, 11}));
  view->selectAll();
  EXPECT_EQ(delegate->selectionChanges, 1) << "selecting what is selected changes nothing";
}

}  // namespace
}  // namespace zorb::ui
