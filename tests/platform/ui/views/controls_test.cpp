#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/ui/text/reference_text_measurer.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/stack_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// The reference metric: each UTF-16 unit advances 0.5 x size; a line is
// 1.2 x size high. At 10 points: 5 per character, 12 per line.
TEST(LabelTest, MeasuresWithLineLimitAndBreakMode) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::systemFont(10));
  label->setText("aaaa bbbb cccc");  // 14 characters: 70 wide on one line
  EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{70, 12}));
  EXPECT_EQ(label->sizeThatFits({30, 0}), (Size{30, 12}));  // one line: clipped to the offer
  label->setNumberOfLines(0);
  EXPECT_EQ(label->sizeThatFits({50, 0}), (Size{45, 24}));  // "aaaa bbbb " / "cccc"
  EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{20, 36}));  // one word a line
  label->setNumberOfLines(2);
  EXPECT_EQ(label->sizeThatFits({40, 0}).height, 24);
  label->setFrame({0, 0, 40, 24});
  EXPECT_TRUE(label->textLayout().truncated);
  label->preferredMaxLayoutWidth = 40;
  EXPECT_EQ(label->intrinsicContentSize().height, 24);
  // Emptied, it measures nothing at a width it has measured before.
  label->setText("");
  EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{0, 0}));
  EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{0, 0}));
}

// A label measures its text as it draws it: whatever the runs and the
// label's defaults, the size it asks for is that of its resolved text.
TEST(LabelTest, MeasuresAsItsResolvedTextLaysOut) {
  ParagraphStyle ownStyle;
  ownStyle.lineSpacing = 9;
  ownStyle.alignment = TextAlignment::right;
  TextAttributes styled;
  styled.paragraphStyle = ownStyle;
  TextAttributes large;
  large.font = Font::systemFont(16);
  AttributedString twoRuns("aaaa bbbb ");
  twoRuns.append(AttributedString("cccc dd", large));
  static const struct {
    const char* name;
    AttributedString text;
    double lineSpacing;
    TextAlignment alignment;
    int lines;
    double width;
  } cases[] = {
      {"plain", AttributedString("aaaa bbbb cccc"), 0, TextAlignment::natural, 0, 50},
      {"label's line spacing", AttributedString("aaaa bbbb cccc"), 3, TextAlignment::natural, 0, 50},
      {"label's alignment", AttributedString("aaaa bbbb cccc"), 0, TextAlignment::center, 0, 50},
      {"run's own style", AttributedString("aaaa bbbb cccc", styled), 3, TextAlignment::natural, 0, 50},
      {"run's own font", AttributedString("aaaa bbbb cccc", large), 2, TextAlignment::natural, 0, 90},
      {"two runs", twoRuns, 2, TextAlignment::natural, 0, 50},
      {"one line", AttributedString("aaaa bbbb cccc"), 3, TextAlignment::natural, 1, 50},
      {"two lines, truncated", AttributedString("aaaa bbbb cccc dddd"), 3, TextAlignment::natural, 2, 50},
  };
  const ReferenceTextMeasurer measurer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = std::make_shared<Label>();
    label->setFont(Font::systemFont(10));
    label->setAttributedText(c.text);
    label->setLineSpacing(c.lineSpacing);
    label->textAlignment = c.alignment;
    label->setNumberOfLines(c.lines);
    TextContainer container;
    container.size = {c.lines == 1 ? 0 : c.width, 0};
    container.maximumNumberOfLines = c.lines;
    container.lineBreakMode = label->lineBreakMode();
    container.defaultFont = label->font();
    const Size laid = measurer.layout(label->resolvedText(), container).size;
    Size expected{std::ceil(laid.width - 1e-9), std::ceil(laid.height - 1e-9)};
    if (c.lines == 1) expected.width = std::min(expected.width, c.width);
    EXPECT_EQ(label->sizeThatFits({c.width, 0}), expected);
  }
}

double drawnSize(const TextLayout& layout) { return layout.lines.at(0).runs.at(0).font.pointSize(); }

// Shrinking: "aaaa bbbb" is 45 wide at 10 points; in 36 points it fits at
// 8 points, and not at all with a minimum of 0.9, where it truncates.
TEST(LabelTest, ShrinksTextToFitDownToItsMinimumScaleThenTruncates) {
  auto label = std::make_shared<Label>(Rect{0, 0, 36, 12});
  label->setFont(Font::systemFont(10));
  label->setText("aaaa bbbb");
  EXPECT_TRUE(label->textLayout().truncated);  // no shrinking by default
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  TextLayout fitted = label->textLayout();
  EXPECT_FALSE(fitted.truncated);
  EXPECT_NEAR(drawnSize(fitted), 8, 0.1);
  EXPECT_LE(fitted.size.width, 36);
  EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{45, 12}));  // it still asks for its full size
  label->setMinimumScaleFactor(0.9);
  TextLayout cut = label->textLayout();
  EXPECT_TRUE(cut.truncated);
  EXPECT_DOUBLE_EQ(drawnSize(cut), 9);
  label->setFrame({0, 0, 100, 12});  // room enough: full size
  EXPECT_DOUBLE_EQ(drawnSize(label->textLayout()), 10);
}

// Lines shrink rather than break a word between its letters; a number
// that cannot shrink enough stays whole rather than breaking.
TEST(LabelTest, SeveralLinesShrinkBeforeBreakingAWord) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::systemFont(10));
  label->setNumberOfLines(2);
  label->setText("abcdefgh");  // 40 wide
  label->setFrame({0, 0, 30, 24});
  EXPECT_TRUE(label->textLayout().wordsSplit);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  TextLayout fitted = label->textLayout();
  EXPECT_EQ(fitted.lines.size(), 1u);
  EXPECT_FALSE(fitted.wordsSplit);
  EXPECT_NEAR(drawnSize(fitted), 7.5, 0.1);
  EXPECT_EQ(label->sizeThatFits({30, 0}), (Size{30, 9}));

  label->setText("4.5");
  label->setAdjustsFontSizeToFitWidth(false);
  label->setFrame({0, 0, 10, 24});
  TextLayout number = label->textLayout();
  ASSERT_EQ(number.lines.size(), 1u);
  EXPECT_EQ(number.lines[0].range.length, 3u);
}

// Wrapped and shrunk lines ask for no more than the width offered, also
// where that width lies between two pixels.
TEST(LabelTest, SeveralLinesAskForNoMoreThanTheWidthOffered) {
  static const struct {
    const char* text;
    bool shrinks;
    double width;
  } cases[] = {
      {"abcdefgh", true, 30.1},        // shrunk to fit
      {"abcdefgh", true, 29.95},
      {"aaaa bbbb cccc", false, 47.3},  // wrapped: "aaaa bbbb " is 45 and some
      {"aaaa bbbb cccc", true, 44.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width);
    auto label = std::make_shared<Label>();
    label->setFont(Font::systemFont(10));
    label->setNumberOfLines(2);
    label->setAdjustsFontSizeToFitWidth(c.shrinks);
    label->setMinimumScaleFactor(0.5);
    label->setText(c.text);
    EXPECT_LE(label->sizeThatFits({c.width, 0}).width, c.width);
  }
}

// A text-style font takes the window's text size as the label enters the
// window, when it is set there, and when the size changes.
TEST(LabelTest, TextStyleFontFollowsTheWindowsContentSizeCategory) {
  ManualTimeline clock;
  TraitCollection large = TraitCollection::phone();
  large.preferredContentSizeCategory = ContentSizeCategory::extraExtraExtraLarge;
  auto window = Window::make({390, 844}, {}, clock, large);
  auto label = std::make_shared<Label>();
  label->adjustsFontForContentSizeCategory = true;
  label->setFont(Font::preferred(TextStyle::body));
  const double bodyLarge = Font::preferred(TextStyle::body).pointSize();
  EXPECT_DOUBLE_EQ(label->font().pointSize(), bodyLarge);
  window->addSubview(label);
  const double bodyHuge = Font::preferred(TextStyle::body, ContentSizeCategory::extraExtraExtraLarge).pointSize();
  ASSERT_GT(bodyHuge, bodyLarge);
  EXPECT_DOUBLE_EQ(label->font().pointSize(), bodyHuge);
  label->setFont(Font::preferred(TextStyle::body));
  EXPECT_DOUBLE_EQ(label->font().pointSize(), bodyHuge);
  TraitCollection small = large;
  small.preferredContentSizeCategory = ContentSizeCategory::small;
  window->setWindowTraits(small);
  EXPECT_DOUBLE_EQ(label->font().pointSize(), Font::preferred(TextStyle::body, ContentSizeCategory::small).pointSize());
}

// Counts the shaping calls a measurement makes.
class CountingMeasurer final : public TextMeasurer {
 public:
  FontLineMetrics lineMetrics(const Font& font) const override { return reference_.lineMetrics(font); }
  void advances(const Font& font, std::u16string_view text, std::span<double> out) const override {
    ++calls;
    reference_.advances(font, text, out);
  }
  mutable int calls = 0;

 private:
  ReferenceTextMeasurer reference_;
};

// A declarative host configures its labels again on every evaluation: setting
// what a label already has must not make it measure its text again.
TEST(LabelTest, KeepsMeasurementsWhenSetToWhatItHas) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  CountingMeasurer measurer;
  window->setTextMeasurer(&measurer);
  auto label = std::make_shared<Label>();
  window->addSubview(label);
  label->setFont(Font::systemFont(10));
  label->setNumberOfLines(0);
  label->setText("aaaa bbbb cccc");
  const Size first = label->sizeThatFits({50, 0});
  const int shaped = measurer.calls;
  ASSERT_GT(shaped, 0);

  label->setFont(Font::systemFont(10));
  label->setNumberOfLines(0);
  label->setLineBreakMode(label->lineBreakMode());
  label->setText("aaaa bbbb cccc");
  EXPECT_EQ(label->sizeThatFits({50, 0}), first);
  EXPECT_EQ(measurer.calls, shaped);

  label->setFont(Font::systemFont(20));  // a real change measures again
  EXPECT_EQ(label->sizeThatFits({50, 0}), (Size{40, 72}));
  EXPECT_GT(measurer.calls, shaped);
}

// What a drawing of a layout shows: each run's text, place, size and colour.
std::string drawnRuns(const TextLayout& layout) {
  std::string out;
  for (const TextLine& line : layout.lines) {
    for (const GlyphRun& run : line.runs) {
      const Color c = run.attributes.foregroundColor.value_or(Color::clear());
      out += toUtf8(run.text) + "@" + std::to_string(run.origin.x) + "," + std::to_string(run.origin.y) +
             " " + std::to_string(run.font.pointSize()) + " " + c.hexString() + " " + c.name() + "\n";
    }
  }
  return out;
}

// A label keeps the layout it draws from one frame to the next; whatever it
// was drawn for that changes lays it out again, as a label new to the
// change draws it.
TEST(LabelTest, DrawsWhatChangedSinceItsLastDrawing) {
  auto configure = [](Label& label) {
    label.setFont(Font::systemFont(10));
    label.setNumberOfLines(0);
    AttributedString text("see the docs");
    TextAttributes link;
    link.link = "https://example.com";
    text.addAttributes(link, {8, 4});
    label.setAttributedText(text);
    label.setFrame({0, 0, 40, 40});  // two lines
  };
  static const struct {
    const char* change;
    void (*apply)(Label&);
  } cases[] = {
      {"text colour", [](Label& l) { l.textColor = Color::system(SystemColor::systemRed); }},
      {"link colour", [](Label& l) { l.linkColor = Color::system(SystemColor::systemBlue); }},
      {"alignment", [](Label& l) { l.textAlignment = TextAlignment::center; }},
      {"width", [](Label& l) { l.setFrame({0, 0, 200, 40}); }},
      {"font", [](Label& l) { l.setFont(Font::systemFont(14)); }},
      {"text", [](Label& l) { l.setText("other words"); }},
      {"line limit", [](Label& l) { l.setNumberOfLines(1); }},
      {"line spacing", [](Label& l) { l.setLineSpacing(6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    ManualTimeline clock;
    auto window = Window::make({390, 844}, {}, clock);
    auto drawn = std::make_shared<Label>();
    window->addSubview(drawn);
    configure(*drawn);
    const std::string before = drawnRuns(drawn->textLayout());
    c.apply(*drawn);
    auto fresh = std::make_shared<Label>();
    window->addSubview(fresh);
    configure(*fresh);
    c.apply(*fresh);
    const std::string expected = drawnRuns(fresh->textLayout());
    EXPECT_NE(expected, before);
    EXPECT_EQ(drawnRuns(drawn->textLayout()), expected);
  }
}

// Drawing a label that holds still lays its text out once.
TEST(LabelTest, DrawingAgainLaysOutNothing) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  CountingMeasurer measurer;
  window->setTextMeasurer(&measurer);
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
  window->addSubview(label);
  label->setText("Row 1 holds still");
  const std::string first = drawnRuns(label->textLayout());
  const int shaped = measurer.calls;
  ASSERT_GT(shaped, 0);
  EXPECT_EQ(drawnRuns(label->textLayout()), first);
  EXPECT_EQ(measurer.calls, shaped);
  // A layout made by another measurer is not drawn as this one's.
  ReferenceTextMeasurer other;
  window->setTextMeasurer(&other);
  (void)label->textLayout();
  window->setTextMeasurer(&measurer);
  (void)label->textLayout();
  EXPECT_GT(measurer.calls, shaped);
}

TEST(ButtonTest, TracksTouchesIntoStatesAndFiresPrimaryAction) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  auto button = std::make_shared<Button>(Rect{100, 100, 120, 44});
  button->setTitle("Send");
  button->setTitle("Sending", ControlState::highlighted);
  window->addSubview(button);
  std::vector<std::string> events;
  button->addAction(ControlEvent::touchDown, [&](Control& c) {
    events.push_back("down:" + static_cast<Button&>(c).currentTitle());
  });
  button->addAction(ControlEvent::primaryActionTriggered, [&](Control&) { events.push_back("primary"); });
  button->addAction(ControlEvent::touchUpOutside, [&](Control&) { events.push_back("outside"); });

  window->touchDown(1, {150, 120});
  EXPECT_TRUE(button->isHighlighted());
  window->touchUp(1, {150, 120});
  window->touchDown(1, {150, 120});
  window->touchMove(1, {150, 400});
  window->touchUp(1, {150, 400});
  EXPECT_EQ(events, (std::vector<std::string>{"down:Sending", "primary", "down:Sending", "outside"}));
  EXPECT_EQ(button->currentTitle(), "Send");

  button->setEnabled(false);
  EXPECT_EQ(window->hitTest({150, 120}), window.get());
}

// A button asks for its title beside its image within its insets, and for
// the image alone once the title and the image come and go.
TEST(ButtonTest, MeasuresItsTitleBesideItsImageWithinItsInsets) {
  auto button = std::make_shared<Button>();
  button->titleLabel().setFont(Font::systemFont(10));
  button->contentEdgeInsets = {1, 2, 3, 4};
  button->imagePadding = 5;
  const Image image = Image::systemNamed("star", 20);
  const Size icon = image.size();
  struct Case {
    std::optional<std::string> title;
    bool withImage;
    Size expected;
  } cases[] = {
      {std::nullopt, false, {6, 4}},
      {"Send", false, {20 + 6, 12 + 4}},  // 4 characters of 5, one line of 12
      {std::nullopt, true, {icon.width + 6, icon.height + 4}},
      {"Send", true, {20 + 5 + icon.width + 6, std::max(12.0, icon.height) + 4}},
      {std::nullopt, false, {6, 4}},
  };
  for (const auto& c : cases) {
    button->setTitle(c.title);
    button->setImage(c.withImage ? std::optional<Image>(image) : std::nullopt);
    EXPECT_EQ(button->sizeThatFits({0, 0}), c.expected) << c.title.value_or("(none)") << " " << c.withImage;
  }
}

// A view that always asks for the same size, whatever its frame.
class Sized : public View {
 public:
  explicit Sized(Size s) : size_(s) {}
  Size sizeThatFits(Size) const override { return size_; }
  Size intrinsicContentSize() const override { return size_; }

 private:
  Size size_;
};

TEST(StackViewTest, FillGivesSpaceToTheLowestHuggingAndTakesFromTheLowestResistance) {
  auto a = std::make_shared<Sized>(Size{50, 20});
  auto b = std::make_shared<Sized>(Size{50, 20});
  auto hidden = std::make_shared<Sized>(Size{50, 20});
  hidden->setHidden(true);
  auto stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{a, hidden, b});
  stack->axis = LayoutAxis::horizontal;
  stack->spacing = 10;
  stack->alignment = StackAlignment::center;
  a->setContentHuggingPriority(251, LayoutAxis::horizontal);
  stack->setFrame({0, 0, 200, 40});
  stack->layoutIfNeeded();
  EXPECT_EQ(a->frame(), (Rect{0, 10, 50, 20}));
  EXPECT_EQ(b->frame(), (Rect{60, 10, 140, 20}));
  EXPECT_EQ(stack->sizeThatFits({0, 0}), (Size{110, 20}));

  stack->setFrame({0, 0, 80, 40});
  b->setContentCompressionResistancePriority(751, LayoutAxis::horizontal);
  stack->layoutIfNeeded();
  EXPECT_EQ(a->frame().width(), 20);
  EXPECT_EQ(b->frame(), (Rect{30, 10, 50, 20}));
}

TEST(StackViewTest, DistributionsTable) {
  struct Case {
    StackDistribution distribution;
    std::vector<double> widths;
  } cases[] = {
      {StackDistribution::fillEqually, {60, 60, 60}},
      {StackDistribution::fillProportionally, {30, 60, 90}},
      {StackDistribution::equalSpacing, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    auto s = std::make_shared<StackView>();
    for (double w : {10.0, 20.0, 30.0}) s->addArrangedSubview(std::make_shared<Sized>(Size{w, 10}));
    s->axis = LayoutAxis::horizontal;
    s->spacing = 10;
    s->distribution = c.distribution;
    s->setFrame({0, 0, 200, 10});
    s->layoutIfNeeded();
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(s->arrangedSubviews()[i]->frame().width(), c.widths[i])
          << static_cast<int>(c.distribution) << " item " << i;
    }
    EXPECT_DOUBLE_EQ(s->arrangedSubviews()[2]->frame().maxX(), 200);
  }
}

// Random arranging, moving and removing against a plain list that does
// what the stack promises: a view arranged again leaves its old place, an
// index past the end appends, a view taken out of the tree stays arranged
// (as on the platform) until it is arranged again or removed from the list.
TEST(StackViewTest, ArrangingAgreesWithAPlainListUnderRandomSteps) {
  std::mt19937 random(7);
  std::vector<std::shared_ptr<View>> pool;
  for (int i = 0; i < 12; ++i) pool.push_back(View::make());
  auto stack = std::make_shared<StackView>();
  auto elsewhere = View::make();
  std::vector<View*> model;
  auto pick = [&] { return pool[random() % pool.size()]; };
  for (int step = 0; step < 2000; ++step) {
    const auto v = pick();
    const auto at = std::find(model.begin(), model.end(), v.get());
    switch (random() % 5) {
      case 0:
        stack->addArrangedSubview(v);
        if (at != model.end()) model.erase(at);
        model.push_back(v.get());
        break;
      case 1: {
        const std::size_t index = random() % (model.size() + 3);
        stack->insertArrangedSubview(v, index);
        if (at != model.end()) model.erase(at);
        model.insert(model.begin() + static_cast<long>(std::min(index, model.size())), v.get());
        break;
      }
      case 2:
        stack->removeArrangedSubview(v.get());
        if (at != model.end()) model.erase(at);
        break;
      case 3:
        v->removeFromSuperview();
        break;
      case 4:
        elsewhere->addSubview(v);
        break;
    }
    std::vector<View*> arranged;
    for (const auto& a : stack->arrangedSubviews()) arranged.push_back(a.get());
    ASSERT_EQ(arranged, model) << "step " << step;
  }
}

struct FieldDelegate : TextInputDelegate {
  std::vector<std::string> calls;
  bool refuseDigits = true;
  bool shouldChangeText(View&, TextRange, const std::string& s) override {
    calls.push_back("should:" + s);
    return !(refuseDigits && !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])));
  }
  void didBeginEditing(View&) override { calls.push_back("begin"); }
  void didEndEditing(View&) override { calls.push_back("end"); }
};

TEST(TextFieldTest, TypingAsksTheDelegateAndEditingDrivesTheKeyboard) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto field = std::make_shared<TextField>(Rect{16, 100, 358, 44});
  auto delegate = std::make_shared<FieldDelegate>();
  field->inputDelegate = delegate;
  window->addSubview(field);
  window->touchDown(1, {50, 120});
  window->touchUp(1, {50, 120});
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(window->isKeyboardVisible());
  field->insertText("héllo");
  field->insertText("1");
  field->insertText(" 👋");
  EXPECT_EQ(field->text(), "héllo 👋");
  EXPECT_EQ(field->selectedRange().location, 8u);
  field->deleteBackward();  // the whole emoji, both UTF-16 units
  EXPECT_EQ(field->text(), "héllo ");
  field->setSelectedRange({0, 1});
  field->insertText("H");
  EXPECT_EQ(field->text(), "Héllo ");
  field->pressReturn();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(window->isKeyboardVisible());
  EXPECT_EQ(delegate->calls.front(), "begin");
  EXPECT_EQ(delegate->calls.back(), "end");
}

// A focused input taken out of the window, itself or with a view around it,
// ends its editing there: the keyboard does not stay up with nothing to
// type into.
TEST(TextFieldTest, AFocusedInputLeavingTheWindowPutsTheKeyboardAway) {
  const struct {
    const char* name;
    bool textView;
    bool removeContainer;
  } cases[] = {
      {"a field removed", false, false},
      {"a field's container removed", false, true},
      {"a text view's container removed", true, true},
  };
  for (const auto& c : cases) {
    ManualTimeline clock;
    auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
    auto container = std::make_shared<View>(Rect{0, 0, 390, 200});
    std::shared_ptr<View> input;
    if (c.textView) {
      input = std::make_shared<TextView>(Rect{16, 100, 358, 44});
    } else {
      input = std::make_shared<TextField>(Rect{16, 100, 358, 44});
    }
    auto delegate = std::make_shared<FieldDelegate>();
    dynamic_cast<TextInput&>(*input).inputDelegate = delegate;
    container->addSubview(input);
    window->addSubview(container);
    ASSERT_TRUE(input->becomeFirstResponder()) << c.name;
    ASSERT_TRUE(window->isKeyboardVisible()) << c.name;
    (c.removeContainer ? container : input)->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr) << c.name;
    EXPECT_FALSE(window->isKeyboardVisible()) << c.name;
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "end"})) << c.name;
  }
}

}  // namespace
}  // namespace zorb::ui
