/*
 * Drives the user's message cell first on its own, with hand-made turns, and then against a real
 * conversation store and chat view model. Each configure call decides which of the attachment
 * grid, bubble and version switcher exist, and the tests then read those views back to compare
 * presence, position and identity. Editing and switching versions go through the delegate, which
 * the cell does not keep alive, so a test has to hold the screen itself for as long as it expects
 * those actions to work.
 */
#include "app/conversation/cells/user_message_cell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/cells/user_message_bubble_view.h"
#include "app/conversation/cells/zorb_message_cell_view_model.h"
#include "app/models/text_utils.h"
#include "app/ui/kit/sibling_switcher_action_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"

namespace zorb::conversation {
namespace {

// The state stays at the model's default; a test that cares whether the turn is being sent or is
// finished sets it afterwards.
models::Message turn(std::string id, std::string text, std::vector<models::MessageAttachment> attachments = {}) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = models::Sender::user;
  m.message = std::move(text);
  m.messageAttachments = std::move(attachments);
  return m;
}

// IDs follow the index, so files(3) is files(2) plus "f2", and one added file is the whole
// difference between the two lists.
std::vector<models::MessageAttachment> files(int n) {
  std::vector<models::MessageAttachment> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({.localID = "f" + std::to_string(i), .mimeType = models::FileMimeType(models::FileMimeType::Kind::pdf)});
  }
  return out;
}

class UserMessageCellTest : public ::testing::Test {
 protected:
  std::shared_ptr<UserMessageCell> makeCell() {
    auto cell = std::make_shared<UserMessageCell>(UserAttachmentsGridView::Options{.previewDirectory = previews_});
    app_.window().addSubview(cell);
    return cell;
  }
  // Removing a directory that was never created is not an error, so tests without previews need no
  // special case.
  void TearDown() override { std::filesystem::remove_all(previews_); }

  ui::TestApp app_;
  // The process ID keeps test processes running at the same time from deleting each other's
  // previews.
  std::filesystem::path previews_ =
      std::filesystem::temp_directory_path() / ("user-cell-test-" + std::to_string(::getpid()));
};

TEST_F(UserMessageCellTest, LetsTheScreenGoWhileTheCellLivesOn) {
  auto cell = makeCell();
  auto screen = std::make_shared<testing::MessageCellTestHost>();
  cell->setDelegate(screen);
  EXPECT_EQ(cell->delegate(), screen);
  // After the reset below, the test holds no strong reference, so the weak pointer expires only if
  // the cell holds none either.
  std::weak_ptr<testing::MessageCellTestHost> gone = screen;
  screen.reset();
  EXPECT_TRUE(gone.expired()) << "the cell must not keep the screen (and its pool of cells) alive";
  EXPECT_EQ(cell->delegate(), nullptr);
  // Two siblings and the last-message flag give the cell both a switcher and an editable bubble,
  // so both delegate paths are tried without a screen.
  cell->configure(UserMessageCellViewModel(turn("u1", "Hi"), 2, 0, true));
  cell->switchSibling(true);  // no screen: nothing happens
  cell->contentView()->edit();
}

TEST_F(UserMessageCellTest, IgnoresReplyViewModels) {
  auto cell = makeCell();
  models::Message reply = turn("r1", "An answer");
  reply.sender = models::Sender::zorb;
  // The model type and the sender both say reply; the cell must neither store the message nor
  // build a view for it.
  cell->configure(ZorbMessageCellViewModel(reply, 3));
  EXPECT_FALSE(cell->message());
  EXPECT_TRUE(cell->subviews().empty());
}

TEST_F(UserMessageCellTest, StacksGridBubbleAndSwitcherTwelveApartWithBubbleAndSwitcherFlushRight) {
  const double width = 390;
  // Text that is blank after trimming gets no bubble, and a single version gets no switcher, so
  // the last row leaves the cell with no height at all.
  static const struct {
    const char* name;
    std::string text;
    int attachments;
    int siblings;
    bool grid, bubble, switcher;
  } cases[] = {
      {"all three", "Look at these files", 4, 2, true, true, true},
      {"blank text with one file", "  \n\n  ", 1, 1, true, false, false},
      {"text alone", "\n\nHello there\n", 0, 1, false, true, false},
      {"text and switcher", "Hello", 0, 3, false, true, true},
      {"nothing", "", 0, 1, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = makeCell();
    cell->configure(UserMessageCellViewModel(turn("u1", c.text, files(c.attachments)), c.siblings, 0, true));
    ASSERT_EQ(cell->attachmentsView() != nullptr, c.grid);
    ASSERT_EQ(cell->contentView() != nullptr, c.bubble);
    ASSERT_EQ(cell->actionsView() != nullptr, c.switcher);
    // The expected height is the sum of the pieces plus 12 between neighbours: three pieces add
    // 24, two add 12, and one adds nothing. The bubble is measured at 390 - 28 = 362, the other
    // two at the full 390.
    double expected = 0;
    int present = 0;
    if (c.grid) expected += cell->attachmentsView()->sizeThatFits({width, 0}).height, ++present;
    if (c.bubble) expected += cell->contentView()->sizeThatFits({width - 28, 0}).height, ++present;
    if (c.switcher) expected += cell->actionsView()->sizeThatFits({width, 0}).height, ++present;
    if (present > 1) expected += 12 * (present - 1);
    const ui::Size fit = cell->sizeThatFits({width, 0});
    EXPECT_EQ(fit.width, width);
    EXPECT_DOUBLE_EQ(fit.height, expected);

    // The cell sits at y = 40 while its pieces are expected from 0, which shows that they are laid
    // out in the cell's own coordinates.
    cell->setFrame({0, 40, width, fit.height});
    app_.layout();
    // Moves down only past pieces that exist, so a missing one leaves no gap: with text and
    // switcher alone, the bubble starts at 0 and the switcher 12 below it.
    double top = 0;
    if (c.grid) {
      EXPECT_EQ(cell->attachmentsView()->frame().origin, (ui::Point{0, 0}));
      top = cell->attachmentsView()->frame().maxY() + 12;
    }
    if (c.bubble) {
      const ui::Rect b = cell->contentView()->frame();
      EXPECT_DOUBLE_EQ(b.maxX(), width);
      EXPECT_DOUBLE_EQ(b.minY(), top);
      EXPECT_LE(b.width(), width - 28);
      EXPECT_EQ(cell->contentView()->text, models::trimmedWhitespaceAndNewlines(c.text));
      top = b.maxY() + 12;
    }
    if (c.switcher) {
      EXPECT_DOUBLE_EQ(cell->actionsView()->frame().maxX(), width);
      EXPECT_DOUBLE_EQ(cell->actionsView()->frame().minY(), top);
      EXPECT_DOUBLE_EQ(cell->actionsView()->frame().maxY(), fit.height);
    }
    // The window is shared by all the cases, so each cell is taken out before the next one is
    // added.
    cell->removeFromSuperview();
  }
}

TEST_F(UserMessageCellTest, SwitcherOnlyWithVersionsOutsideCompanionConversations) {
  static const struct {
    int siblings;
    // The third row shows that a shared conversation still gets the switcher; only a single
    // version or a companion conversation hides it.
    bool shared, companion, shown;
  } cases[] = {{1, false, false, false}, {2, false, true, false}, {2, true, false, true}, {2, false, false, true}};
  for (const auto& c : cases) {
    auto cell = makeCell();
    cell->configure(UserMessageCellViewModel(turn("u1", "Hi"), c.siblings, 0, true, c.shared, c.companion));
    EXPECT_EQ(cell->actionsView() != nullptr, c.shown) << c.siblings << c.shared << c.companion;
  }
}

TEST_F(UserMessageCellTest, SameTurnKeepsItsViewsAnotherStateRedrawsInPlace) {
  auto cell = makeCell();
  models::Message sending = turn("u1", "Draft", files(2));
  sending.state = models::Message::State::inProgress();
  cell->configure(UserMessageCellViewModel(sending, 2, 0, true));
  // Holding the views here keeps them alive after the cell drops them, so the pointer comparisons
  // stay meaningful and superview() can still be asked of a removed view.
  auto grid = cell->attachmentsView();
  auto bubble = cell->contentView();
  auto switcher = cell->actionsView();
  EXPECT_TRUE(bubble->isItalic);

  // An equal turn with the same last-message flag changes nothing, even the
  // switcher's numbers.
  cell->configure(UserMessageCellViewModel(sending, 3, 2, true));
  EXPECT_EQ(switcher->siblings(), 2);

  // The sent turn: same grid, same bubble redrawn upright, switcher updated.
  models::Message sent = sending;
  // Only the state differs, yet that is enough for the cell to take the whole view model,
  // including the sibling numbers 3 and 2 it passed over a moment ago.
  sent.state = models::Message::State::finished();
  cell->configure(UserMessageCellViewModel(sent, 3, 2, true));
  EXPECT_EQ(cell->attachmentsView(), grid) << "unchanged attachments keep their grid";
  EXPECT_EQ(cell->contentView(), bubble);
  EXPECT_FALSE(bubble->isItalic);
  EXPECT_EQ(cell->actionsView(), switcher);
  EXPECT_EQ(switcher->siblings(), 3);
  EXPECT_EQ(switcher->currentIndex(), 2);

  // Other attachments rebuild the grid; none remove it and the bubble goes
  // with blank text.
  models::Message more = sent;
  more.messageAttachments = files(3);
  cell->configure(UserMessageCellViewModel(more, 3, 2, true));
  EXPECT_NE(cell->attachmentsView(), grid);
  EXPECT_EQ(grid->superview(), nullptr);
  models::Message bare = more;
  bare.messageAttachments.clear();
  bare.message = " ";
  cell->configure(UserMessageCellViewModel(bare, 1, 0, true));
  EXPECT_EQ(cell->attachmentsView(), nullptr);
  EXPECT_EQ(cell->contentView(), nullptr);
  EXPECT_EQ(cell->actionsView(), nullptr);
  EXPECT_EQ(bubble->superview(), nullptr);
  EXPECT_TRUE(cell->subviews().empty());
}

TEST_F(UserMessageCellTest, CopyTakesTheTrimmedText) {
  auto cell = makeCell();
  cell->configure(UserMessageCellViewModel(turn("u1", "\n\n  Two lines\nof text  \n\n"), 1, 0, false));
  auto menu = cell->contentView()->contextMenu();
  ASSERT_EQ(menu->children.size(), 1u) << "an older turn offers Copy only";
  std::get<ui::MenuAction>(menu->children[0]).handler();
  // Trimming touches the ends only: the outer newlines and spaces go, the line break inside stays.
  EXPECT_EQ(app_.window().system().pasteboard.string(), "Two lines\nof text");
}

// The cell against a real conversation store and chat view model.
class UserMessageCellStoreTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The text is built from out.localID because id has already been moved from. The edit test
  // relies on this wording when it looks for "text of u9" in the composer.
  static models::Message m(std::string id, std::string parent, double created, models::Sender sender) {
    models::Message out;
    out.localID = std::move(id);
    out.parentLocalID = std::move(parent);
    out.createTime = foundation::Date::fromReferenceSeconds(created);
    out.sender = sender;
    out.message = "text of " + out.localID;
    return out;
  }
  ui::TestApp app_;
};

TEST_F(UserMessageCellStoreTest, SwitchingVersionsShowsTheOtherTrailAndTellsTheScreen) {
  // root reply -> two versions of the user's turn, each with its reply.
  using models::Sender;
  models::Conversation::Fields fields;
  fields.localID = "conv";
  // u1 and u2 share the parent "root", which makes them versions of one turn. The selected trail
  // follows the newer branch, root, u2, r2, so messages[1] is u2 until the switch and u1 after it.
  models::Conversation conversation(fields,
                                    {m("root", "", 1, Sender::zorb), m("u1", "root", 2, Sender::user),
                                     m("r1", "u1", 3, Sender::zorb), m("u2", "root", 4, Sender::user),
                                     m("r2", "u2", 5, Sender::zorb)},
                                    foundation::Date::fromReferenceSeconds(0));
  store_->list().replaceConversations({conversation});
  store_->list().select("conv");
  ASSERT_EQ(selected().messages.back().localID, "r2");

  auto screen = std::make_shared<testing::MessageCellTestHost>();
  screen->chatViewModel = vm_;
  auto cell = std::make_shared<UserMessageCell>();
  cell->setDelegate(screen);
  // u2 is index 1 of 2, so one step backward lands on u1.
  cell->configure(UserMessageCellViewModel(selected().messages[1], 2, 1, true));

  std::vector<std::string> trail, branch;
  int resets = 0;
  std::vector<models::Conversation> announced;
  // Declared after the vectors and the counter its callbacks write to, so the subscriptions are
  // destroyed first. They begin after the cell is configured, which leaves only the effects of
  // switching in the records.
  runtime::CancellableSet subs;
  subs.push_back(store_->channels().selectedConversationTrialChanged().sink([&](const std::string& id) { trail.push_back(id); }));
  subs.push_back(vm_->chatConversationManager().resetChat.sink([&](std::monostate) { ++resets; }));
  subs.push_back(vm_->chatConversationManager().switchedBranchToMessage.sink(
      [&](const std::string& id) { branch.push_back(id); }));
  subs.push_back(store_->list().selectedConversationChanged().sink([&](const models::Conversation& c) { announced.push_back(c); }));

  cell->actionsView()->pressedBackwardButton();
  // This channel carries the turn being left, u2, while the branch announcement below names the
  // turn arrived at, u1.
  EXPECT_EQ(trail, std::vector<std::string>{"u2"});
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(selected().messages.back().localID, "r1") << "the store shows the other version's trail";
  EXPECT_TRUE(branch.empty()) << "the branch is announced a tenth of a second later";
  // The store's trail changes at once but these two announcements come later, so the loop has to
  // run until both are in.
  runUntil([&] { return !branch.empty() && !announced.empty(); });
  EXPECT_EQ(branch, std::vector<std::string>{"u1"});
  EXPECT_EQ(announced.back().messages.back().localID, "r1");

  // Past the first version: the trail stays, every announcement still goes.
  cell->configure(UserMessageCellViewModel(selected().messages[1], 2, 0, true));
  cell->switchSibling(false);
  // Two counts the "u1" from the first switch; the second entry is "u1" again because there is no
  // earlier version to name.
  runUntil([&] { return branch.size() == 2; });
  EXPECT_EQ(branch.back(), "u1");
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(selected().messages.back().localID, "r1");
}

TEST_F(UserMessageCellStoreTest, EditPutsTheTurnBackIntoTheComposerWhileTheScreenLives) {
  auto screen = std::make_shared<testing::MessageCellTestHost>();
  screen->chatViewModel = vm_;
  auto cell = std::make_shared<UserMessageCell>();
  app_.window().addSubview(cell);
  cell->setDelegate(screen);
  models::Message sent = m("u9", "", 1, models::Sender::user);
  cell->configure(UserMessageCellViewModel(sent, 1, 0, true));

  std::vector<std::optional<std::string>> editing;
  auto sub = vm_->compositionManager()->editingMessageLocalID().sink(
      [&](const std::optional<std::string>& id) { editing.push_back(id); });
  // Drops anything delivered on subscribing, so what is recorded from here on comes from the Edit
  // entry.
  editing.clear();
  auto menu = cell->contentView()->contextMenu();
  // A last turn outside a companion conversation offers Copy and Edit, in that order, so index 1
  // below is Edit.
  ASSERT_EQ(menu->children.size(), 2u);
  std::get<ui::MenuAction>(menu->children[1]).handler();
  ASSERT_FALSE(editing.empty());
  EXPECT_EQ(editing.back(), "u9");
  EXPECT_EQ(vm_->compositionManager()->composition().text, "text of u9");

  // With the screen gone the same entry does nothing.
  screen.reset();
  editing.clear();
  // The menu was built while the screen was alive, so its handler has to look for the screen when
  // it runs and must not keep it alive in the meantime.
  std::get<ui::MenuAction>(menu->children[1]).handler();
  EXPECT_TRUE(editing.empty());
}

}  // namespace
}  // namespace zorb::conversation
