// The speech editor in a window: the markup parser, tag insertion at UTF-16
// offsets, the send button's states and what the delegate hears.
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"

#include <gtest/gtest.h>

#include "app/imagegen/viewer/text_tts_parser.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

TEST(TextTTSParserTest, RunsOutsideTagsBecomeIvraSegments) {
  const struct {
    const char* input;
    const char* expected;
    bool normalised = true;  // parsing the result again changes nothing
  } cases[] = {
      {"", ""},
      {"Hello there", "[Ivra: Hello there]"},
      {"Hi [Kadro: yo] bye", "[Ivra: Hi ][Kadro: yo][Ivra:  bye]"},
      {"a [b c", "[Ivra: a ][[Ivra: b c]"},
      {"[Ivra: a][Pause: 1.0][Kadro: b]", "[Ivra: a][Pause: 1.0][Kadro: b]"},
      {"[Kadro: a] [Kadro: b]", "[Kadro: a][Ivra:  ][Kadro: b]"},
      {"x]y", "[Ivra: x]y]", false},  // the stray "]" closes the segment early
      {"😀 [Kadro: ü]", "[Ivra: 😀 ][Kadro: ü]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextTTSParser::parse(c.input), c.expected) << c.input;
    // Normalised text stays as it is.
    if (c.normalised) {
      EXPECT_EQ(TextTTSParser::parse(c.expected), c.expected) << c.expected;
    }
  }
}

class EditingRecorder : public LightboxSpeechEditingViewDelegate {
 public:
  void speechEditingViewDidTapSend() override { events += "send "; }
  void speechEditingViewDidBeginEditing() override { events += "begin "; }
  void speechEditingViewDidEndEditing() override { events += "end "; }
  std::string events;
};

class SpeechEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui::Window::make({390, 844}, {}, timeline_);
    editor_ = std::make_shared<LightboxSpeechEditingView>(ui::Rect{0, 400, 390, 104});
    editor_->delegate = recorder_;
    window_->addSubview(editor_);
    window_->layoutIfNeeded();
  }
  ui::TextField& field() { return *editor_->textField(); }
  // The text with "|" at the caret.
  std::string withCaret() {
    std::u16string u = field().utf16();
    u.insert(field().selectedRange().location, u"|");
    std::string out;
    for (char16_t c : u) {
      if (c < 0x80) out += static_cast<char>(c); else out += '?';
    }
    return out;
  }
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<LightboxSpeechEditingView> editor_;
  std::shared_ptr<EditingRecorder> recorder_ = std::make_shared<EditingRecorder>();
};

TEST_F(SpeechEditorTest, TagsGoAtTheCaretOrAfterTheEnclosingTag) {
  const struct {
    const char* name;
    const char* text;
    ui::TextRange selection;
    const char* tag;
    const char* expected;
  } cases[] = {
      {"empty field", "", {0, 0}, "[Ivra: ]", "[Ivra: |]"},
      {"caret before a tag's ]", "[Kadro: hi]", {10, 0}, "[Ivra: ]", "[Kadro: hi][Ivra: |]"},
      {"caret inside a tag", "[Kadro: hi] x", {8, 0}, "[Pause: 1.0]", "[Kadro: hi][Pause: 1.0|] x"},
      {"caret behind a tag", "[Kadro: hi] x", {11, 0}, "[Ivra: ]", "[Kadro: hi][Ivra: |] x"},
      {"plain text", "one two", {3, 0}, "[Kadro: ]", "one[Kadro: |] two"},
      {"an unclosed [ before the caret", "a [b", {4, 0}, "[Ivra: ]", "a [b[Ivra: |]"},
      {"a selection is replaced", "[Kadro: hi] x", {2, 5}, "[Pause: 1.0]", "[K[Pause: 1.0|] hi] x"},
      // "😀" is two UTF-16 units (shown as ??).
      {"emoji before the caret", "😀[Kadro: a]", {10, 0}, "[Ivra: ]", "??[Kadro: a][Ivra: |]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field().setText(c.text);
    field().setSelectedRange(c.selection);
    editor_->insertTag(c.tag);
    EXPECT_EQ(withCaret(), c.expected);
    EXPECT_TRUE(editor_->isEditingSpeech());
  }
}

TEST_F(SpeechEditorTest, ButtonsFocusTheFieldAndSendNormalises) {
  EXPECT_TRUE(editor_->sendButton()->isHidden());
  EXPECT_EQ(editor_->textField()->frame(), (ui::Rect{8, 8, 390 - 16, 40}));
  editor_->ivraButton()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(recorder_->events, "begin begin ");  // the button's, then the field's
  EXPECT_EQ(field().text(), "[Ivra: ]");
  EXPECT_FALSE(editor_->sendButton()->isHidden());
  EXPECT_EQ(editor_->sendButton()->currentTitle(), "Send");
  EXPECT_EQ(editor_->sendButton()->frame(), (ui::Rect{390 - 68, 8, 60, 40}));
  EXPECT_EQ(editor_->textField()->frame(), (ui::Rect{8, 8, 390 - 84, 40}));
  const ui::Rect ivra = editor_->ivraButton()->frame(), kadro = editor_->kadroButton()->frame();
  EXPECT_EQ(ivra.minX(), 8);
  EXPECT_EQ(ivra.minY(), 56);
  EXPECT_EQ(kadro.minX(), ivra.maxX() + 8);
  EXPECT_EQ(editor_->sizeThatFits({390, 0}).height, 104);

  field().insertText("hello");
  field().setSelectedRange({field().utf16().size(), 0});
  field().insertText(" and more");
  recorder_->events.clear();
  editor_->didTapSend();
  EXPECT_EQ(field().text(), "[Ivra: hello][Ivra:  and more]");
  EXPECT_EQ(recorder_->events, "send ");
  EXPECT_TRUE(editor_->isEditingSpeech());

  field().setText("");
  editor_->updateSendButton();
  EXPECT_EQ(editor_->sendButton()->currentTitle(), "Close");
  recorder_->events.clear();
  editor_->didTapSend();  // Close: the focus goes, the end is told (twice)
  EXPECT_FALSE(editor_->isEditingSpeech());
  EXPECT_EQ(recorder_->events, "end end ");
  EXPECT_TRUE(editor_->sendButton()->isHidden());
}

TEST_F(SpeechEditorTest, AFieldThatCannotBeEditedTakesNoTag) {
  field().isEditable = false;
  editor_->pauseButton()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(recorder_->events, "");
  EXPECT_FALSE(editor_->isEditingSpeech());
  EXPECT_EQ(field().text(), "");
}

}  // namespace
}  // namespace zorb::imagegen
