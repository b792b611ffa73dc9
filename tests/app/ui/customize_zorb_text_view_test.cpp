// The instructions editor mounted in a window: typing and pasting against
// its limit, the counter and placeholder, the bound text, and changes from
// outside.
#include "app/ui/customize_zorb_text_view.h"

#include <gtest/gtest.h>

#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {
namespace {

// Plays the owner of the text. Setting the published value notifies observers, which lets a test
// change the text from outside the editor.
struct Draft : ui::ObservableObject {
  ui::Published<std::string> text{*this, {}};
};

class CustomizeZorbTextViewTest : public ::testing::Test {
 protected:
  // The initial text is set before the root, so the editor is built with it instead of receiving
  // it as a later change. A test may call this several times, and each call installs a new root.
  void mount(std::size_t limit, bool focus = false, std::string initial = {}) {
    draft_->text.set(std::move(initial));
    auto draft = draft_;
    // Observing the draft makes the component build again after each change, which is how text set
    // from outside reaches the editor. The closures hold the draft itself and not the fixture.
    app_.setRoot(ui::nodes::Component([draft, limit, focus](ui::BuildContext& ctx) {
      ctx.observe(draft);
      ui::Binding<std::string> text([draft] { return draft->text.get(); },
                                    [draft](std::string t) { draft->text.set(std::move(t)); });
      return CustomizeZorbTextView({.text = text, .maxCharacterLimit = limit, .shouldFocusInitially = focus,
                                    .placeholder = "Describe the voice"})
          .frame(300, 200);
    }));
    app_.advance(0.01);
  }
  // Looks the editor up on each call, so no reference to a view from an earlier mount is kept. The
  // cast relies on this identifier belonging to the editor's own class.
  CustomizeZorbUITextView& view() {
    auto* v = app_.find(ui::byId("CustomizeZorbTextView"));
    EXPECT_NE(v, nullptr);
    return *static_cast<CustomizeZorbUITextView*>(v);
  }
  // The coordinator holds the label weakly, so the reference is good just as long as the mounted
  // views keep the label alive.
  ui::Label& counter() { return *view().coordinator->characterCountLabel.lock(); }
  bool placeholderShown() { return !view().coordinator->placeholderLabel->isHidden(); }

  ui::TestApp app_;
  std::shared_ptr<Draft> draft_ = std::make_shared<Draft>();
};

TEST_F(CustomizeZorbTextViewTest, TypingStopsAtTheLimitAndDeletingAlwaysWorks) {
  mount(5, false, "abcd");
  EXPECT_EQ(counter().text(), "4/5");
  EXPECT_EQ(counter().textColor, ui::Color::system(ui::SystemColor::label)) << "below the limit";
  EXPECT_FALSE(placeholderShown());
  EXPECT_TRUE(view().insertText("e"));
  EXPECT_EQ(draft_->text.get(), "abcde");
  EXPECT_EQ(counter().text(), "5/5");
  EXPECT_EQ(counter().textColor, ui::Color::system(ui::SystemColor::systemRed)) << "at the limit";
  // A refused insertion returns false and leaves the text alone. Deleting must still be accepted
  // at the limit, or a full editor could not be edited.
  EXPECT_FALSE(view().insertText("f"));
  EXPECT_EQ(view().text(), "abcde");
  EXPECT_TRUE(view().deleteBackward());
  EXPECT_EQ(draft_->text.get(), "abcd");
  // A character is what a reader counts: a flag is one, not four UTF-16 units.
  EXPECT_TRUE(view().insertText("\U0001F1EB\U0001F1F7"));
  EXPECT_EQ(counter().text(), "5/5");
}

TEST_F(CustomizeZorbTextViewTest, PastesAreCutToTheRoomLeft) {
  // The room is the limit less the text that stays after the selection is replaced. In the third
  // row 10 - (10 - 5) = 5 of the 7 pasted characters go in; in the second, 1500 - 1000 = 500 of
  // 800. The selection is a start and a length.
  const struct {
    const char* name;
    std::size_t limit;
    std::string initial;
    ui::TextRange selection;
    std::size_t pasted;
    std::size_t expectedLength;
    int scrolls;
  } cases[] = {
      {"3000 into an empty editor of 1500", 1500, "", {0, 0}, 3000, 1500, 1},
      {"800 where 500 fit", 1500, std::string(1000, 'a'), {1000, 0}, 800, 1500, 0},
      {"over a selection that frees room", 10, "abcdefghij", {2, 5}, 7, 10, 0},
      {"nothing when the text is full", 10, "abcdefghij", {10, 0}, 3, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mount(c.limit, false, c.initial);
    view().setSelectedRange(c.selection);
    const std::string paste(c.pasted, 'x');
    EXPECT_FALSE(view().insertText(paste)) << "the editor applies the cut text itself";
    EXPECT_EQ(foundation::graphemeCount(view().text()), c.expectedLength);
    EXPECT_EQ(draft_->text.get(), view().text());
    EXPECT_EQ(counter().text(), std::to_string(c.expectedLength) + "/" + std::to_string(c.limit));
    // The 1500 characters put in by the first row queue a scroll, the 500 of the second do not.
    // The zeros after the first row also need the count to start afresh with each mount.
    EXPECT_EQ(view().coordinator->queuedScrolls, c.scrolls);
    EXPECT_FALSE(placeholderShown());
  }
  // A paste that fits once the selection is gone goes in whole, by the
  // text view's own insertion.
  mount(10, false, "abcdefghij");
  view().setSelectedRange({0, 5});
  EXPECT_TRUE(view().insertText("12345"));
  EXPECT_EQ(draft_->text.get(), "12345fghij");
}

TEST_F(CustomizeZorbTextViewTest, OutsideChangesTheFocusAndDoneFollowTheView) {
  mount(1500, true);
  EXPECT_TRUE(placeholderShown());
  EXPECT_EQ(counter().text(), "0/1500");
  // mount has advanced the clock by just 0.01 s at this point; the next step brings it to 0.16 s,
  // past the delay.
  EXPECT_NE(app_.window().firstResponder(), &view()) << "focus comes 0.1 s later";
  app_.advance(0.15);
  EXPECT_EQ(app_.window().firstResponder(), &view());

  // Written to the draft and not typed, so the text, counter and placeholder have to follow
  // through the rebuilt component, which takes an advance of the clock.
  draft_->text.set("Warm and slow");
  app_.advance(0.01);
  EXPECT_EQ(view().text(), "Warm and slow");
  EXPECT_EQ(counter().text(), "13/1500");
  EXPECT_FALSE(placeholderShown());
  draft_->text.set("");
  app_.advance(0.01);
  EXPECT_TRUE(placeholderShown());

  view().coordinator->doneButtonTapped();
  EXPECT_EQ(app_.window().firstResponder(), nullptr);
  // Stops the test here if there is no toolbar, as the next line dereferences it.
  ASSERT_TRUE(view().keyboardToolbar);
  EXPECT_DOUBLE_EQ(view().keyboardToolbar->frame().height(), 44);
  EXPECT_DOUBLE_EQ(view().layer().cornerRadius, 12);
  EXPECT_DOUBLE_EQ(view().layer().borderWidth, 0.75) << "light appearance";
}

}  // namespace
}  // namespace zorb::appui
