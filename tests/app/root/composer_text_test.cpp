// The composer's text through the assembled app, as a person types and
// pastes: a long typed text arrives whole and in order; a draft taller than
// the field scrolls, keeps the caret in view and follows a finger's drag; a
// paste past the length limit shows the red notice and keeps Send from
// sending, and the notice goes once the text is short enough again.
#include <string>

#include <gtest/gtest.h>

#include "app/conversation/screen/wordmark_view.h"
#include "app/input/composition_manager.h"
#include "app/ui/resizable_text_view.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_measuring.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ComposerTextTest : public testing::RunningAppFixture {
 protected:
  // The chat screen with its empty-conversation header, which holds the
  // length notice.
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["uikit_chat_enabled"] = true; }
  // The composer's text view, focused by a tap as a person does.
  appui::ResizableTextView* focusComposer() {
    if (!tapWhenShown(ui::byId("textField"))) return nullptr;
    return dynamic_cast<appui::ResizableTextView*>(app_->window().firstResponder());
  }
  // What a person sees of `query` in any window: the first match, or null.
  ui::View* visible(const ui::ViewQuery& query) {
    for (ui::Window* window : app_->windows().windows()) {
      if (ui::View* v = ui::WindowDriver(*window).findVisible(query)) return v;
    }
    return nullptr;
  }
  bool noticeShown() { return visible(ui::byId("wordmark.inputTooLongNotice")) != nullptr; }
};

TEST_F(ComposerTextTest, FiveThousandTypedCharactersArriveInOrder) {
  ASSERT_TRUE(signInWithGoogle());
  appui::ResizableTextView* field = focusComposer();
  ASSERT_TRUE(field) << "the composer took no focus";
  std::string typed;
  for (int i = 0; typed.size() < 5000; ++i) {
    typed += (i % 97 == 96) ? '\n' : static_cast<char>('a' + i % 26);
    if (i % 13 == 12) typed += ' ';
  }
  typed.resize(5000);
  ASSERT_TRUE(hands_->type(typed));
  settle(0.05);
  EXPECT_EQ(field->text(), typed);
  EXPECT_EQ(app_->composer()->composition().text, typed);
  EXPECT_EQ(app_->composer()->resizableTextFieldModel().currentText.text(), typed);
}

TEST_F(ComposerTextTest, ADraftTallerThanTheFieldScrollsAndKeepsTheCaretInView) {
  ASSERT_TRUE(signInWithGoogle());
  appui::ResizableTextView* field = focusComposer();
  ASSERT_TRUE(field);
  const double line = ui::measurerFor(field).lineHeight(field->font);
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(hands_->type("line " + std::to_string(i) + (i < 30 ? "\n" : "")));
  ASSERT_TRUE(waitUntil([&] { return field->bounds().height() >= 10 * line - 1; })) << "the field never grew";
  settle(0.1);
  // At most ten lines tall, the rest scrolled: the end and the caret show.
  EXPECT_LE(field->bounds().height(), 10 * line + 1);
  EXPECT_GT(field->contentSize().height, field->bounds().height() + 10 * line);
  const ui::Rect caret = field->caretRect();
  EXPECT_FALSE(caret.isNull());
  EXPECT_GE(caret.minY(), field->bounds().minY() - 0.5) << "caret above the shown part";
  EXPECT_LE(caret.maxY(), field->bounds().maxY() + 0.5) << "caret below the shown part";
  EXPECT_NEAR(field->contentOffset().y, field->maximumContentOffset().y, 1);

  // A finger dragging the text down shows its beginning (the wheel turns
  // into the same drag in the desktop window).
  const double before = field->contentOffset().y;
  hands_->drag(*field, {0, 4 * line});
  settle(1);
  EXPECT_LT(field->contentOffset().y, before - 2 * line) << "the drag did not scroll the field";
  // The swipe down also put the keyboard away (the toolbar's swipe); back
  // in the field, typing brings the caret into view again.
  ASSERT_TRUE(focusComposer());
  ASSERT_TRUE(hands_->type("!"));
  settle(0.1);
  EXPECT_NEAR(field->contentOffset().y, field->maximumContentOffset().y, 1);
  for (const testing::Look& look : {testing::phoneLook(), testing::phoneLook(true), testing::tabletLook(),
                                    testing::tabletLook(true)}) {
    setLook(look);
    drawWindows("composer", std::string("long-draft-") + look.name);
  }
}

TEST_F(ComposerTextTest, APastePastTheLimitShowsTheNoticeAndSendDoesNotSend) {
  ASSERT_TRUE(signInWithGoogle());
  appui::ResizableTextView* field = focusComposer();
  ASSERT_TRUE(field);
  // A few words typed, then the long text pasted after them.
  ASSERT_TRUE(hands_->type("Draft: "));
  settle(0.05);
  const std::size_t limit = input::CompositionManager::kMaxInputLength;
  app_->window().system().pasteboard.setString(std::string(limit + 1 - 7, 'x'));
  field->paste();
  settle(0.05);
  ASSERT_TRUE(waitUntil([&] { return noticeShown(); }, 5s)) << "no notice after the paste";
  // "Input too long: 390,001 / 390,000" in English, grouped as the
  // device's locale groups digits.
  const std::string notice = conversation::screen::inputTooLongNotice(limit + 1, foundation::FormatLocale::current());
  EXPECT_TRUE(visible(ui::byText(notice))) << notice;
  // Send is there, greyed out, and pressing it sends nothing.
  ui::View* send = visible(ui::byId("sendButton:send"));
  ASSERT_TRUE(send);
  double alpha = 1;
  for (ui::View* v = send; v; v = v->superview()) alpha *= v->alpha();
  EXPECT_NEAR(alpha, 0.3, 0.01) << "Send is not greyed out";
  ui::Control* button = dynamic_cast<ui::Control*>(send);
  for (ui::View* v : ui::WindowDriver(*send->window()).findAll(
           [](const ui::View& v) { return dynamic_cast<const ui::Control*>(&v); }, send)) {
    if (!button) button = static_cast<ui::Control*>(v);
  }
  ASSERT_TRUE(button);
  button->sendActions(ui::ControlEvent::touchUpInside);
  settle(0.5);
  EXPECT_TRUE(app_->conversations()->list().selectedConversation().messages.empty()) << "the long text was sent";

  // One character less: the notice goes.
  ASSERT_TRUE(field->deleteBackward());
  settle(0.05);
  EXPECT_TRUE(waitUntil([&] { return !noticeShown(); }, 5s)) << "the notice stayed";
}

}  // namespace
}  // namespace zorb::root
