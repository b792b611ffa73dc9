// The prompt header in a window: its pill and editor sizes, the send rule,
// the return key, closing, copying, the keyboard request and the
// appearance; and the playback bar beside it.
#include "app/imagegen/viewer/lumora_prompt_break_view.h"

#include <gtest/gtest.h>

#include "app/imagegen/viewer/lumora_progress_view.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::imagegen {
namespace {

// Stands for the prompt section: it flips `isEditing` as its animation would.
class Section : public LumoraPromptBreakViewDelegate {
 public:
  // Flips the flag inside the callback, so the header is already in its editing state when
  // didTap() returns, with no timeline to advance.
  void promptBreakViewDidBeginEditing(LumoraPromptBreakView& h) override {
    events += "begin ";
    h.isEditing = true;
  }
  void promptBreakViewDidEndEditing(LumoraPromptBreakView& h) override {
    events += "end ";
    h.isEditing = false;
  }
  void promptBreakViewDidSubmitText(const std::string& text) override { events += "submit(" + text + ") "; }
  void promptBreakViewDidTapDelete() override { events += "delete "; }
  // Each callback appends a word and a trailing space, so one string comparison checks both which
  // calls came and their order.
  std::string events;
};

class PromptHeaderTest : public ::testing::Test {
 protected:
  // Sizes the header for a 390-wide window and lays it out at once, so tests can read subview
  // frames straight away. Headers made in the same test share the window, the section and both
  // logs.
  std::shared_ptr<LumoraPromptBreakView> make(const std::string& text) {
    LumoraPrompt prompt;
    prompt.prompt = text;
    auto header = std::make_shared<LumoraPromptBreakView>(
        PromptHeaderEngine{[this] { events_ += "stop "; },
                           [this](LumoraPromptBreakView&, const ui::Rect& r) { lifted_.push_back(r); }},
        prompt);
    header->delegate = section_;
    window_->addSubview(header);
    header->setFrame({0, 100, 390, header->sizeThatFits({390, 0}).height});
    header->layoutIfNeeded();
    return header;
  }
  // Inserts at the cursor as the keyboard would, which is how a lone "\n" reaches the return rule;
  // setText() is used to replace the whole content first.
  void type(LumoraPromptBreakView& h, const std::string& text) { h.editTextView()->insertText(text); }

  // Must stay declared before window_, whose initializer uses it: members are initialized in
  // declaration order.
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {}, timeline_);
  std::shared_ptr<Section> section_ = std::make_shared<Section>();
  std::string events_;
  std::vector<ui::Rect> lifted_;
};

TEST_F(PromptHeaderTest, ThePillHugsShortPromptsAndStopsAtTheWidth) {
  auto shortOne = make("a fox");
  const ui::Rect label = shortOne->collapsedLabel()->frame();
  const ui::Rect pill = shortOne->backgroundView()->frame();
  EXPECT_DOUBLE_EQ(pill.minX(), 8);
  // The label has 16 points of padding on each side: 8 + 16 puts it at 24, and 2 * 16 makes the
  // pill 32 wider.
  EXPECT_DOUBLE_EQ(pill.width(), label.width() + 32);
  EXPECT_DOUBLE_EQ(label.minX(), 24);
  EXPECT_DOUBLE_EQ(shortOne->frame().height(), label.height() + 22);
  // The ends are fully round up to a pill height of 40; a taller pill keeps a radius of 20.
  EXPECT_DOUBLE_EQ(shortOne->backgroundView()->layer().cornerRadius, std::min(pill.height() / 2, 20.0));
  EXPECT_EQ(shortOne->borderView()->frame(), pill);

  auto longOne = make(std::string(400, 'w'));
  // The label stops at 342, and its 32 of padding brings the pill to 374, which leaves 8 at each
  // window edge.
  EXPECT_DOUBLE_EQ(longOne->collapsedLabel()->frame().width(), 390 - 48);
  EXPECT_DOUBLE_EQ(longOne->backgroundView()->frame().width(), 390 - 16);

  // An empty prompt and a very long one probe the two ends of the editor's height range at the
  // same width.
  const struct {
    std::string text;
    double height;
  } editors[] = {{"", 86}, {std::string(3000, 'w'), 222}};
  for (const auto& e : editors) EXPECT_DOUBLE_EQ(make(e.text)->expandedContentHeight(390).height, e.height);
}

TEST_F(PromptHeaderTest, SendNeedsAChangeWhileReturnSubmitsAnyNonBlankText) {
  auto header = make("a fox");
  header->didTap();
  // The two logs are separate strings, so this shows that both calls happened, not which came
  // first.
  EXPECT_EQ(events_ + section_->events, "stop begin ");
  EXPECT_TRUE(header->editTextView()->isFirstResponder());
  EXPECT_FALSE(header->sendButton()->isHidden());
  EXPECT_FALSE(header->sendButton()->isEnabled());
  header->layoutIfNeeded();
  // While editing, even a short prompt gets the full 374 width instead of hugging its text.
  EXPECT_DOUBLE_EQ(header->backgroundView()->frame().width(), 390 - 16);

  // Surrounding whitespace doesn't count as a change: "  a fox\n" still matches the stored "a
  // fox", and "   " counts as blank.
  const struct {
    const char* text;
    bool enabled;
  } cases[] = {{"a fox", false}, {"  a fox\n", false}, {"   ", false}, {"a red fox", true}};
  for (const auto& c : cases) {
    // Empties the editor first, otherwise each case would be added to the text of the one before.
    header->editTextView()->setText("");
    type(*header, c.text);
    EXPECT_EQ(header->sendButton()->isEnabled(), c.enabled) << c.text;
  }

  // Return on the unchanged text still submits it, and ends editing.
  header->editTextView()->setText("a fox");
  section_->events.clear();
  type(*header, "\n");
  EXPECT_EQ(section_->events, "end submit(a fox) ");
  EXPECT_FALSE(header->editTextView()->isFirstResponder());

  // Return on a blank editor is a newline.
  header->didTap();
  header->editTextView()->setText("  ");
  // Cleared after didTap(), which logs "begin ", so an empty log below proves that return called
  // nothing.
  section_->events.clear();
  type(*header, "\n");
  EXPECT_EQ(header->editTextView()->text(), "  \n");
  EXPECT_EQ(section_->events, "");

  // Send hands the typed text on; the editor is reset to the stored prompt.
  header->editTextView()->setText("a red fox ");
  header->sendButton()->sendActions(ui::ControlEvent::touchUpInside);
  // The trailing space survives, so the text is submitted untrimmed, and editing ends before the
  // submit.
  EXPECT_EQ(section_->events, "end submit(a red fox ) ");
  EXPECT_EQ(header->editTextView()->text(), "a fox");
}

TEST_F(PromptHeaderTest, CloseDropsEditsAndCopyTakesTheStoredPrompt) {
  auto header = make("a fox");
  header->didTap();
  type(*header, " jumping");
  // During editing this button closes the editor.
  header->editButton()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(header->editTextView()->text(), "a fox");
  EXPECT_TRUE(header->editTextView()->isHidden());
  EXPECT_FALSE(header->collapsedLabel()->isHidden());

  header->didTap();
  // Makes the editor differ from the stored prompt, so the pasteboard check can tell which of the
  // two was copied.
  type(*header, " in snow");
  auto menu = header->contextMenu();
  ASSERT_EQ(menu->children.size(), 1u);
  auto* copy = std::get_if<ui::MenuAction>(&menu->children[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->title, "Copy");
  copy->handler();
  EXPECT_EQ(window_->system().pasteboard.string(), "a fox");
}

TEST_F(PromptHeaderTest, TheKeyboardLiftsOnlyAnEditorAndNeedsAnEndFrame) {
  auto header = make("a fox");
  header->keyboardWillShow({.endFrame = {0, 500, 390, 344}});
  EXPECT_TRUE(lifted_.empty());  // not editing
  // This first lift comes from the window's own keyboard, so only its height is checked, not an
  // exact frame.
  header->didTap();  // the editor's focus brings the window's keyboard up
  ASSERT_EQ(lifted_.size(), 1u);
  EXPECT_GT(lifted_[0].height(), 0);
  // The header is still editing here, so the missing end frame alone explains why the count stays
  // at 1.
  header->keyboardWillShow({});  // no frame
  EXPECT_EQ(lifted_.size(), 1u);
  header->keyboardWillShow({.endFrame = {0, 500, 390, 344}});
  ASSERT_EQ(lifted_.size(), 2u);
  EXPECT_EQ(lifted_[1], (ui::Rect{0, 500, 390, 344}));

  header->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
  // Called directly so the effect and border are checked right after the style override.
  header->traitCollectionDidChange(header->traitCollection());
  ASSERT_TRUE(header->backgroundView()->effect);
  EXPECT_EQ(header->backgroundView()->effect->style, ui::BlurStyle::systemThickMaterial);
  EXPECT_NEAR(header->borderLayer().strokeColor->alpha(), 0.25, 1e-9);
}

TEST(LumoraProgressViewTest, ForwardSpringsBackwardSnaps) {
  ui::ManualTimeline timeline;
  auto window = ui::Window::make({390, 844}, {}, timeline);
  auto progress = std::make_shared<LumoraProgressView>(timeline, ui::Rect{0, 0, 200, 4});
  window->addSubview(progress);
  progress->layoutIfNeeded();
  EXPECT_TRUE(progress->isHidden());
  progress->setProgress(0.5);
  // Half of 200 is 100. The frame holds its target at once, though the timeline hasn't advanced;
  // the animator's record shows that a spring was started.
  EXPECT_DOUBLE_EQ(progress->bar()->frame().width(), 100);
  ASSERT_EQ(progress->animator()->records().size(), 1u);
  EXPECT_EQ(progress->animator()->records()[0].parameters.timing.spring.stiffness, 300);
  progress->setProgress(0.1);
  EXPECT_DOUBLE_EQ(progress->bar()->frame().width(), 20);
  // Going back to 0.1 sets the width to 20 without adding a record, so the count still covers only
  // the forward step.
  EXPECT_EQ(progress->animator()->records().size(), 1u);
  EXPECT_DOUBLE_EQ(progress->currentProgress(), 0.1);
}

}  // namespace
}  // namespace zorb::imagegen
