/*
 * Exercises the conversation transcript screen from outside: row frames, cell reuse, paging,
 * insets, scrolling, the jump button and the sheets it presents. The fixture's mount builds the
 * controller around a shared chat view model and puts it in a test window, so it has to run before
 * show, frameOf or cellOf. show applies a whole conversation and runs the loop until the
 * controller reports its layout finished; tests then read frames, cells and offsets. Other input
 * goes in through the toolbar, keyboard and chat subjects the controller was given. Most layout
 * tests use cells whose height is written in the message text, so the expected positions are plain
 * sums.
 */
#include "app/conversation/conversation_view_controller.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/cells/user_message_cell_view_model.h"
#include "app/conversation/cells/zorb_message_cell_view_model.h"
#include "app/conversation/jump_down_button.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/components/content_loader.h"
#include "app/models/survey.h"
#include "app/ui/touch_region.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using models::Sender;

// A row of a fixed height: the message's text when it is a number, else 40.
class FixedCell : public ui::View, public MessageCell {
 public:
  explicit FixedCell(std::string reuseIdentifier) : reuse_(std::move(reuseIdentifier)) {}
  std::string reuseIdentifier() const override { return reuse_; }
  // The delegate is held weakly, so this gives null once the screen is gone, and a caller that
  // keeps the result keeps the screen alive meanwhile.
  std::shared_ptr<MessageCellDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MessageCellDelegate>& d) override { delegate_ = d; }
  // The hook runs before the cell takes its new content. For a view model that is neither a reply
  // nor a user message, text keeps what the cell showed before, and so does its height.
  void configure(const MessageViewModel& vm) override {
    ++configured;
    if (onConfigure) onConfigure(vm);
    shown = vm.messageLocalID();
    if (auto* reply = dynamic_cast<const ZorbMessageCellViewModel*>(&vm)) text = reply->message.message;
    if (auto* user = dynamic_cast<const UserMessageCellViewModel*>(&vm)) text = user->message.message;
  }
  ui::View& view() override { return *this; }
  ui::Size sizeThatFits(ui::Size size) const override {
    char* end = nullptr;
    // The whole text has to parse as a number: "100" gives 100 and "hello" gives 40. An empty text
    // also leaves end at the terminator, so without the separate check for empty it would measure
    // 0 instead of 40.
    const double h = std::strtod(text.c_str(), &end);
    return {size.width, end && *end == '\0' && !text.empty() ? h : 40};
  }
  // Grows with each configure, including when a pooled cell is given another row, so tests compare
  // it before and after a step to see whether the row was touched.
  int configured = 0;
  std::string shown, text;
  std::function<void(const MessageViewModel&)> onConfigure;

 private:
  std::string reuse_;
  std::weak_ptr<MessageCellDelegate> delegate_;
};

models::Message message(const std::string& id, Sender sender, const std::string& text, const std::string& parent) {
  models::Message m;
  m.localID = id;
  m.sender = sender;
  m.message = text;
  m.parentLocalID = parent;
  return m;
}

// A conversation of `texts`, alternating user (even) and reply (odd).
models::Conversation conversationOf(const std::vector<std::string>& texts, std::string localID = "c1",
                                    std::optional<std::string> serverID = std::nullopt, std::string prefix = "m") {
  std::vector<models::Message> messages;
  // Each message names the one before it as its parent, which makes the list a single trail; the
  // first has an empty parent. With the default prefix, three texts give m0, m1 under m0, and m2
  // under m1.
  std::string parent;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string id = prefix + std::to_string(i);
    messages.push_back(message(id, i % 2 == 0 ? Sender::user : Sender::zorb, texts[i], parent));
    parent = id;
  }
  models::Conversation c({.localID = localID, .conversationID = serverID}, std::move(messages),
                         foundation::Date::fromUnixSeconds(0));
  return c;
}

std::vector<std::string> repeated(std::size_t n, const std::string& text) { return std::vector<std::string>(n, text); }

class ConversationViewControllerTest : public chat::testing::ChatViewModelFixture {
 protected:
  // Fresh subjects for every test, so no toolbar size or keyboard frame carries over from another
  // one.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    toolbar_ = std::make_shared<ToolbarSizes>();
    keyboard_ = std::make_shared<KeyboardChanges>();
  }
  void TearDown() override {
    // The screen and its window go before the base fixture is torn down, because they were built
    // on the loop and view model that it supplies.
    controller_.reset();
    app_.reset();
    ChatViewModelFixture::TearDown();
  }
  // The transcript in a phone window; `fixed` gives it fixed-height cells.
  ConversationViewController& mount(bool fixed = true, ui::TestAppOptions options = {}) {
    // The app's primary chat, as the app hands it to the main screen's state.
    main_->primaryChat = vm_;
    // Each mount builds the dependencies anew around the same chat view model, so a test that
    // mounts several times keeps one chat and its render cache.
    ConversationViewController::Dependencies d{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_,
                                               .toolbar = toolbar_, .keyboard = keyboard_};
    d.replyCells.markdown = markdown::testing::testMarkdownServices();
    // Copied here, so a test that wants to observe settings has to fill observeSettings_ before it
    // calls mount.
    d.observeSettings = observeSettings_;
    if (fixed) {
      // Replaces the real cells by FixedCell, one per reuse identifier asked for, and counts them
      // in made_. No cell is made for "CallCell". Without this factory, as in mount(false), the
      // controller makes its own cells.
      d.makeCell = [this](const std::string& reuse) -> std::shared_ptr<MessageCell> {
        if (reuse == "CallCell") return nullptr;
        ++made_;
        auto cell = std::make_shared<FixedCell>(reuse);
        cell->onConfigure = [this](const MessageViewModel& vm) {
          auto* reply = dynamic_cast<const ZorbMessageCellViewModel*>(&vm);
          // Counts a reply configured while the loader holds no render for exactly its id and
          // text. Rendering has to come before configuring, and this is how a test notices the
          // opposite order.
          if (reply && !vm_->newContentLoader()->cached(reply->message.localID, reply->message.message)) {
            ++configuredWithoutRender_;
          }
        };
        return cell;
      };
    }
    controller_ = ConversationViewController::create(std::move(d));
    app_ = std::make_unique<ui::TestApp>(options);
    app_->setRoot(controller_);
    // Laid out once before returning, so the scroll view has its bounds when a test computes
    // offsets from them.
    app_->layout();
    return *controller_;
  }
  // Applies `conversation` and waits until its rows are laid out.
  void show(const models::Conversation& conversation) {
    bool done = false;
    // Set before the conversation is applied, so a layout that finishes at once is noticed too.
    controller_->onLayoutFinished = [&] { done = true; };
    controller_->selectedConversationDidChange(conversation);
    runUntil([&] { return done; });
    // The callback refers to the local done, so it must not outlive this call: a later layout pass
    // would write to a dead variable.
    controller_->onLayoutFinished = nullptr;
    app_->layout();
  }
  // Gives a zero rect for a message that has no frame, for example one outside the loaded pages,
  // so a failed expectation shows zeros instead of crashing.
  ui::Rect frameOf(const std::string& id) {
    auto it = controller_->messageFrames().find(id);
    return it == controller_->messageFrames().end() ? ui::Rect{} : it->second;
  }
  // Null has two meanings here: the row has no cell attached at present, or its cell is not a
  // FixedCell, as after mount(false).
  FixedCell* cellOf(const std::string& id) {
    auto it = controller_->cells().attached().find(id);
    return it == controller_->cells().attached().end() ? nullptr : dynamic_cast<FixedCell*>(&it->second->view());
  }

  std::shared_ptr<MainScreenState> main_ = std::make_shared<MainScreenState>();
  std::function<runtime::Cancellable(std::function<void()>)> observeSettings_;
  std::shared_ptr<ToolbarSizes> toolbar_;
  std::shared_ptr<KeyboardChanges> keyboard_;
  std::shared_ptr<ConversationViewController> controller_;
  std::unique_ptr<ui::TestApp> app_;
  // Counts cells newly made by the fixed factory; a cell taken from the pool does not raise it.
  int made_ = 0;
  // Runs on from the first layout, so a test sets it to zero just before the step it wants to
  // watch.
  int configuredWithoutRender_ = 0;
};

TEST_F(ConversationViewControllerTest, CentresRowsOfAtMostSixHundredSixtyEightPointsBelowTheBar) {
  auto& c = mount();
  // Up to a width of 700 the side is 16. Beyond that the row stays at 668 and the rest is split:
  // 1024 - 668 = 356, so 178 a side, and 701 gives 16.5.
  static const struct {
    double width, side;
  } widths[] = {{390, 16}, {700, 16}, {701, 16.5}, {1024, 178}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.width);
    c.updateContentPadding(w.width);
    EXPECT_DOUBLE_EQ(c.insets().contentPadding.left, w.side);
    EXPECT_DOUBLE_EQ(c.insets().contentPadding.right, w.side);
    EXPECT_DOUBLE_EQ(c.insets().contentPadding.top, 24);
  }
  c.setNavigationBarHeight(100);
  // The rows' own 24 is added below the bar, 100 + 24.
  EXPECT_DOUBLE_EQ(c.insets().contentPadding.top, 124);
  // The indicator's inset leaves out the 47 of the safe area, while the content padding above
  // counts the bar's full height.
  EXPECT_DOUBLE_EQ(c.scrollView()->verticalScrollIndicatorInsets.top, 100 - 47) << "below the top safe area";
}

TEST_F(ConversationViewControllerTest, ASecondTranscriptOfTheChatLeavesTheScrollCommandsWithTheFirst) {
  auto& chat = mount();
  // The same chat view model as the first screen, but lendsScrollView is off, so creating this one
  // must not replace the scroll view the chat's commands act on.
  ConversationViewController::Dependencies borrowing{
      .loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .toolbar = toolbar_, .lendsScrollView = false};
  borrowing.replyCells.markdown = markdown::testing::testMarkdownServices();
  auto second = ConversationViewController::create(std::move(borrowing));
  EXPECT_EQ(vm_->zorbScrollViewModel()->scrollView(), chat.scrollView());
  // Far from its own end, the second says nothing of whether the chat is
  // at its end (the jump-to-bottom button follows the first).
  vm_->zorbScrollViewModel()->isAtBottom.send(true);
  // A height of 5000 leaves the second transcript far from its end, so if it published its own
  // state the shared value would turn false here.
  second->scrollView()->setContentSize({390, 5000});
  second->updateIsAtBottom();
  EXPECT_TRUE(vm_->zorbScrollViewModel()->isAtBottom.value());
  // lendsScrollView is left at its default, and the newest screen takes over the scroll commands.
  ConversationViewController::Dependencies lendingDependencies{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_};
  lendingDependencies.replyCells.markdown = markdown::testing::testMarkdownServices();
  auto lending = ConversationViewController::create(std::move(lendingDependencies));
  EXPECT_EQ(vm_->zorbScrollViewModel()->scrollView(), lending->scrollView()) << "the default lends its scroll view";
}

TEST_F(ConversationViewControllerTest, StacksRowsTwentyFourApartWithinTheMargins) {
  auto& c = mount();
  show(conversationOf({"100", "50"}));
  // The width is 390 less 16 on either side. The second row starts at 24 + 100 + 24 = 148, that is
  // top padding, first row and gap.
  EXPECT_EQ(frameOf("m0"), (ui::Rect{16, 24, 358, 100}));
  EXPECT_EQ(frameOf("m1"), (ui::Rect{16, 148, 358, 50}));
  EXPECT_DOUBLE_EQ(c.contentTotalHeight(), 230);  // 24 + 100 + 24 + 50 + 32
  EXPECT_DOUBLE_EQ(c.scrollView()->contentSize().height, 230);
  // The cells sit on their frames, attached to the scroll view.
  ASSERT_NE(cellOf("m1"), nullptr);
  EXPECT_EQ(cellOf("m1")->frame(), frameOf("m1"));
  EXPECT_EQ(cellOf("m1")->superview(), c.scrollView().get());
  // The first finished layout ends the initial load.
  EXPECT_FALSE(c.isInitialLoad());
}

// The bar's height arrives after the rows were laid out (a change of look
// relays the rows first): the rows move below the new bar.
TEST_F(ConversationViewControllerTest, RowsFollowTheTopBarWhoseHeightChangesAfterTheirLayout) {
  auto& c = mount();
  c.setNavigationBarHeight(74);
  show(conversationOf({"100", "50"}));
  EXPECT_DOUBLE_EQ(frameOf("m0").minY(), 74 + 24);
  // No conversation is applied after this change, so the frames have to move by themselves: both
  // rows shift down by 97 - 74 = 23 and keep their heights.
  c.setNavigationBarHeight(97);
  EXPECT_EQ(frameOf("m0"), (ui::Rect{16, 97 + 24, 358, 100}));
  EXPECT_EQ(frameOf("m1"), (ui::Rect{16, 97 + 24 + 100 + 24, 358, 50}));
  EXPECT_DOUBLE_EQ(c.contentTotalHeight(), 97 + 230);
  // The frames are updated at once; the cells are compared with them after the next layout.
  app_->layout();
  ASSERT_NE(cellOf("m0"), nullptr);
  EXPECT_EQ(cellOf("m0")->frame(), frameOf("m0"));
}

// A window that narrows (a tablet's split view) takes the content's width
// with it: the transcript scrolls up and down only, never sideways off its
// rows.
TEST_F(ConversationViewControllerTest, ANarrowerWindowNarrowsTheContentSoTheTranscriptNeverScrollsSideways) {
  // Starts at tablet size so that the content is first laid out 1024 wide; a width left over from
  // then would let the narrowed window scroll sideways.
  auto& c = mount(true, {.screen = {1024, 1366}, .safeArea = {24, 0, 20, 0}, .traits = ui::TraitCollection::pad()});
  show(conversationOf({"100", "50"}));
  EXPECT_DOUBLE_EQ(c.scrollView()->contentSize().width, 1024);
  app_->window().setFrame({0, 0, 390, 844});
  app_->layout();
  EXPECT_DOUBLE_EQ(c.scrollView()->contentSize().width, 390);
  // At 390 the sides are 16 again, so the rows narrow from 668 to 358.
  EXPECT_EQ(frameOf("m0").width(), 358);
  EXPECT_DOUBLE_EQ(c.scrollView()->contentSize().height, c.contentTotalHeight());
}

TEST_F(ConversationViewControllerTest, AStreamedReplyIsRenderedAndMeasuredAloneWhileTheOtherRowsKeepTheirCells) {
  auto& c = mount();
  // Set before the first load, so that the load itself already follows the end.
  controller_->scrollModel()->stickToBottom.send(true);
  std::vector<std::string> texts = repeated(9, "120");
  texts.push_back("100");
  show(conversationOf(texts));
  // m8 is the user row directly above the reply that will grow. Its cell pointer and configure
  // count are taken now, to prove later that the row was left alone.
  FixedCell* firstUser = cellOf("m8");
  ASSERT_NE(firstUser, nullptr);
  const int userConfigured = firstUser->configured;
  const double before = c.contentTotalHeight();
  EXPECT_GE(c.scrollView()->contentOffset().y, before - c.scrollView()->bounds().height() - 1)
      << "the first load ends at the bottom";

  texts.back() = "400";  // the reply grew
  show(conversationOf(texts));
  EXPECT_EQ(frameOf("m9").height(), 400);
  // Only the last row changed, from 100 to 400, so the total grows by exactly 300.
  EXPECT_DOUBLE_EQ(c.contentTotalHeight(), before + 300);
  EXPECT_EQ(cellOf("m8"), firstUser) << "an unchanged row keeps its cell";
  EXPECT_EQ(firstUser->configured, userConfigured) << "an unchanged row is not configured again";
  // Renders are looked up by message id together with text, so a render of the earlier text would
  // not be found here.
  const auto reply = vm_->newContentLoader()->cached("m9", "400");
  EXPECT_NE(reply, nullptr) << "the grown reply was rendered under its new text";
  EXPECT_NEAR(c.scrollView()->contentOffset().y,
              c.scrollView()->contentSize().height + c.scrollView()->adjustedContentInset().bottom -
                  c.scrollView()->bounds().height(),
              0.5)
      << "following the bottom";

  // A drag stops following: the next growth keeps the offset.
  c.scrollViewWillBeginDragging(*c.scrollView());
  // The drag has to clear stickToBottom itself; otherwise the next growth would pull the reader
  // back to the end.
  EXPECT_FALSE(controller_->scrollModel()->stickToBottom.value());
  // An offset well away from the end, so staying put and following the end give clearly different
  // results after the reply grows to 700.
  c.scrollView()->setContentOffset({0, 300});
  texts.back() = "700";
  show(conversationOf(texts));
  EXPECT_DOUBLE_EQ(c.scrollView()->contentOffset().y, 300);
}

TEST_F(ConversationViewControllerTest, RendersTheRepliesThatChangedAndThePreviousLastWhenANewReplyArrives) {
  // Real cells, because the test looks inside the reply cell for its rendered markdown.
  mount(false);
  show(conversationOf({"Hello", "First answer"}));
  auto& loader = *vm_->newContentLoader();
  ASSERT_NE(loader.cached("m1", "First answer"), nullptr);
  // The count is taken after the first render, so applying the same conversation again shows any
  // needless rendering as an extra entry.
  const std::size_t entries = loader.cacheEntryCount();
  // The same conversation again renders nothing new.
  show(conversationOf({"Hello", "First answer"}));
  EXPECT_EQ(loader.cacheEntryCount(), entries);
  show(conversationOf({"Hello", "First answer", "Again", "Second answer"}));
  EXPECT_NE(loader.cached("m3", "Second answer"), nullptr);
  auto* reply = dynamic_cast<ZorbMessageCell*>(&controller_->cells().attached().at("m3")->view());
  ASSERT_NE(reply, nullptr);
  auto* body = dynamic_cast<markdown::MarkdownContentView*>(reply->contentView().get());
  ASSERT_NE(body, nullptr);
  // A cell attached before its render was ready would have no components yet.
  EXPECT_FALSE(body->components().empty()) << "the reply cell shows the rendered markdown";
  EXPECT_GT(frameOf("m3").height(), 0);
}

TEST_F(ConversationViewControllerTest, KeepsCellsOnlyNearTheVisibleAreaAndReusesThemLastInFirstOut) {
  auto& c = mount();
  show(conversationOf(repeated(21, "200")));  // one page, 21 rows of 200
  ASSERT_EQ(c.loadedItemsCount(), 21u);
  const double h = c.scrollView()->bounds().height();
  auto check = [&] {
    const double y = c.scrollView()->contentOffset().y;
    // The area that keeps cells reaches half a screen beyond the visible part both ways, from y -
    // h/2 to y + 3h/2, which makes it two screens tall.
    const ui::Rect band{0, y - h / 2, 390, 2 * h};
    for (std::size_t i = 0; i < 21; ++i) {
      const std::string id = "m" + std::to_string(i);
      const ui::Rect f = frameOf(id);
      // Edges count as inside: a row that just touches the band has a cell.
      const bool near = f.maxY() >= band.minY() && f.minY() <= band.maxY();
      EXPECT_EQ(cellOf(id) != nullptr, near) << id << " at offset " << y;
    }
  };
  check();
  // At the end of the transcript the lower part of the band holds no rows, so fewer cells are
  // needed there than in the middle.
  const int madeAtBottom = made_;
  c.scrollView()->setContentOffset({0, 2000});
  check();
  c.scrollView()->setContentOffset({0, 0});
  check();
  c.scrollView()->setContentOffset({0, c.scrollView()->contentSize().height - h});
  check();
  // Leaves room for the few more cells a full band needs mid-transcript. Visiting the middle, the
  // top and the end without reuse would make far more.
  EXPECT_LE(made_, madeAtBottom + 6) << "scrolling reuses pooled cells";
  EXPECT_EQ(c.topLoadedIndex() >= 0, true);
}

TEST_F(ConversationViewControllerTest, LoadsAnEarlierPageNearTheTopAndKeepsTheRowsOnScreenInPlace) {
  auto& c = mount();
  show(conversationOf(repeated(60, "100")));
  // Rows 39 to 59 are loaded. Row 39 is odd, so the loaded range begins with a reply.
  ASSERT_EQ(c.loadedItemsCount(), 21u);  // 39 rows above the loaded range
  const std::string top = "m45";
  // Puts the top of m45 exactly 200 below the top edge of the screen, the distance checked again
  // after the earlier rows are in.
  c.scrollView()->setContentOffset({0, frameOf(top).minY() - 200});  // well inside one screen of the top
  runUntil([&] { return !c.isLoadingPreviousPage(); });
  // The range now begins at row 17, a reply again: 60 - 43 = 17, which is 22 rows more than
  // before.
  EXPECT_EQ(c.loadedItemsCount(), 43u);  // the page ends at the reply 21 rows up
  // The rows added above push m45 down in the content, so the offset has to grow by the same
  // amount for it to stay still on screen.
  EXPECT_DOUBLE_EQ(frameOf(top).minY() - c.scrollView()->contentOffset().y, 200) << "the row stays where it was";
  // Paged to the top, nothing more loads.
  while (c.loadedItemsCount() < 60) {
    // Back near the top each time, since keeping the rows in place moves the offset away from it
    // and no further page would start otherwise.
    c.scrollView()->setContentOffset({0, 10});
    runUntil([&] { return !c.isLoadingPreviousPage(); });
  }
  // With everything loaded the first row sits right under the top padding.
  EXPECT_EQ(frameOf("m0").minY(), 24);
  c.scrollView()->setContentOffset({0, 0});
  EXPECT_FALSE(c.isLoadingPreviousPage());
}

TEST_F(ConversationViewControllerTest, StartsAPageLoadBelowOneScreenHeightFromTheTopOnly) {
  auto& c = mount();
  show(conversationOf(repeated(80, "100")));
  // The height of the phone window that mount uses by default, and the limit under test.
  const double screen = 844;
  ASSERT_GT(c.scrollView()->contentSize().height, screen + 100);
  // Exactly one screen from the top does not load; the offset has to be below it, as 843.9 is
  // further down.
  c.scrollView()->setContentOffset({0, screen});
  EXPECT_FALSE(c.isLoadingPreviousPage());
  EXPECT_EQ(c.loadedItemsCount(), 21u);
  c.scrollView()->setContentOffset({0, screen - 0.1});
  EXPECT_TRUE(c.isLoadingPreviousPage());
  c.scrollView()->setContentOffset({0, screen - 50});  // a second scroll only moves the window
  // The range has already grown from 21 to 43 while the load still runs, and the second scroll
  // near the top did not add another page to it.
  EXPECT_EQ(c.loadedItemsCount(), 43u);
  runUntil([&] { return !c.isLoadingPreviousPage(); });
}

TEST_F(ConversationViewControllerTest, KeepsTheBottomClearOfToolbarFollowUpsReadAloudAndKeyboard) {
  auto& c = mount();
  show(conversationOf(repeated(30, "100")));
  toolbar_->toolbarVoiceChatInputSize.send(ui::Size{390, 120});
  c.setFollowUpsHeight(40);
  // 120 for the toolbar, 40 for the follow-ups and 20 of space make 180. The scroll indicator
  // stops 8 lower, at 172.
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 120 + 40 + 20);
  EXPECT_DOUBLE_EQ(c.scrollView()->verticalScrollIndicatorInsets.bottom, 120 + 40 + 12);

  // Set while the keyboard is down, where it adds nothing; the last check of this test is back at
  // 180 without these 50.
  c.setTextToSpeechBarHeight(50);
  const double y = c.scrollView()->contentOffset().y;
  appui::KeyboardObserver::Info info;
  info.event = appui::KeyboardObserver::Event::willShow;
  info.endFrame = {0, 500, 390, 334};
  keyboard_->infoChangedByObservedKeyboard.send(info);
  // The keyboard's frame covers the bottom safe area too, which is already kept clear, so 334 - 34
  // = 300 is left to add.
  const double keyboard = 334 - 34;  // above the bottom safe area
  EXPECT_DOUBLE_EQ(c.insets().keyboardHeight, keyboard);
  // With the keyboard up the toolbar's 120 counts as 80, and neither the follow-ups' 40 nor the
  // extra 20 is added: 50 + 300 + 80 = 430.
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 50 + keyboard + 80) << "the toolbar counts 80 at most";
  EXPECT_GT(c.scrollView()->contentOffset().y, y) << "content under the keyboard moves up";

  // The end frame stays as it was for showing; the event alone has to bring the keyboard's height
  // back to nothing.
  info.event = appui::KeyboardObserver::Event::willHide;
  keyboard_->infoChangedByObservedKeyboard.send(info);
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 120 + 40 + 20);
}

TEST_F(ConversationViewControllerTest, TellsWhetherTheTranscriptShowsItsEnd) {
  auto& c = mount();
  show(conversationOf(repeated(30, "100")));
  auto& sv = *c.scrollView();
  // The largest offset the scroll view reaches by itself: content and bottom inset less the
  // visible height.
  const double bottom = sv.adjustedContentInset().bottom + sv.contentSize().height - sv.bounds().height();
  static const struct {
    double above;
    bool atBottom;
  } cases[] = {{0, true}, {36, true}, {36.5, false}, {500, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.above);
    sv.setContentOffset({0, bottom - k.above});
    EXPECT_EQ(controller_->scrollModel()->isAtBottom.value(), k.atBottom);
  }
}

TEST_F(ConversationViewControllerTest, ASentMessageScrollsOnlyWhenTheUserWasAtTheBottomAndCanReachTheTop) {
  auto& c = mount();
  auto texts = repeated(20, "100");  // one page: no earlier rows to load
  show(conversationOf(texts));
  auto& sv = *c.scrollView();

  sv.setContentOffset({0, 100});  // scrolled up
  texts.push_back("60");
  // The sending is announced before the conversation that contains the message is applied, so the
  // controller has to decide at this moment whether the user was at the end and remember it until
  // the row exists.
  vm_->chatConversationManager().sentUserMessage.send(message("m20", Sender::user, "60", "m19"));
  show(conversationOf(texts));
  EXPECT_DOUBLE_EQ(sv.contentOffset().y, 100) << "scrolled up: the offset stays";

  // Now at the end, so the next sent message may scroll.
  sv.setContentOffset({0, sv.contentSize().height + sv.adjustedContentInset().bottom - sv.bounds().height()});
  // m21, the reply to m20, comes first so that m22 is a user message in the alternating trail.
  texts.push_back("80");
  texts.push_back("60");
  vm_->chatConversationManager().sentUserMessage.send(message("m22", Sender::user, "60", "m21"));
  show(conversationOf(texts));
  // The content leaves room for the sent message to reach the top above the toolbar.
  const ui::Rect sent = frameOf("m22");
  // If the rows below the sent message are too short to fill the screen, the content is made
  // taller than its rows, so that the end of scrolling brings the sent row near the top.
  EXPECT_DOUBLE_EQ(sv.contentSize().height,
                   std::max(c.contentTotalHeight(), sent.minY() - 24 + sv.bounds().height() - c.insets().toolbarHeight));
  EXPECT_NEAR(sv.contentOffset().y, sv.contentSize().height + sv.adjustedContentInset().bottom - sv.bounds().height(),
              0.5);
}

// A reply still rendering holds the transcript's passes back, so a second
// message may be sent before the row of the first, sent at the end, came
// through; the reply above them, laid out meanwhile, leaves the transcript
// short of its end. The first message's scroll, not made yet, is the
// second's: the transcript comes to its end with it.
TEST_F(ConversationViewControllerTest, AMessageSentBeforeThePreviousSentRowCameThroughTakesItsScroll) {
  auto& c = mount();
  auto texts = repeated(20, "100");
  show(conversationOf(texts));
  auto& sv = *c.scrollView();
  // Computed anew on each call, because the content's height changes between the steps.
  auto end = [&] { return sv.contentSize().height + sv.adjustedContentInset().bottom - sv.bounds().height(); };
  sv.setContentOffset({0, end()});
  ASSERT_TRUE(c.scrollModel()->isAtBottom.value());

  vm_->chatConversationManager().sentUserMessage.send(message("m20", Sender::user, "60", "m19"));
  // The conversation applied next still lacks m20, as if its row had not come through, while m19
  // above it grows from 100 to 3000.
  texts.back() = "3000";  // the last reply, rendered, grows far past the screen
  show(conversationOf(texts));
  // This is what makes the case hard: judged by itself, the second message is sent by someone who
  // is not at the end, and it would not scroll.
  ASSERT_FALSE(c.scrollModel()->isAtBottom.value()) << "the grown reply leaves the transcript short of its end";

  texts.insert(texts.end(), {"60", "80", "60"});
  // m20's scroll is still pending, so m22 takes it over although the transcript is short of its
  // end.
  vm_->chatConversationManager().sentUserMessage.send(message("m22", Sender::user, "60", "m21"));
  show(conversationOf(texts));
  // Gives a scroll that runs over time the chance to finish before the offset is read.
  app_->advance(1);
  EXPECT_NEAR(sv.contentOffset().y, end(), 0.5) << "the transcript comes to its end, the last sent message at its top";
  EXPECT_TRUE(c.scrollModel()->isAtBottom.value());
}

// The transcript hears of a selection late (throttled), so a message sent
// right after a new conversation is selected arrives before that
// conversation's reset.
TEST_F(ConversationViewControllerTest, AMessageSentInANewConversationBeforeItsResetStillReachesTheTop) {
  auto& c = mount();
  show(conversationOf(repeated(4, "100")));
  auto& sv = *c.scrollView();
  auto& list = vm_->conversationsManager()->list();

  // Only the list knows of the new selection at this point; the controller is told further down,
  // by selectedConversationDidChange.
  list.select("c2");
  ASSERT_EQ(list.selectedConversationLocalID().value(), "c2");
  vm_->chatConversationManager().sentUserMessage.send(message("n0", Sender::user, "60", ""));
  // This reset belongs to the conversation n0 was sent in, so it must not clear the pending sent
  // message.
  c.selectedConversationDidChange(conversationOf({}, "c2"));
  show(conversationOf({"60"}, "c2", std::nullopt, "n"));
  EXPECT_EQ(c.sentUserMessage(), std::optional<std::string>("n0"));
  const ui::Rect sent = frameOf("n0");
  EXPECT_GT(sv.contentSize().height, c.contentTotalHeight()) << "room for the sent message to reach the top";
  // A single row of 60 cannot fill the screen, so here the height is set by the room kept for the
  // sent message and not by the rows.
  EXPECT_DOUBLE_EQ(sv.contentSize().height, sent.minY() - 24 + sv.bounds().height() - c.insets().toolbarHeight);

  // A message sent in the conversation being left is dropped with it.
  vm_->chatConversationManager().sentUserMessage.send(message("n2", Sender::user, "60", "n1"));
  // Here the selection changes after the sending, so n2 belongs to the conversation left behind,
  // and neither its mark nor its room may pass to c3.
  list.select("c3");
  show(conversationOf({"60"}, "c3", std::nullopt, "p"));
  EXPECT_EQ(c.sentUserMessage(), std::nullopt);
  EXPECT_DOUBLE_EQ(sv.contentSize().height, c.contentTotalHeight());
}

TEST_F(ConversationViewControllerTest, AnotherTrailOrConversationResetsAndOnlyAServerConversationShowsTheSpinner) {
  auto& c = mount();
  show(conversationOf(repeated(4, "100")));
  FixedCell* before = cellOf("m1");
  ASSERT_NE(before, nullptr);
  // Another version of the reply: a different trail resets the transcript.
  auto other = conversationOf(repeated(4, "100"));
  // m0 keeps its id and the rows after it get new ones, as when another version of the reply is
  // chosen. A shared first message is not enough to keep the old rows.
  for (std::size_t i = 1; i < 4; ++i) other.messages[i].localID += "b";  // another branch from m0
  show(other);
  EXPECT_EQ(cellOf("m1"), nullptr);
  EXPECT_NE(cellOf("m1b"), nullptr);

  // A server conversation that stays empty shows the spinner after a second; a local one does not.
  c.selectedConversationDidChange(conversationOf({}, "c2", std::string("server-2")));
  // Longer than the one second delay, with a margin.
  serve(std::chrono::milliseconds(1200));
  EXPECT_TRUE(c.activityIndicator()->isAnimating());
  c.selectedConversationDidChange(conversationOf({}, "c3"));
  EXPECT_TRUE(c.displayItems().empty());
  // With nothing to show there is no loaded row, and -1 stands for that.
  EXPECT_EQ(c.topLoadedIndex(), -1);
}

TEST_F(ConversationViewControllerTest, ResetChatRecyclesEveryCellAndTheSwitchedMessageIsScrolledAboveTheToolbar) {
  auto& c = mount();
  show(conversationOf(repeated(40, "100")));
  vm_->chatConversationManager().resetChat.send({});
  // The cells leave the screen and, as the pool count shows, are not kept for reuse either.
  EXPECT_TRUE(c.cells().attached().empty());
  EXPECT_TRUE(c.messageFrames().empty());
  EXPECT_EQ(c.cells().pooledCount(), 0u);

  toolbar_->toolbarContentSize.send(ui::Size{390, 80});
  // Sent before the rows exist, so the controller has to remember the target until the next
  // layout.
  vm_->chatConversationManager().switchedBranchToMessage.send("m35");
  show(conversationOf(repeated(40, "100")));
  auto& sv = *c.scrollView();
  // The row's bottom ends 24 + 32 = 56 above the toolbar. On a screen of 844 with a toolbar of 80,
  // that is 708 from the top edge.
  const double expected = frameOf("m35").maxY() + 24 + 32 - (sv.bounds().height() - 80);
  // Makes sure the target lies short of the end; otherwise the offset would be cut off there and
  // the check would say nothing about the toolbar.
  ASSERT_LT(expected, sv.contentSize().height + sv.adjustedContentInset().bottom - sv.bounds().height());
  EXPECT_DOUBLE_EQ(sv.contentOffset().y, expected);
}

TEST_F(ConversationViewControllerTest, TheJumpButtonShowsAwayFromTheEndOfAConversationAndBringsTheTranscriptBack) {
  auto& c = mount();
  auto jump = JumpDownModel::create(loop_, vm_, /*inlineFollowUps=*/false);
  auto button = std::make_shared<JumpDownButton>(jump);
  // Visible takes three things at once: the conversation has messages, its end is out of view and
  // the transcript is not following it. Each of the other rows breaks at least one of them.
  static const struct {
    bool empty, atBottom, stick, visible;
  } cases[] = {
      {true, false, false, false},  // a new empty conversation never shows it
      {false, true, false, false},  {false, false, true, false},
      {false, false, false, true},  {false, true, true, false},
  };
  for (const auto& k : cases) {
    // The model's subjects are set directly here; from the next show on, they are expected to
    // follow the transcript.
    jump->isConversationEmpty.send(k.empty);
    jump->isAtBottom.send(k.atBottom);
    jump->stickToBottom.send(k.stick);
    EXPECT_EQ(jump->isVisible(), k.visible) << k.empty << k.atBottom << k.stick;
    EXPECT_EQ(button->alpha(), k.visible ? 1 : 0);
  }
  EXPECT_EQ(jump->bottomPadding(), 6);

  show(conversationOf(repeated(20, "100")));
  c.scrollView()->setContentOffset({0, 0});
  EXPECT_FALSE(controller_->scrollModel()->isAtBottom.value());
  EXPECT_FALSE(jump->isAtBottom.value()) << "the button follows the transcript's scroll state";
  // No time is advanced between the jump and the checks, so the offset and both flags have to be
  // right as soon as it returns.
  jump->jump();
  EXPECT_TRUE(controller_->scrollModel()->stickToBottom.value());
  auto& sv = *c.scrollView();
  EXPECT_NEAR(sv.contentOffset().y, sv.contentSize().height + sv.adjustedContentInset().bottom - sv.bounds().height(),
              0.5);
  EXPECT_TRUE(controller_->scrollModel()->isAtBottom.value());
}

// Faded out, the jump-down button leaves the touches where it stands to what
// shows beneath, and its region reads as empty, whatever its host still says
// of the transcript's end; shown, it takes them itself.
TEST_F(ConversationViewControllerTest, TheFadedJumpButtonLeavesItsPlaceToWhatShowsBeneath) {
  using namespace ui::nodes;
  auto jump = JumpDownModel::create(loop_, vm_, /*inlineFollowUps=*/false);
  jump->isConversationEmpty.send(false);
  std::optional<ui::Rect> region;
  // No controller is mounted: the button stands alone over another button that would take its
  // touches.
  app_ = std::make_unique<ui::TestApp>();
  // The button named "beneath" comes first in the stack and therefore lies under the jump button.
  app_->setRoot(ZStack({Button(ColorNode(ui::Color::gray(0.5)).frame(390, 200), [] {}).accessibilityIdentifier("beneath"),
                        JumpDownWrapper(jump, [&region](ui::Node button) {
                          return appui::readTouchRegion(std::move(button), [&region](ui::Rect r) { region = r; });
                        })}));
  static const struct {
    const char* state;
    bool atBottom, stick, takes;
  } cases[] = {
      {"away from the end", false, false, true},
      {"following the end", false, true, false},
      {"at the end", true, false, false},
      {"away from the end again", false, false, true},
  };
  for (const auto& k : cases) {
    jump->isAtBottom.send(k.atBottom);
    jump->stickToBottom.send(k.stick);
    // Lets the fade run to its end before touches are tested.
    app_->advance(1);
    app_->layout();
    // The faded button is still expected in the tree: being hidden must change who gets the touch,
    // not whether the view exists.
    ui::View* button = app_->find(ui::byId("JumpDownButton"));
    ui::View* beneath = app_->find(ui::byId("beneath"));
    ASSERT_TRUE(button && beneath) << k.state << "\n" << app_->dump();
    const ui::Rect f = app_->frameInWindow(*button);
    // The test point is the middle of the jump button, whichever state it is in.
    ui::View* hit = app_->window().hitTest({f.midX(), f.midY()});
    ASSERT_NE(hit, nullptr) << k.state;
    EXPECT_EQ(hit->isDescendant(button), k.takes) << k.state << ": the touch goes to " << hit->className();
    EXPECT_EQ(hit->isDescendant(beneath), !k.takes) << k.state << ": the touch goes to " << hit->className();
    // The region is kept from one case to the next, so this asks that it was reported at least
    // once; its value has to match the present state.
    ASSERT_TRUE(region) << k.state;
    EXPECT_EQ(region->isEmpty(), !k.takes) << k.state;
  }
}

TEST_F(ConversationViewControllerTest, AServerConversationOfThousandsOfMessagesWithEmptyTextsLoadsOnePage) {
  auto& c = mount(false);
  std::vector<std::string> texts;
  // Every seventh text is empty: 0, 7, 14 and so on, which hits user messages and replies alike.
  for (int i = 0; i < 3000; ++i) texts.push_back(i % 7 == 0 ? std::string() : "Turn " + std::to_string(i));
  auto conversation = conversationOf(texts, "big", std::string("server-big"));
  // Message 5 has no creation time and message 9 names a parent that does not exist. Neither may
  // cut the trail short, which the count of 3000 proves.
  conversation.messages[5].createTime.reset();
  conversation.messages[9].parentLocalID = "missing";
  show(conversation);
  EXPECT_EQ(c.displayItems().size(), 3000u) << "no message is dropped";
  EXPECT_EQ(c.loadedItemsCount(), 21u);
  // Cells follow the visible area, so there are at most as many as loaded rows, however long the
  // conversation is.
  EXPECT_LE(c.cells().attached().size(), 21u);
  EXPECT_FALSE(c.activityIndicator()->isAnimating());
  for (const auto& [id, frame] : c.messageFrames()) EXPECT_GE(frame.height(), 0) << id;
}

// The transcript with the real cells, light and dark at phone and tablet size, drawn to
// <build>/review/conversation-*.png; rows sit within the margins, 24 apart.
TEST_F(ConversationViewControllerTest, DrawsTheTranscriptWithItsCellsInEveryLook) {
  // Real text measuring, so that the rows' heights come from the glyphs that are drawn.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const std::vector<std::string> texts = {
      "What is a fox?",
      "A **fox** is a small wild member of the dog family.\n\n- Red foxes live on every continent but Antarctica\n"
      "- They hunt mice by pouncing\n\nFoxes are mostly active at dusk and at night.",
      "And where do they sleep?",
      "In a den: often a burrow dug by another animal, enlarged by the fox.\n\n```\nden = burrow + fox\n```"};
  static const struct {
    const char* name;
    ui::Size screen;
    bool dark;
  } looks[] = {{"phone-light", {390, 844}, false},
               {"phone-dark", {390, 844}, true},
               {"tablet-light", {1024, 1366}, false},
               {"tablet-dark", {1024, 1366}, true}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    ui::TestAppOptions options;
    options.screen = look.screen;
    const bool tablet = look.screen.width >= 600;
    options.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    options.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
    options.measurer = fonts->get();
    auto& c = mount(false, options);
    c.view()->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    // A different conversation id for each look, although the chat view model is the same in all
    // four.
    show(conversationOf(texts, std::string("c-") + look.name));
    // The tablet gives (1024 - 700 + 32) / 2 = 178, the same rule as for the padding, and leaves
    // rows of 668.
    const double side = tablet ? (look.screen.width - 700 + 32) / 2 : 16;
    // Negative while there is no previous row, so the gap is first checked at the second one.
    double previousBottom = -1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const ui::Rect f = frameOf("m" + std::to_string(i));
      EXPECT_DOUBLE_EQ(f.minX(), side);
      EXPECT_DOUBLE_EQ(f.width(), look.screen.width - 2 * side);
      EXPECT_GT(f.height(), 0);
      if (previousBottom >= 0) {
        EXPECT_DOUBLE_EQ(f.minY(), previousBottom + 24);
      }
      previousBottom = f.maxY();
      auto cell = c.cells().attached().find("m" + std::to_string(i));
      ASSERT_NE(cell, c.cells().attached().end());
      EXPECT_EQ(cell->second->view().frame(), f);
    }
    // Lets running animations come to rest before the window is drawn.
    app_->advance(1);
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("conversation-") + look.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(app_->window(), path, {.scale = 2, .fonts = fonts->get(), .traits = options.traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
}

}  // namespace
}  // namespace zorb::conversation

namespace zorb::conversation {
namespace {

TEST_F(ConversationViewControllerTest, ASourcesRequestPresentsTheSheetWithoutRepeatsAtItsSegmentAndHeight) {
  mount();
  models::WebSearchResult page{.url = "https://a.example/pass", .title = "Pass report"};
  models::WebSearchResult other{.url = "https://b.example/roads", .title = "Road works"};
  models::Post post;
  post.postId = "p1";
  post.name = "Ada";
  post.text = "Chains needed above 1,300 m.";
  struct Case {
    bool collapsible;
    int segment;
    std::vector<std::string> detents;
    const char* rowKind;
  } cases[] = {{true, 0, {"medium", "large"}, "PageRow"}, {false, 1, {"sources"}, "PostRow"}};
  for (const auto& c : cases) {
    // Both lists contain a repeat on purpose: three pages with two different ones, and the same
    // post twice.
    vm_->conversationsManager()->channels().askToOpenSources(
        {"s", {page, page, other}, {post, post}, c.segment, c.collapsible});
    serve(std::chrono::milliseconds(50));
    app_->advance(0.5);
    ui::ViewController* sheet = controller_->presentedViewController();
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> detents;
    for (const auto& d : sheet->sheetPresentationController().detents) detents.push_back(d.identifier);
    EXPECT_EQ(detents, c.detents);
    if (!c.collapsible) {
      // Where 800 is available, the sheet's single height resolves to 792.
      EXPECT_DOUBLE_EQ(sheet->sheetPresentationController().detents[0].resolve(800), 792);
    }
    // The rows left once repeats are dropped: two pages or one post.
    const std::size_t expectedRows = std::string(c.rowKind) == "PageRow" ? 2 : 1;
    EXPECT_EQ(app_->findAll(ui::byId(c.rowKind), sheet->view()).size(), expectedRows) << c.rowKind;
    // The sheet has to be gone before the next request, or the next case would look at this one.
    controller_->dismiss(false);
    app_->advance(0.5);
  }
}

TEST_F(ConversationViewControllerTest, AReportRequestPresentsTheSheetWhoseReportReachesTheBackend) {
  mount();
  models::Message reply = message("m1", Sender::zorb, "Here is a long answer", "m0");
  // Set so that the report can be traced to its reply; it is looked for in the metadata below.
  reply.responseID = "resp-7";
  const models::Survey survey{.reportingName = "s"};
  struct Case {
    std::optional<models::Message> message;
    std::optional<models::Survey> survey;
    bool categories;
  } cases[] = {{reply, std::nullopt, true}, {std::nullopt, survey, false}};
  for (const auto& c : cases) {
    vm_->chatConversationManager().showReportIssue.send({c.message, c.survey});
    app_->advance(0.5);
    ui::ViewController* sheet = controller_->presentedViewController();
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> detents;
    for (const auto& d : sheet->sheetPresentationController().detents) detents.push_back(d.identifier);
    EXPECT_EQ(detents, (std::vector<std::string>{"medium", "large"}));
    EXPECT_TRUE(sheet->sheetPresentationController().prefersGrabberVisible);
    // The categories are offered for a reply but not for a survey, so the survey case ends after
    // this check.
    EXPECT_EQ(app_->find(ui::byText("Too wordy"), sheet->view()) != nullptr, c.categories);
    if (!c.categories) {
      controller_->dismiss(false);
      app_->advance(0.5);
      continue;
    }
    ui::View* category = app_->find(ui::byText("Too wordy"), sheet->view());
    ASSERT_TRUE(category);
    app_->tap(app_->frameInWindow(*category).center());
    ui::View* field = app_->find(ui::byType("TextView"), sheet->view());
    ASSERT_TRUE(field);
    // The tap gives the field the focus, which typing needs.
    ASSERT_TRUE(app_->tap(*field));
    ASSERT_TRUE(app_->type("Too long"));
    app_->advance(0.1);
    ui::View* submit = app_->find(ui::byText("Submit"), sheet->view());
    ASSERT_TRUE(submit);
    app_->tap(app_->frameInWindow(*submit).center());
    // The report travels to the test server over the loop, so the test waits for its arrival and
    // not for a fixed time.
    runUntil([&] { return !server_.receivedIssueReports().empty(); });
    const auto reports = server_.receivedIssueReports();
    ASSERT_EQ(reports.size(), 1u);
    // The chosen category comes first, and the typed text follows on the next line.
    EXPECT_NE(reports[0].report.find("FeedbackType: tooWordy\nToo long"), std::string::npos) << reports[0].report;
    EXPECT_NE(reports[0].metadata.find("\"responseId\":\"resp-7\""), std::string::npos) << reports[0].metadata;
    // The sheet shows "sent" and closes a second later.
    serve(std::chrono::milliseconds(1500));
    app_->advance(1);
    EXPECT_EQ(controller_->presentedViewController(), nullptr);
  }
}

TEST_F(ConversationViewControllerTest, TheTopBarFollowUpsAndTheReadAloudBarComeThroughTheirSubjects) {
  auto& c = mount();
  show(conversationOf(repeated(30, "100")));
  vm_->navigationBarViewModel().navigationBarTotalContentWithSafeAreaSize.send(ui::Size{390, 100});
  EXPECT_DOUBLE_EQ(c.insets().contentPadding.top, 124);
  toolbar_->toolbarVoiceChatInputSize.send(ui::Size{390, 60});
  vm_->chatConversationManager().followUpSuggestionsHeight.send(40);
  // The same sum as when the heights are set by direct calls: 60 + 40 + 20 = 120.
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 60 + 40 + 20) << "the follow-up strip in the toolbar";

  // The read-aloud bar counts, with the keyboard up, only while it is open.
  toolbar_->textToSpeechBarHeight.send(50);
  appui::KeyboardObserver::Info info;
  info.event = appui::KeyboardObserver::Event::willShow;
  info.endFrame = {0, 500, 390, 334};
  keyboard_->infoChangedByObservedKeyboard.send(info);
  // 334 - 34 = 300 for the keyboard, and the toolbar's 60 in full because it is under the limit of
  // 80. The bar's 50 is known but left out while the bar is closed.
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 300 + 60);
  toolbar_->isReadAloudBarOpen.send(true);
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 50 + 300 + 60);
  toolbar_->isReadAloudBarOpen.send(false);
  EXPECT_DOUBLE_EQ(c.scrollView()->contentInset().bottom, 300 + 60);
}

TEST_F(ConversationViewControllerTest, InlineFollowUpsRemeasureOnlyTheLastReply) {
  // Set before mount, so the gate already holds when the controller is created.
  chatHost_.gates["ios_inline_follow_ups_enabled"] = true;
  mount();
  auto conversation = conversationOf({"q", "100", "q", "100"});
  show(conversation);
  // Both counts are taken after the first layout, so any later increase comes from the announced
  // edits.
  const int last = cellOf("m3")->configured;
  const int older = cellOf("m1")->configured;
  models::Message olderWithFollowUps = conversation.messages[1];
  // A single empty suggestion is enough, since the test watches for measuring and not for what is
  // shown.
  olderWithFollowUps.followUpSuggestions.emplace_back();
  store_->list().announceMessageEdit(olderWithFollowUps);
  // The wait matters most for the older reply: without it the unchanged count would prove nothing,
  // as the edit might not have arrived yet.
  serve(std::chrono::milliseconds(1200));
  EXPECT_EQ(cellOf("m1")->configured, older) << "follow-ups of an older reply are not shown inline";
  models::Message lastWithFollowUps = conversation.messages[3];
  lastWithFollowUps.followUpSuggestions.emplace_back();
  store_->list().announceMessageEdit(lastWithFollowUps);
  serve(std::chrono::milliseconds(1200));
  EXPECT_GT(cellOf("m3")->configured, last) << "the last reply is measured again with its follow-ups";
}

TEST_F(ConversationViewControllerTest, AReplyWhoseRenderWasEvictedIsRenderedAgainBeforeItsCellComesBack) {
  auto& c = mount();
  show(conversationOf(repeated(21, "100")));  // one page: every row laid out
  ASSERT_EQ(c.loadedItemsCount(), 21u);
  ASSERT_TRUE(cellOf("m19"));
  c.scrollView()->setContentOffset({0, 0});
  app_->layout();
  // The row has to lose its cell first; a cell that stayed attached would not need its render
  // again.
  ASSERT_FALSE(cellOf("m19")) << "far from the top rows, m19 has no cell";
  // A later text of the same message that extends it replaces its render.
  bool replaced = false;
  // Loaded straight into the cache under m19's id, behind the transcript's back: the conversation
  // on screen still has the text "100".
  vm_->newContentLoader()->load("100 and more", false, markdown::RendererConfiguration::shared(), false, "m19",
                              [&] { replaced = true; });
  runUntil([&] { return replaced; });
  ASSERT_FALSE(vm_->newContentLoader()->cached("m19", "100"));
  // Earlier configuring is not of interest, only what happens once m19 comes back into view.
  configuredWithoutRender_ = 0;
  c.scrollView()->setContentOffset({0, c.scrollView()->contentSize().height - c.scrollView()->bounds().height()});
  // The cell may come late, because the render has to be made again first.
  runUntil([&] { return cellOf("m19") != nullptr; });
  EXPECT_EQ(configuredWithoutRender_, 0) << "never configured without its render";
  EXPECT_TRUE(vm_->newContentLoader()->cached("m19", "100"));
}

TEST_F(ConversationViewControllerTest, AMemoriesRequestPresentsTheSheetForAServerConversationOnly) {
  mount();
  models::Message reply = message("m1", Sender::zorb, "Drawing on earlier chats", "m0");
  reply.responseID = "resp-3";
  // The reply carries a memory reference in both cases, so the difference in outcome comes from
  // the conversation and not from the message.
  reply.memoryReferences = {{.conversationID = "old-1", .summary = "About foxes"}};
  // Without a server id there is nothing to present, even for a reply with references.
  show(conversationOf({"q", "a"}, "c1", std::nullopt));
  vm_->chatConversationManager().showMemories.send(reply);
  app_->advance(0.5);
  EXPECT_EQ(controller_->presentedViewController(), nullptr) << "a conversation the server does not know";
  // The same rows under another local id, this time with a server id; the identical request now
  // opens the sheet.
  show(conversationOf({"q", "a"}, "c2", std::string("server-2")));
  vm_->chatConversationManager().showMemories.send(reply);
  app_->advance(0.5);
  ui::ViewController* sheet = controller_->presentedViewController();
  ASSERT_NE(sheet, nullptr);
  std::vector<std::string> detents;
  for (const auto& d : sheet->sheetPresentationController().detents) detents.push_back(d.identifier);
  EXPECT_EQ(detents, (std::vector<std::string>{"medium", "large"}));
  EXPECT_TRUE(sheet->sheetPresentationController().prefersGrabberVisible);
  EXPECT_TRUE(app_->find(ui::byText("Referenced Conversations"), sheet->view()));
}

TEST_F(ConversationViewControllerTest, ACellsDelegateIsTheScreenAndHoldsItOnlyWhileTheCellUsesIt) {
  auto& c = mount();
  show(conversationOf({"hello", "40"}));
  FixedCell* cell = cellOf("m1");
  ASSERT_NE(cell, nullptr);
  // A strong reference, as a cell would hold one during a call to its delegate.
  std::shared_ptr<MessageCellDelegate> delegate = cell->delegate();
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(&delegate->asViewController(), &c);
  EXPECT_EQ(delegate->getChatViewModel(), vm_);
  std::weak_ptr<ConversationViewController> screen = controller_;
  // The window holds the controller as its root, so both it and the fixture's own pointer have to
  // go before the delegate is the last owner.
  app_.reset();
  controller_.reset();
  EXPECT_FALSE(screen.expired()) << "a cell using its delegate keeps the screen";
  delegate.reset();
  // Had a cell or a callback kept a strong reference, the screen would still be alive here.
  EXPECT_TRUE(screen.expired()) << "the cells do not keep the screen alive";
}

TEST_F(ConversationViewControllerTest, ATapGivesUpTheKeyboardOfTheComposerOrOfWhateverHoldsItInVoiceMode) {
  mount();
  int resigned = 0;
  // Counts requests to give up focus, which arrive as false. The subscription is kept in a
  // variable so that it lasts for the whole test.
  auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool focus) {
    resigned += focus ? 0 : 1;
  });
  // Outside voice mode the request goes to the composer's model and not to the window.
  controller_->dismissKeyboard();
  EXPECT_EQ(resigned, 1) << "the main composer's field";
  auto field = std::make_shared<ui::TextField>();
  controller_->view()->addSubview(field);
  ASSERT_TRUE(app_->window().makeFirstResponder(field.get()));
  main_->isVoicePresented.send(true);
  // In voice mode whichever view has the focus loses it, here a plain field added for the purpose,
  // and the composer's count stays at 1.
  controller_->dismissKeyboard();
  EXPECT_EQ(app_->window().firstResponder(), nullptr);
  EXPECT_EQ(resigned, 1) << "voice mode leaves the composer alone";
}

TEST_F(ConversationViewControllerTest, ASettingsChangeChecksAgainWhetherTheTranscriptShows) {
  foundation::testing::TempFolder dir;
  auto opened = foundation::UserDefaults::open(dir / "settings.json");
  ASSERT_TRUE(opened.ok());
  std::shared_ptr<foundation::UserDefaults> settings = std::move(*opened);
  // Assigned before mount, which copies it. The lambda holds the settings by shared pointer, and
  // the name of the changed key is dropped because any change counts.
  observeSettings_ = [settings](std::function<void()> changed) {
    return settings->observeAnyKey([changed](std::string_view) { changed(); });
  };
  mount();
  // The transcript counts as shown while its scroll view is a direct child of the controller's
  // view.
  const auto shows = [&] { return controller_->scrollView()->superview() == controller_->view(); };
  ASSERT_TRUE(shows());
  // A companion without text chats hides the transcript, once something
  // makes the screen look again: here a change of any setting.
  vm_->conversationsManager()->list().selectCompanion("mirel");
  // Choosing the companion alone changes nothing yet, so what follows can be put down to the
  // settings change.
  ASSERT_TRUE(shows()) << "nothing has asked yet";
  settings->set("anySetting", 1);
  // The change is acted on through the loop and not necessarily inside set, so the test waits for
  // the scroll view to leave.
  runUntil([&] { return !shows(); });
  EXPECT_FALSE(shows());
}

}  // namespace
}  // namespace zorb::conversation
