#include "app/markdown/selectable_text_view.h"

#include <gtest/gtest.h>

#include "app/markdown/markdown_environment.h"
#include "app/markdown/view_content_consolidated_text.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

AttributedString twoRules() {
  AttributedString s("above\n");
  for (int i = 0; i < 2; ++i) {
    ui::ParagraphStyle line;
    line.minimumLineHeight = line.maximumLineHeight = 44;
    s.append(AttributedString::withAttachment(ui::TextAttachment{ui::Image(), {}},
                                              {.paragraphStyle = line, .alternateDescription = "", .textItemTag = "hr"}));
    s.append(AttributedString("\nbelow\n"));
  }
  return s;
}

std::vector<const HorizontalRuleView*> rules(const ui::View& view) {
  std::vector<const HorizontalRuleView*> out;
  for (const auto& s : view.subviews()) {
    if (auto* r = dynamic_cast<const HorizontalRuleView*>(s.get())) out.push_back(r);
  }
  return out;
}

TEST(SelectableTextViewTest, InsideATableTheRunIsPlainTextElsewhereSelectable) {
  for (bool inTable : {true, false}) {
    MarkdownOptions options = MarkdownOptions::shared();
    options.isInTable = inTable;
    ui::TestApp app;
    app.setRoot(ViewContentConsolidatedText(AttributedString("Some words"), "id")
                    .environment(markdownOptionsKey(), options));
    app.advance(0.1);
    auto* text = dynamic_cast<CustomUITextView*>(app.find(ui::byType("CustomUITextView")));
    EXPECT_EQ(text != nullptr, !inTable);
    EXPECT_EQ(dynamic_cast<ui::Label*>(app.find(ui::byText("Some words"))) != nullptr, inTable);
    if (text) {
      EXPECT_TRUE(text->isSelectable);
      EXPECT_FALSE(text->isEditable);
      EXPECT_EQ(text->text(), "Some words");
      EXPECT_GT(app.frameInWindow(*text).height(), 0);
    }
  }
}

TEST(SelectableTextViewTest, MeasuringReusesTheLastSizeWhileWidthTextAndTextSizeStay) {
  SelectableTextView model{ui::ContentSizeCategory::large, AttributedString("A few words of text to wrap"), "u"};
  auto coordinator = model.makeCoordinator();
  auto view = model.makeUIView(coordinator);
  const ui::Size first = model.sizeThatFits({200.0, std::nullopt}, *view, *coordinator);
  EXPECT_EQ(first.width, 200);
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(coordinator->sizedText, "A few words of text to wrap");

  // A size the text would never give shows whether the view was measured.
  view->setBounds({0, 0, 200, 999});
  EXPECT_EQ(model.sizeThatFits({205.0, std::nullopt}, *view, *coordinator), (ui::Size{200, 999})) << "5 points: reused";
  EXPECT_EQ(model.sizeThatFits({205.5, std::nullopt}, *view, *coordinator).height, first.height) << "more: measured";
  view->setBounds({0, 0, 205.5, 999});
  SelectableTextView larger = model;
  larger.dynamicTypeSize = ui::ContentSizeCategory::accessibilityMedium;
  EXPECT_NE(larger.sizeThatFits({205.5, std::nullopt}, *view, *coordinator).height, 999) << "a new text size measures";
  EXPECT_EQ(coordinator->dynamicTypeSize, ui::ContentSizeCategory::accessibilityMedium);
}

TEST(SelectableTextViewTest, ProposalsWithoutOrWithInfiniteWidth) {
  SelectableTextView model{ui::ContentSizeCategory::large, AttributedString("text"), "u"};
  auto coordinator = model.makeCoordinator();
  auto view = model.makeUIView(coordinator);
  EXPECT_EQ(model.sizeThatFits({std::numeric_limits<double>::infinity(), std::nullopt}, *view, *coordinator),
            (ui::Size{0, 0}));
  EXPECT_EQ(model.sizeThatFits(ui::ProposedSize::infinity(), *view, *coordinator), (ui::Size{0, 0}));
  EXPECT_EQ(model.sizeThatFits({}, *view, *coordinator).width, ui::kLayoutFittingExpandedSize.width);
}

TEST(SelectableTextViewTest, ThematicBreaksGetRulesNumberedInTextOrderAndReused) {
  SelectableTextView model{ui::ContentSizeCategory::large, twoRules(), "u"};
  auto coordinator = model.makeCoordinator();
  auto view = model.makeUIView(coordinator);
  model.sizeThatFits({300.0, std::nullopt}, *view, *coordinator);
  auto made = rules(*view);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->id, 0);
  EXPECT_EQ(made[1]->id, 1);
  EXPECT_LT(made[0]->center().y, made[1]->center().y);
  EXPECT_EQ(made[0]->bounds().size, (ui::Size{300, 1}));

  model.sizeThatFits({250.0, std::nullopt}, *view, *coordinator);
  auto again = rules(*view);
  EXPECT_EQ(again, made) << "the same two views";
  EXPECT_EQ(again[1]->bounds().width(), 250);
  EXPECT_EQ(again[1]->center().x, 125);
}

TEST(SelectableTextViewTest, UpdatesApplyChangedCharactersOnlyAndFadeInWhatIsNew) {
  ui::ManualTimeline clock;
  SelectableTextView model{ui::ContentSizeCategory::large, AttributedString("Hello"), "u"};
  auto view = model.makeUIView(model.makeCoordinator());
  view->timeline = &clock;

  SelectableTextView recoloured = model;
  recoloured.text = AttributedString("Hello", {.foregroundColor = ui::Color::system(ui::SystemColor::systemRed)});
  recoloured.updateUIView(*view);
  EXPECT_FALSE(view->attributedText().attributes(0).foregroundColor) << "attributes alone are not applied";

  SelectableTextView longer = model;
  longer.text = AttributedString("Hello wor");
  longer.updateUIView(*view);
  EXPECT_EQ(view->text(), "Hello wor");
  ASSERT_EQ(view->animatedRanges.size(), 1u);
  EXPECT_EQ(view->animatedRanges[0].range, (ui::TextRange{5, 4}));
  auto alpha = [&](std::size_t i) { return view->attributedText().attributes(i).foregroundColor->alpha(); };
  EXPECT_EQ(alpha(6), 0);
  EXPECT_EQ(alpha(0), 1);
  EXPECT_TRUE(view->isFading());
  clock.advance(0.25);
  EXPECT_NEAR(alpha(6), 0.875, 0.02);
  clock.advance(0.3);
  EXPECT_EQ(alpha(6), 1);
  EXPECT_FALSE(view->isFading());
  EXPECT_TRUE(view->animatedRanges.empty());
}

TEST(SelectableTextViewTest, TheEditMenuAddsSelectAllAndUnselect) {
  const struct {
    ui::TextRange selection;
    bool systemOffersSelectAll;
    std::vector<std::string> titles;
  } cases[] = {
      {{0, 11}, false, {"Copy", "Unselect"}},
      {{0, 0}, false, {"Select All"}},
      {{2, 3}, false, {"Copy", "Select All", "Unselect"}},
      {{2, 3}, true, {"Copy", "Unselect", "Select All"}},
  };
  SelectableTextView model{ui::ContentSizeCategory::large, AttributedString("Hello world"), "u"};
  for (const auto& c : cases) {
    auto view = model.makeUIView(model.makeCoordinator());
    view->setSelectedRange(c.selection);
    if (c.systemOffersSelectAll) {
      auto provider = view->editMenuProvider;
      view->editMenuProvider = [provider](ui::AttributedTextView& v, ui::TextRange r, std::vector<ui::MenuElement> s) {
        s.push_back(ui::MenuAction::make("Select All", [] {}));
        return provider(v, r, std::move(s));
      };
    }
    std::vector<std::string> titles;
    std::shared_ptr<ui::Menu> menu = view->editMenu();
    for (const auto& e : menu->children) titles.push_back(std::get<ui::MenuAction>(e).title);
    EXPECT_EQ(titles, c.titles) << c.selection.location << "+" << c.selection.length;
  }
  auto view = model.makeUIView(model.makeCoordinator());
  view->setSelectedRange({2, 3});
  std::shared_ptr<ui::Menu> menu = view->editMenu();
  menu->find("Select All")->handler();
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 11}));
  menu->find("Unselect")->handler();
  EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 0}));
}

}  // namespace
}  // namespace zorb::markdown
