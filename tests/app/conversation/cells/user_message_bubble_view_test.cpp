/*
 * Checks the user's message bubble from outside: how it sizes itself, how its label is styled, and
 * which entries its two menus offer. The long-press menu depends on flags set on the bubble, while
 * the selection menu comes from a static function given a label, a range and the system's
 * suggestions. Where a handler is run, its effect is read back from the pasteboard, a counter or
 * the label's selection.
 */
#include "app/conversation/cells/user_message_bubble_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation {
namespace {

// Elements other than actions are skipped, and the order is kept, so comparing with a list of
// titles checks position as well as presence.
std::vector<std::string> titles(const ui::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& e : menu.children) {
    if (const auto* a = std::get_if<ui::MenuAction>(&e)) out.push_back(a->title);
  }
  return out;
}

TEST(UserMessageBubbleViewTest, HugsShortTextAndWrapsLongTextWithinTheWidth) {
  ui::TestApp app;
  auto word = std::make_shared<UserMessageBubbleView>("Hello", false);
  // The run of 400 letters has no space to wrap at, so the width limit must hold even for a single
  // overlong word.
  auto long_ = std::make_shared<UserMessageBubbleView>(std::string(400, 'a') + " and more words to wrap", false);
  app.window().addSubview(word);
  app.window().addSubview(long_);
  const double own = word->label->sizeThatFits({0, 0}).width;
  const ui::Size wordFit = word->sizeThatFits({362, 0});
  // 32 is the 16 points of padding on either side of the label, the same 16 that shows up as the
  // label's x origin below.
  EXPECT_EQ(wordFit.width, own + 32);
  const ui::Size longFit = long_->sizeThatFits({362, 0});
  EXPECT_LE(longFit.width, 362);
  EXPECT_GT(longFit.height, 2 * wordFit.height) << "wraps and grows";
  long_->setFrame({0, 100, longFit.width, longFit.height});
  app.layout();
  EXPECT_EQ(long_->label->frame().origin, (ui::Point{16, 12}));
  EXPECT_EQ(long_->label->frame().maxY() + 12, longFit.height) << "nothing cut";
  EXPECT_EQ(long_->bubbleView->frame(), long_->bounds());
}

TEST(UserMessageBubbleViewTest, ATurnBeingSentIsItalicAtHalfOpacity) {
  for (bool italic : {false, true}) {
    UserMessageBubbleView bubble("Sending this", italic);
    const ui::TextAttributes& a = bubble.label->attributedText().attributes(0);
    ASSERT_TRUE(a.font && a.foregroundColor && a.paragraphStyle);
    EXPECT_EQ(a.font->isItalic(), italic);
    EXPECT_EQ(a.foregroundColor->alpha(), italic ? 0.5 : 1);
    EXPECT_EQ(a.paragraphStyle->lineSpacing, 2.75);
  }
}

TEST(UserMessageBubbleViewTest, LongPressOffersEditOnlyOnTheLatestTurnOutsideCompanions) {
  static const struct {
    bool last, companion;
    std::vector<std::string> entries;
  } cases[] = {
      {false, false, {"Copy"}},
      {true, true, {"Copy"}},
      {true, false, {"Copy", "Edit"}},
  };
  for (const auto& c : cases) {
    ui::TestApp app;
    auto bubble = std::make_shared<UserMessageBubbleView>("Trimmed text", false);
    app.window().addSubview(bubble);
    bubble->isLastMessage = c.last;
    bubble->isCompanionConversation = c.companion;
    int edits = 0;
    bubble->edit = [&] { ++edits; };
    auto menu = bubble->contextMenu();
    EXPECT_EQ(titles(*menu), c.entries);
    menu->find("Copy")->handler();
    EXPECT_EQ(app.window().system().pasteboard.string(), "Trimmed text");
    if (const ui::MenuAction* edit = menu->find("Edit")) edit->handler();
    EXPECT_EQ(edits, c.last && !c.companion ? 1 : 0);
  }
}

TEST(UserMessageBubbleViewTest, EditMenuAddsSelectAllAndUnselectWhereTheyMakeSense) {
  auto copy = ui::MenuAction::make("Copy", {});
  auto look = ui::MenuAction::make("Look Up", {});
  auto selectAll = ui::MenuAction::make("Select All", {});
  static const struct {
    const char* name;
    // Ranges are a start and a length over ten characters: {0, 10} leaves nothing more to select,
    // so Select All is absent, and {4, 0} is a bare caret, so Unselect is absent.
    ui::TextRange range;
    bool systemOffersSelectAll;
    std::vector<std::string> entries;
  } cases[] = {
      {"whole text", {0, 10}, false, {"Copy", "Unselect", "Look Up"}},
      {"part", {2, 3}, false, {"Copy", "Select All", "Unselect", "Look Up"}},
      {"empty selection", {4, 0}, false, {"Copy", "Select All", "Look Up"}},
      {"already offered", {4, 0}, true, {"Copy", "Look Up", "Select All"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app;
    auto bubble = std::make_shared<UserMessageBubbleView>("0123456789", false);
    app.window().addSubview(bubble);
    std::vector<ui::MenuElement> suggested{copy, look};
    // The system's own entry goes last and must stay there, with no second Select All placed after
    // Copy.
    if (c.systemOffersSelectAll) suggested.push_back(selectAll);
    auto menu = UserMessageBubbleView::editMenu(*bubble->label, c.range, suggested);
    EXPECT_EQ(titles(*menu), c.entries);
    // Gives the handlers a real selection to change; otherwise Unselect could pass on a label that
    // never had one.
    bubble->label->setSelectedRange(c.range);
    // The suggested Select All was made with an empty handler, so only the one added by editMenu
    // is run.
    if (const ui::MenuAction* all = menu->find("Select All"); all && !c.systemOffersSelectAll) {
      all->handler();
      EXPECT_EQ(bubble->label->selectedRange().length, 10u);
    }
    // Runs after Select All, so in the "part" case it clears all ten characters, not just the
    // three first selected.
    if (const ui::MenuAction* none = menu->find("Unselect")) {
      none->handler();
      EXPECT_EQ(bubble->label->selectedRange().length, 0u);
    }
  }
}

}  // namespace
}  // namespace zorb::conversation
