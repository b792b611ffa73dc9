/*
 * Drives SelectableTextView mostly by hand: a model makes a view with its coordinator, then
 * sizeThatFits and updateUIView are called on that view as a layout pass would. Sizing also places
 * the views that draw thematic breaks, and the coordinator remembers what was last measured. Fades
 * run on a manual timeline, so their progress can be read at exact moments. The last two tests use
 * a TestApp because they need touches, a window and simulated time.
 */
#include "app/markdown/selectable_text_view.h"

#include <gtest/gtest.h>

#include "app/markdown/short_tap_gesture_recognizer.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::ContentSizeCategory;

SelectableTextView make(const std::string& text, ContentSizeCategory size = ContentSizeCategory::large) {
  return SelectableTextView{size, AttributedString(text), "id"};
}

// std::get throws if an entry holds anything other than a MenuAction, so an unexpected kind of
// entry fails the test instead of being skipped.
std::vector<std::string> titles(const ui::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu.children) out.push_back(std::get<ui::MenuAction>(entry).title);
  return out;
}

// Both breaks sit on a line of their own between texts, each as an attachment tagged "hr" with an
// empty image.
AttributedString twoRules() {
  AttributedString s("above\n");
  for (int i = 0; i < 2; ++i) {
    ui::ParagraphStyle line;
    // Equal minimum and maximum heights fix the line at 44 points, since the empty image gives it
    // no height to go by.
    line.minimumLineHeight = line.maximumLineHeight = 44;
    s.append(AttributedString::withAttachment(ui::TextAttachment{ui::Image(), {}},
                                              {.paragraphStyle = line, .alternateDescription = "", .textItemTag = "hr"}));
    s.append(AttributedString("\nbelow\n"));
  }
  return s;
}

// Returns borrowed pointers in subview order; they stay valid only while the view keeps those
// subviews.
std::vector<const HorizontalRuleView*> rules(const ui::View& view) {
  std::vector<const HorizontalRuleView*> out;
  for (const auto& s : view.subviews()) {
    if (auto* r = dynamic_cast<const HorizontalRuleView*>(s.get())) out.push_back(r);
  }
  return out;
}

TEST(SelectableTextViewTest, MeasuringReusesTheLastSizeWhileWidthTextAndTextSizeStay) {
  SelectableTextView model = make("A few words of text to wrap");
  auto view = model.makeUIView(model.makeCoordinator());
  const ui::Size first = model.sizeThatFits({200.0, std::nullopt}, *view);
  EXPECT_EQ(first.width, 200);
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(view->coordinator->sizedText, "A few words of text to wrap");

  // A size the text would never give shows whether the view was measured.
  view->setBounds({0, 0, 200, 999});
  // The answer is the size the view already has, 200 by 999, and not the proposed width. The limit
  // is 5 points either way and inclusive: 205 against a width of 200 is reused, 205.5 is not.
  EXPECT_EQ(model.sizeThatFits({205.0, std::nullopt}, *view), (ui::Size{200, 999})) << "5 points: reused";
  EXPECT_EQ(model.sizeThatFits({195.0, std::nullopt}, *view), (ui::Size{200, 999})) << "5 points less: reused";
  EXPECT_EQ(model.sizeThatFits({205.5, std::nullopt}, *view).height, first.height) << "more: measured";
  // The bounds now match the next proposal exactly, so the width gives no cause to measure and a
  // height other than 999 must come from the changed text size.
  view->setBounds({0, 0, 205.5, 999});
  SelectableTextView larger = model;
  larger.dynamicTypeSize = ContentSizeCategory::accessibilityMedium;
  EXPECT_NE(larger.sizeThatFits({205.5, std::nullopt}, *view).height, 999) << "a new text size measures";
  EXPECT_EQ(view->coordinator->dynamicTypeSize, ContentSizeCategory::accessibilityMedium);
}

TEST(SelectableTextViewTest, ProposalsWithoutOrWithInfiniteWidth) {
  SelectableTextView model = make("text");
  auto view = model.makeUIView(model.makeCoordinator());
  // An infinite width gives a zero size whatever the height is, so the text is not laid out on one
  // endless line.
  EXPECT_EQ(model.sizeThatFits({std::numeric_limits<double>::infinity(), std::nullopt}, *view), (ui::Size{0, 0}));
  EXPECT_EQ(model.sizeThatFits({std::numeric_limits<double>::infinity(), 10.0}, *view), (ui::Size{0, 0}));
  EXPECT_EQ(model.sizeThatFits(ui::ProposedSize::infinity(), *view), (ui::Size{0, 0}));
  // An absent width is a different case from an infinite one: the expanded fitting width stands in
  // for it.
  EXPECT_EQ(model.sizeThatFits({}, *view).width, ui::kLayoutFittingExpandedSize.width);
}

TEST(SelectableTextViewTest, ThematicBreaksGetRulesNumberedInTextOrderAndReused) {
  SelectableTextView model{ContentSizeCategory::large, twoRules(), "u"};
  auto view = model.makeUIView(model.makeCoordinator());
  // The rules are looked up after a sizing call because sizing gives them their width and
  // position.
  model.sizeThatFits({300.0, std::nullopt}, *view);
  auto made = rules(*view);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->number, 0);
  EXPECT_EQ(made[1]->number, 1);
  EXPECT_LT(made[0]->center().y, made[1]->center().y);
  // A rule spans the full proposed width and is 1 point high, much thinner than the 44-point line
  // it sits on.
  EXPECT_EQ(made[0]->bounds().size, (ui::Size{300, 1}));

  model.sizeThatFits({250.0, std::nullopt}, *view);
  auto again = rules(*view);
  // The vectors hold pointers, so this compares identity: a rule rebuilt with the same number at
  // another address would not match.
  EXPECT_EQ(again, made) << "the same two views";
  EXPECT_EQ(again[1]->bounds().width(), 250);
  // The centre follows the new width, 250 / 2 = 125.
  EXPECT_EQ(again[1]->center().x, 125);
}

TEST(SelectableTextViewTest, ALineBreakTaggedAsARuleGetsItsRuleOnItsLine) {
  AttributedString text("Above");
  // The tagged newline ends the line of "Above", so the rule belongs to that line even though
  // "Below" starts right after the tagged character.
  text.append(AttributedString("\n", {.textItemTag = "hr"}));
  text.append(AttributedString("Below"));
  SelectableTextView model{ContentSizeCategory::large, text, "id"};
  auto view = model.makeUIView(model.makeCoordinator());
  model.sizeThatFits({300.0, std::nullopt}, *view);
  auto placed = rules(*view);
  ASSERT_EQ(placed.size(), 1u);
  // y grows downwards, so a centre above the top of the last line lies on the first.
  EXPECT_LT(placed[0]->center().y, view->textLayout().lines.back().rect.minY()) << "on the first line, not the next";
}

TEST(SelectableTextViewTest, UpdatesApplyChangedCharactersOnlyAndFadeInWhatIsNew) {
  // Declared before the view so that it is destroyed after it, as the view is given only its
  // address.
  ui::ManualTimeline clock;
  SelectableTextView model = make("Hello");
  auto view = model.makeUIView(model.makeCoordinator());
  view->timeline = &clock;

  SelectableTextView recoloured = model;
  recoloured.text = AttributedString("Hello", {.foregroundColor = ui::Color::system(ui::SystemColor::systemRed)});
  recoloured.updateUIView(*view);
  // The characters are equal, so the update leaves the stored text as it was, red included.
  EXPECT_FALSE(view->attributedText().attributes(0).foregroundColor) << "attributes alone are not applied";

  const ui::Color faint = ui::Color::system(ui::SystemColor::systemRed).withAlphaComponent(0.5);
  SelectableTextView longer = model;
  longer.text = AttributedString("Hello");
  longer.text.append(AttributedString(" wor", {.foregroundColor = faint}));
  longer.updateUIView(*view);
  EXPECT_EQ(view->text(), "Hello wor");
  ASSERT_EQ(view->animatedRanges.size(), 1u);
  // "Hello" is kept, so the new part starts at 5 and covers the four characters of " wor".
  EXPECT_EQ(view->animatedRanges[0].range, (ui::TextRange{5, 4}));
  // Reads the text afresh on each call, so it follows the fade. It dereferences the colour and may
  // be used only for characters that have one; index 6 is the "w".
  auto alpha = [&](std::size_t i) { return view->attributedText().attributes(i).foregroundColor->alpha(); };
  EXPECT_EQ(alpha(6), 0);
  EXPECT_FALSE(view->attributedText().attributes(0).foregroundColor) << "the kept beginning is untouched";
  EXPECT_TRUE(view->isFading());
  clock.advance(0.25);
  // At a quarter of a second the letter has 0.875 of its own alpha, 0.4375 in all. The fade scales
  // the colour's alpha of 0.5 and does not head for full opacity.
  EXPECT_NEAR(alpha(6), 0.5 * 0.875, 0.02);
  // This brings the total to 0.55 seconds, when the fade is over and its range has been dropped.
  clock.advance(0.3);
  EXPECT_EQ(view->attributedText().attributes(6).foregroundColor, faint) << "faded in to the text's own colour";
  EXPECT_FALSE(view->isFading());
  EXPECT_TRUE(view->animatedRanges.empty());

  // A text that is not a continuation replaces from where they part.
  make("Help").updateUIView(*view);
  EXPECT_EQ(view->text(), "Help");
  ASSERT_EQ(view->animatedRanges.size(), 1u);
  // "Hello wor" and "Help" share "Hel", so only the "p" at index 3 is new and fades in.
  EXPECT_EQ(view->animatedRanges[0].range, (ui::TextRange{3, 1}));
}

TEST(SelectableTextViewTest, TheEditMenuAddsSelectAllAndUnselect) {
  // The text has 11 characters. Selecting all of them removes Select All, and an empty selection
  // removes Copy and Unselect wherever the caret is. If the suggested entries already hold Select
  // All, it is not added twice, and Unselect goes in before it.
  const struct {
    ui::TextRange selection;
    bool systemOffersSelectAll;
    std::vector<std::string> titles;
  } cases[] = {
      {{0, 11}, false, {"Copy", "Unselect"}},
      {{0, 0}, false, {"Select All"}},
      {{3, 0}, false, {"Select All"}},
      {{2, 3}, false, {"Copy", "Select All", "Unselect"}},
      {{2, 3}, true, {"Copy", "Unselect", "Select All"}},
  };
  SelectableTextView model = make("Hello world");
  for (const auto& c : cases) {
    // A new view for each case keeps the selection of one case out of the next.
    auto view = model.makeUIView(model.makeCoordinator());
    view->setSelectedRange(c.selection);
    std::shared_ptr<ui::Menu> menu;
    if (c.systemOffersSelectAll) {
      // The coordinator is called directly here, as this is how the test can choose the suggested
      // entries itself.
      std::vector<ui::MenuElement> suggested = {ui::MenuAction::make("Copy", {}), ui::MenuAction::make("Select All", {})};
      menu = view->coordinator->editMenu(*view, c.selection, suggested);
    } else {
      menu = view->editMenu();
    }
    EXPECT_EQ(titles(*menu), c.titles) << c.selection.location << "+" << c.selection.length;
  }
  auto view = model.makeUIView(model.makeCoordinator());
  view->setSelectedRange({2, 3});
  view->editMenu()->find("Select All")->handler();
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 11}));
  view->editMenu()->find("Unselect")->handler();
  // Unselecting leaves an empty range at the start of the text, not at the end of the old
  // selection.
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 0}));
}

TEST(SelectableTextViewTest, ShowsAndSizesItsTextInADeclarativeTree) {
  ui::TestApp app;
  // The height is fixed to what the text needs while the width stays flexible, so the text fills
  // the 280 points of the frame.
  app.setRoot(ui::nodes::VStack({make("Selectable words").body().fixedSize(false, true)}).frame(280, std::nullopt));
  app.advance(0.1);
  ui::View* view = app.find(ui::byText("Selectable words"));
  ASSERT_TRUE(view);
  EXPECT_EQ(app.frameInWindow(*view).width(), 280);
  EXPECT_GT(app.frameInWindow(*view).height(), 10);
  // A long press selects the word under the finger and shows the menu.
  app.longPress(*view);
  // "Selectable" and the space take indices 0 to 10, so "words" starts at 11 and is 5 long. The
  // cast relies on the text search having found the text view itself.
  EXPECT_EQ(static_cast<ui::AttributedTextView*>(view)->selectedRange(), (ui::TextRange{11, 5}));
  ASSERT_FALSE(app.window().system().menus.empty());
  EXPECT_EQ(titles(*app.window().system().menus.back()), (std::vector<std::string>{"Copy", "Select All", "Unselect"}));
  EXPECT_TRUE(app.window().system().chooseMenuAction("Copy"));
  EXPECT_EQ(app.window().system().pasteboard.string(), "words");
}

TEST(SelectableTextViewTest, ShortTapsGiveUpOnSlowPresses) {
  ui::TestApp app;
  auto target = ui::View::make({0, 0, 100, 100});
  app.window().addSubview(target);
  auto tap = std::make_shared<UIShortTapGestureRecognizer>();
  int taps = 0;
  // Counts only calls in the recognized state, so an action sent for another state would not pass
  // as a tap.
  tap->addAction([&](ui::GestureRecognizer& g) { taps += g.state() == ui::kGestureRecognized; });
  target->addGestureRecognizer(tap);
  EXPECT_TRUE(app.tap(*target));
  // Time moves on after each touch so that any delayed check has run before the count is read.
  app.advance(1);
  EXPECT_EQ(taps, 1);
  app.longPress(*target, 0.6);
  app.advance(1);
  EXPECT_EQ(taps, 1) << "a press held past 0.4 seconds is no tap";
  EXPECT_TRUE(app.tap(*target));
  app.advance(1);
  EXPECT_EQ(taps, 2) << "the check of the slow press leaves the next tap alone";
}

}  // namespace
}  // namespace zorb::markdown
