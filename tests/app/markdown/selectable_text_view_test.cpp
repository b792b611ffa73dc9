#include "app/markdown/selectable_text_view.h"

#include <gtest/gtest.h>

#include "app/markdown/short_tap_gesture_recognizer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::ContentSizeCategory;

SelectableTextView make(const std::string& text, ContentSizeCategory size = ContentSizeCategory::large) {
  return SelectableTextView{size, AttributedString(text), "id"};
}

std::vector<std::string> titles(const ui::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu.children) out.push_back(std::get<ui::MenuAction>(entry).title);
  return out;
}

TEST(SelectableTextViewTest, MeasuresOnlyWhenWidthTextOrTextSizeChange) {
  SelectableTextView representable = make("A line of text long enough to wrap at a narrow width, twice over.");
  auto view = representable.makeUIView(representable.makeCoordinator());
  ui::Size first = representable.sizeThatFits({300.0, std::nullopt}, *view);
  EXPECT_EQ(first.width, 300);
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(view->coordinator->sizedText, view->text());

  // Within 5 points (both ends included) the current size comes back.
  EXPECT_EQ(representable.sizeThatFits({305.0, std::nullopt}, *view), first);
  EXPECT_EQ(representable.sizeThatFits({295.0, std::nullopt}, *view), first);
  ui::Size narrow = representable.sizeThatFits({120.0, std::nullopt}, *view);
  EXPECT_EQ(narrow.width, 120);
  EXPECT_GT(narrow.height, first.height);

  // Another text size measures again at the same width.
  SelectableTextView larger = representable;
  larger.dynamicTypeSize = ContentSizeCategory::accessibilityLarge;
  larger.sizeThatFits({122.0, std::nullopt}, *view);
  EXPECT_EQ(view->coordinator->dynamicTypeSize, ContentSizeCategory::accessibilityLarge);

  // No width: the expanded fitting width; an infinite one: nothing.
  auto fresh = representable.makeUIView(representable.makeCoordinator());
  EXPECT_EQ(representable.sizeThatFits({}, *fresh).width, kLayoutFittingExpandedLength);
  auto other = representable.makeUIView(representable.makeCoordinator());
  EXPECT_EQ(representable.sizeThatFits(ui::ProposedSize::infinity(), *other), (ui::Size{0, 0}));
  EXPECT_EQ(representable.sizeThatFits({std::numeric_limits<double>::infinity(), 10.0}, *other), (ui::Size{0, 0}));
}

TEST(SelectableTextViewTest, EditMenuOffersSelectAllAndUnselectAsTheSelectionCalls) {
  SelectableTextView representable = make("Hello world");
  auto view = representable.makeUIView(representable.makeCoordinator());
  using Titles = std::vector<std::string>;
  static const struct {
    ui::TextRange selection;
    Titles titles;
  } cases[] = {
      {{0, 11}, {"Copy", "Unselect"}},
      {{0, 0}, {"Select All"}},
      {{3, 0}, {"Select All"}},
      {{0, 5}, {"Copy", "Select All", "Unselect"}},
  };
  for (const auto& c : cases) {
    view->setSelectedRange(c.selection);
    EXPECT_EQ(titles(*view->editMenu()), c.titles) << c.selection.location << "+" << c.selection.length;
  }

  // A suggestion of the system's own is not offered twice.
  std::vector<ui::MenuElement> suggested = {ui::MenuAction::make("Copy", {}), ui::MenuAction::make("Select All", {})};
  auto menu = view->coordinator->editMenu(*view, {0, 5}, suggested);
  EXPECT_EQ(titles(*menu), (Titles{"Copy", "Unselect", "Select All"}));

  // The entries act on the view.
  view->setSelectedRange({0, 5});
  view->editMenu()->find("Select All")->handler();
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 11}));
  view->editMenu()->find("Unselect")->handler();
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 0}));
}

TEST(SelectableTextViewTest, NewTextFadesInOnlyWhereItDiffers) {
  ui::TestApp app;
  SelectableTextView representable = make("Hello wor");
  auto view = representable.makeUIView(representable.makeCoordinator());
  app.window().addSubview(view);
  view->setFrame({0, 0, 300, 40});

  // Equal plain text with other attributes: nothing changes.
  SelectableTextView restyled{ContentSizeCategory::large, AttributedString("Hello wor", {.font = ui::Font::boldSystemFont(30)}), "id"};
  restyled.updateUIView(*view);
  EXPECT_FALSE(view->attributedText().attributes(0).font);
  EXPECT_TRUE(view->animatedRanges.empty());

  make("Hello world!").updateUIView(*view);
  EXPECT_EQ(view->text(), "Hello world!");
  ASSERT_EQ(view->animatedRanges.size(), 1u);
  EXPECT_EQ(view->animatedRanges[0].range, (ui::TextRange{9, 3}));
  EXPECT_EQ(view->resolvedText().attributes(10).foregroundColor->alpha(), 0);
  EXPECT_EQ(view->resolvedText().attributes(2).foregroundColor->alpha(), 1);
  app.advance(0.25);
  double half = view->resolvedText().attributes(10).foregroundColor->alpha();
  EXPECT_GT(half, 0.3);
  EXPECT_LT(half, 0.7);
  app.advance(0.5);
  EXPECT_TRUE(view->animatedRanges.empty());

  // A text that is not a continuation replaces from where they part.
  make("Help").updateUIView(*view);
  EXPECT_EQ(view->text(), "Help");
  ASSERT_EQ(view->animatedRanges.size(), 1u);
  EXPECT_EQ(view->animatedRanges[0].range, (ui::TextRange{3, 1}));
}

TEST(SelectableTextViewTest, ThematicBreaksGetOneRuleEachReusedWhenMeasuredAgain) {
  AttributedString text("Above");
  text.append(AttributedString("\n", {.textItemTag = "hr"}));
  text.append(AttributedString("Between"));
  text.append(AttributedString("\n", {.textItemTag = "hr"}));
  text.append(AttributedString("Below"));
  SelectableTextView representable{ContentSizeCategory::large, text, "id"};
  auto view = representable.makeUIView(representable.makeCoordinator());

  auto rules = [&] {
    std::vector<HorizontalRuleView*> out;
    for (const auto& sub : view->subviews()) {
      if (auto* rule = dynamic_cast<HorizontalRuleView*>(sub.get())) out.push_back(rule);
    }
    return out;
  };
  representable.sizeThatFits({300.0, std::nullopt}, *view);
  auto placed = rules();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0]->number, 0);
  EXPECT_EQ(placed[1]->number, 1);
  EXPECT_LT(placed[0]->center().y, placed[1]->center().y);
  EXPECT_EQ(placed[0]->bounds().width(), 300);
  EXPECT_EQ(placed[0]->bounds().height(), 1);

  representable.sizeThatFits({200.0, std::nullopt}, *view);
  auto again = rules();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], placed[0]);
  EXPECT_EQ(again[1]->bounds().width(), 200);
  EXPECT_EQ(again[1]->center().x, 100);
}

TEST(SelectableTextViewTest, ShowsAndSizesItsTextInADeclarativeTree) {
  ui::TestApp app;
  app.setRoot(ui::nodes::VStack({make("Selectable words").body().fixedSize(false, true)}).frame(280, std::nullopt));
  app.advance(0.1);
  ui::View* view = app.find(ui::byText("Selectable words"));
  ASSERT_TRUE(view);
  EXPECT_EQ(app.frameInWindow(*view).width(), 280);
  EXPECT_GT(app.frameInWindow(*view).height(), 10);
  // A long press selects the word under the finger and shows the menu.
  app.longPress(*view);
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
  tap->addAction([&](ui::GestureRecognizer& g) { taps += g.state() == ui::kGestureRecognized; });
  target->addGestureRecognizer(tap);
  EXPECT_TRUE(app.tap(*target));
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
