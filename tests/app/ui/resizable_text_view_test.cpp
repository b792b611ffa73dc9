/*
 * Runs the message field inside a test app and checks its text view, its model and the services
 * around it together. Edits made in the view pass through the shared model, which works out the
 * height and publishes text, selection and return presses, while requests sent to the model come
 * back to the view as new text or focus. Heights and frames settle only when the app's time is
 * advanced, so most checks on them follow an advance. Paste and logging leave through service
 * closures that record into the fixture.
 */
#include "app/ui/resizable_text_view.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// Encodes a blank picture of the given size. The bytes travel in a std::string because that is
// what a pasteboard item takes.
std::string pngBytes(int w, int h) {
  auto bytes = ui::encodePng(ui::PixelBuffer(w, h));
  return std::string(bytes.value().begin(), bytes.value().end());
}

// Members are initialised in the order they are declared, so clock and typing have to stay above
// model, which is constructed from them. The service closures capture this, so a Composer must not
// be moved once shown.
struct Composer {
  runtime::VirtualClock clock;
  TypingTime typing;
  std::shared_ptr<ResizableTextFieldModel> model = std::make_shared<ResizableTextFieldModel>(clock, typing);
  ui::TestApp app{{.screen = {390, 844}, .safeArea = {}}};
  models::Composition composition;
  std::vector<std::vector<models::MessageAttachment>> uploads;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> events;
  bool improveModel = true;
  int nextID = 0;

  ComposerTextServices services() {
    ComposerTextServices s;
    // The three closures read the composition, replace it and start uploads. A paste therefore
    // works on the fixture's current attachments, and what it writes back can be inspected
    // afterwards.
    s.pasteTarget = [this]() -> std::optional<ImagePasteTarget> {
      return ImagePasteTarget{[this] { return composition; },
                              [this](models::Composition c) { composition = std::move(c); },
                              [this](const std::vector<models::MessageAttachment>& a) { uploads.push_back(a); }};
    };
    s.enableImproveModel = [this] { return improveModel; };
    s.logEvent = [this](const std::string& e, const telemetry::AnalyticsProperties& p, const telemetry::Trackers& t) {
      // Checked inside the callback, so an event sent to another set of trackers fails whichever
      // test caused it.
      EXPECT_EQ(t, telemetry::Trackers{telemetry::AllowedTracker::statsig});
      events.emplace_back(e, p);
    };
    // Counting up from id-0 makes the order in which attachments are created visible in their IDs.
    s.makeID = [this] { return "id-" + std::to_string(nextID++); };
    return s;
  }
  void show(ResizableTextFieldOptions options = {.minHeight = 44}) {
    // The spacer takes up the rest of the screen, so the field's frame shows the height it asked
    // for.
    app.setRoot(VStack({ResizableTextField(model, options, services()).accessibilityIdentifier("field"), Spacer()}));
    app.advance(0.1);
  }
  // The lookup is by class name, which is what makes the cast valid. It needs show() or another
  // root holding the field to have run first.
  ResizableTextView& view() { return *static_cast<ResizableTextView*>(app.find(ui::byType(ResizableTextView::kClassName))); }
  ui::Rect fieldFrame() { return app.frameInWindow(*app.find(ui::byId("field"))); }
  double lineHeight() { return ui::measurerFor(&view()).lineHeight(view().font); }
};

TEST(ResizableTextViewTest, AShortTextSitsCentredInTheMinimumHeight) {
  Composer c;
  c.show();
  // The 1e9 stands for unlimited height, so the result is what the text itself needs at the
  // current width.
  const double oneLine = c.view().sizeThatFits({c.view().bounds().width(), 1e9}).height;
  // If one line already filled 44 points, the centring checked below would prove nothing.
  ASSERT_LT(oneLine, 44);
  EXPECT_DOUBLE_EQ(c.fieldFrame().height(), 44);
  ui::Rect text = c.app.frameInWindow(c.view());
  EXPECT_DOUBLE_EQ(text.height(), oneLine);
  EXPECT_DOUBLE_EQ(text.midY(), c.fieldFrame().midY());
  EXPECT_EQ(c.view().className(), "ZorbApp._ResizableTextView");
  EXPECT_EQ(c.view().accessibilityLabel(), "New Message");
}

TEST(ResizableTextViewTest, TheFieldGrowsWithItsLinesUpToTenAndThenScrolls) {
  Composer c;
  c.show();
  ASSERT_TRUE(c.view().becomeFirstResponder());
  c.view().insertText("one\ntwo\nthree");
  c.app.advance(0.1);
  const double three = c.fieldFrame().height();
  EXPECT_GT(three, 44);
  std::string many;
  // Added after the three lines already there, this makes 33, well beyond the ten at which growth
  // stops.
  for (int i = 0; i < 30; ++i) many += "\nline";
  c.view().insertText(many);
  c.app.advance(0.1);
  EXPECT_DOUBLE_EQ(c.fieldFrame().height(), 10 * c.lineHeight());
  EXPECT_GT(c.view().contentSize().height, c.view().bounds().height()) << "the rest scrolls";
  // Goes in through the model rather than the view: the field has to shrink back, and currentText
  // has to follow.
  c.model->updateText.send("");
  c.app.advance(0.1);
  EXPECT_DOUBLE_EQ(c.fieldFrame().height(), 44);
  EXPECT_EQ(c.model->currentText.value(), "");
}

TEST(ResizableTextViewTest, LongTextsSwitchAutocorrectionOffDuringTheEditThatPassesTheLimit) {
  Composer c;
  c.show();
  ASSERT_TRUE(c.view().becomeFirstResponder());
  c.view().insertText(std::string(9000, 'a'));
  EXPECT_FALSE(c.view().autocorrection);
  EXPECT_FALSE(c.view().spellChecking);
  c.app.advance(0.1);
  // A text this long gets the ten-line maximum.
  EXPECT_DOUBLE_EQ(c.fieldFrame().height(), 10 * c.lineHeight());
  // Removes 1000 of the 9000 characters. Exactly 8000 is still within the limit, so both sides of
  // the boundary are covered.
  c.view().replace({0, 1000}, "");
  EXPECT_TRUE(c.view().autocorrection) << "back at 8000";
}

TEST(ResizableTextViewTest, ShiftReturnBreaksTheLineAndReturnAsksToSend) {
  Composer c;
  c.show();
  ASSERT_TRUE(c.view().becomeFirstResponder());
  c.app.type("hi");
  int sends = 0;
  auto sub = c.model->hardwareKeyboardReturned.sink([&](int) { ++sends; });
  const double before = c.fieldFrame().height();
  c.app.window().pressKey("\r", ui::KeyModifier::shift);
  c.app.advance(0.1);
  EXPECT_EQ(c.view().text(), "hi\n");
  // Two lines may still fit into the 44 point minimum, so the field is only required not to
  // shrink.
  EXPECT_GE(c.fieldFrame().height(), before);
  // Without shift the key is reported through the model and the text stays as it was, with no
  // second line break.
  c.app.window().pressKey("\r");
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(c.view().text(), "hi\n");
}

TEST(ResizableTextViewTest, PastedImagesBecomeAttachmentsAfterTheExistingOnesAndStartUploading) {
  Composer c;
  c.composition.attachments.push_back({.localID = "existing"});
  c.show();
  c.app.window().system().pasteboard.setItems({{{"public.png", pngBytes(4, 4)}}, {{"public.jpeg", pngBytes(2, 2)}}});
  EXPECT_TRUE(c.view().canPaste()) << "images alone offer paste";
  c.view().paste();
  ASSERT_EQ(c.composition.attachments.size(), 3u);
  EXPECT_EQ(c.composition.attachments[1].localID, "id-0");
  EXPECT_EQ(c.composition.attachments[2].localID, "id-1");
  EXPECT_EQ(c.composition.attachments[1].source->which(), models::MessageAttachmentSource::Case::platformImage);
  // The whole paste makes one upload call, and that call carries the complete list of three,
  // including the attachment that was there before.
  ASSERT_EQ(c.uploads.size(), 1u);
  EXPECT_EQ(c.uploads[0].size(), 3u);
  EXPECT_EQ(c.view().text(), "");

  // Plain text takes the ordinary route into the view and adds no attachment.
  c.app.window().system().pasteboard.setString("plain");
  c.view().paste();
  EXPECT_EQ(c.view().text(), "plain");
  c.app.window().system().pasteboard.setItems({});
  EXPECT_FALSE(c.view().canPaste());
}

TEST(ResizableTextViewTest, SelectionsInShortTextsAreLoggedOnlyWithTheSettingOn) {
  static const struct {
    std::size_t length;
    bool setting;
    // 49 and 50 characters stand on either side of the length limit. The third row is short
    // enough, so only the setting can hold its event back.
    bool logged;
  } cases[] = {{49, true, true}, {50, true, false}, {10, false, false}};
  for (const auto& k : cases) {
    // A fresh fixture for each row, so events start out empty.
    Composer c;
    c.improveModel = k.setting;
    c.show();
    c.view().setText(std::string(k.length, 'x'));
    c.view().setSelectedRange({2, 3});
    // Exactly one event in the logged case also shows that setting the text beforehand logs
    // nothing.
    EXPECT_EQ(c.events.size(), k.logged ? 1u : 0u) << k.length;
    // The model learns the selection in every row, logged or not.
    EXPECT_EQ(c.model->selectedRange.value(), (ui::TextRange{2, 3}));
    if (k.logged) {
      EXPECT_EQ(c.events[0].first, "text_selection_changed");
      // The range is a start and a length, so the logged upper bound is 2 + 3 = 5.
      EXPECT_EQ(c.events[0].second.at("rangeUpperBound"), telemetry::AnalyticsValue(std::int64_t{5}));
      EXPECT_EQ(c.events[0].second.at("textLength"), telemetry::AnalyticsValue(static_cast<std::int64_t>(k.length)));
    }
  }
}

TEST(ResizableTextViewTest, FocusRequestsFocusOnlyWhenObservingButAlwaysUnfocus) {
  for (bool observing : {false, true}) {
    Composer c;
    c.show({.minHeight = 44, .isObservingBecomeFirstResponder = observing});
    c.model->becomeFirstResponder.send(true);
    EXPECT_EQ(c.view().isFirstResponder(), observing);
    // Focuses the view directly, so that in the case where the request was ignored there is still
    // focus to take away.
    ASSERT_TRUE(c.view().becomeFirstResponder());
    c.model->becomeFirstResponder.send(false);
    EXPECT_FALSE(c.view().isFirstResponder());
    EXPECT_FALSE(c.model->isFirstResponder);
  }
}

TEST(ResizableTextViewTest, OnlyAWidthChangeRecomputesTheHeight) {
  Composer c;
  ui::State<double> width;
  int recomputes = 0;
  // Subscribed before the root is set, so the recomputation caused by the first layout is counted
  // too.
  auto sub = c.model->updateTextViewHeight.sink([&](int) { ++recomputes; });
  c.app.setRoot(Component([&](ui::BuildContext& ctx) {
    width = ctx.state<double>(300);
    return ResizableTextField(c.model, {.minHeight = 44}, c.services()).frame(width.get(), std::nullopt);
  }));
  c.app.advance(0.1);
  const int first = recomputes;
  EXPECT_EQ(first, 1);
  // Forces a layout at the same width of 300, which must not trigger another recomputation.
  c.app.window().setNeedsLayout();
  c.app.advance(0.1);
  EXPECT_EQ(recomputes, first);
  width.set(200);
  c.app.advance(0.1);
  EXPECT_EQ(recomputes, first + 1);
}

// The host evaluates the field again with everything around it (a toolbar
// or typeahead state set); a height that did not change is not published
// again, so such an evaluation costs no more timers than that of the same
// tree without the field; a changed height still reaches the field on the
// next turn.
TEST(ResizableTextViewTest, EvaluationsThatKeepTheHeightPostNothing) {
  Composer c;
  // A twin of the fixture's app, whose tree has a plain 44 point block in place of the field.
  // Timers that the host itself needs for an evaluation appear in both, so a difference comes from
  // the field.
  ui::TestApp bare{{.screen = {390, 844}, .safeArea = {}}};
  ui::State<int> withField;
  ui::State<int> withoutField;
  auto tree = [&](ui::State<int>& around, bool field) {
    return Component([&around, field, &c](ui::BuildContext& ctx) {
      around = ctx.state<int>(0);
      ui::Node input = field ? ResizableTextField(c.model, {.minHeight = 44}, c.services()).accessibilityIdentifier("field")
                             : ColorNode(ui::Color::clear()).frame(std::nullopt, 44);
      return VStack({input, Text(std::to_string(around.get())), Spacer()});
    });
  };
  c.app.setRoot(tree(withField, true));
  bare.setRoot(tree(withoutField, false));
  c.app.advance(0.1);
  bare.advance(0.1);
  const double shown = c.fieldFrame().height();
  // The timers of the two frames after `set`.
  auto timersAfter = [](ui::TestApp& app, const ui::State<int>& around, int value) {
    // timersRun is a running total, so the cost of one change is the difference across the two
    // frames.
    const std::uint64_t before = app.clock().timersRun();
    around.set(value);
    app.advance(1.0 / 60);
    app.advance(1.0 / 60);
    return app.clock().timersRun() - before;
  };
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(timersAfter(c.app, withField, i), timersAfter(bare, withoutField, i)) << "evaluation " << i;
  }
  EXPECT_DOUBLE_EQ(c.fieldFrame().height(), shown);

  c.model->updateText.send("one\ntwo\nthree\nfour");
  c.app.advance(0.1);
  EXPECT_GT(c.fieldFrame().height(), shown);
  // The text view must have taken its new full height, not just the field around it.
  EXPECT_DOUBLE_EQ(c.app.frameInWindow(c.view()).height(),
                   c.view().sizeThatFits({c.view().bounds().width(), 1e9}).height);
}

}  // namespace
}  // namespace zorb::appui
