// The toolbar's content among its neighbours, against the development
// backend: the bars slide with the pager, the companion grid disables the
// toolbar, the jump-to-bottom button takes touches only away from the
// bottom, the follow-up row reports itself to the chat screen, the frame
// and sizes are published, and the composer follows edits, invalid
// attachments and a model without reasoning.
#include "app/input/toolbar/toolbar_view.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using chat::SidebarLayout;

// Puts the toolbar between the chat fixture and a set of neighbours made of plain subjects. Tests
// send into those subjects and read the outcome from the content model, the toolbar view model or
// the rendered app.
class ToolbarViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    // Must come first, since the loop, the chat and the composer used below belong to the base
    // fixture.
    ChatViewModelFixture::SetUp();
    ToolbarNeighbours n;
    n.isCharactersGridPresented = gridPresented;
    n.isCharacterPresented = characterPresented;
    n.isSidebarShown = page;
    n.rightbarShownPercent = pager;
    n.isAtBottom = atBottom;
    n.keyboardPresented = keyboard;
    n.isFullscreenModeEnabled = fullscreen;
    n.invalidateMessageAttachment = invalidAttachments;
    n.selectedModelHasReasoning = hasReasoning;
    // Read through a call rather than a subject, so changing the flag announces nothing by itself.
    n.isLoadingAvatar = [this] { return loadingAvatar; };
    // These three subjects run the other way: they are passed by address, the toolbar side writes
    // them and the tests read them. They have to outlive the content model.
    n.isShowingFollowUpSuggestions = &showingFollowUps;
    n.followUpSuggestionsHeight = &followUpsHeight;
    n.appToolbarContentSize = &appToolbarSize;
    content = ToolbarContentModel::create(
        {.loop = loop_, .chat = vm_, .composer = composer_, .toolbar = toolbar, .neighbours = std::move(n)});
    // Called by hand, so a test can send to the neighbours and see the composer react without
    // showing any view.
    content->appeared();
  }
  void TearDown() override {
    // The order matters. The views go before the content model they use, and the content model
    // goes before the subjects it points at; left to the destructor, those subjects would die
    // first because they are declared after it.
    app.reset();
    content.reset();
    ChatViewModelFixture::TearDown();
  }
  void show() {
    app = std::make_unique<ui::TestApp>();
    // The spacer pushes the toolbar to the bottom of the screen, where the frame checks expect it.
    app->setRoot(VStack({Spacer(), ToolbarView({.toolbar = toolbar,
                                                .chat = vm_,
                                                .composer = composer_,
                                                .content = content,
                                                .makeInputBar =
                                                    [](bool, bool) {
                                                      // The bar shows whether it may take presses.
                                                      return Component([](ui::BuildContext& ctx) {
                                                        // Read inside a component's build context, because
                                                        // the permission comes down from the surrounding
                                                        // toolbar and is not passed to the bar as an
                                                        // argument.
                                                        const bool presses = toolbarAllowsButtonPresses(ctx);
                                                        return bar("chatBar").overlay(
                                                            EmptyNode().accessibilityIdentifier(presses ? "presses:on" : "presses:off"));
                                                      });
                                                    },
                                                .makeImageControls = [] { return bar("imageBar"); },
                                                .makeCompanionBar = [](bool, bool) { return bar("companionBar"); },
                                                .makeJumpDownButton =
                                                    [](std::function<ui::Node(ui::Node)> touchRegion) {
                                                      return touchRegion(
                                                          Circle().frame(40, 40).accessibilityIdentifier("jumpDown"));
                                                    }})}));
    settle();
  }
  // With no width given a bar fills its page, so its left edge shows directly how far the pager
  // has moved it.
  static ui::Node bar(const char* id) { return ColorNode(ui::Color::gray(0.5)).frame(std::nullopt, 56).accessibilityIdentifier(id); }
  // The chat side is served first so that its updates have arrived; the app then runs 0.6 s to let
  // slides and fades finish before anything is measured.
  void settle() {
    serve(std::chrono::milliseconds(150));
    app->advance(0.6);
  }
  double minX(const char* id) {
    const ui::View* v = app->find(ui::byId(id));
    EXPECT_NE(v, nullptr) << id;
    // A missing bar has already failed the test above; -1 just avoids dereferencing null.
    return v ? app->frameInWindow(*v).minX() : -1;
  }

  std::shared_ptr<ToolbarViewModel> toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<ToolbarContentModel> content;
  std::unique_ptr<ui::TestApp> app;
  runtime::CurrentValueSubject<bool> gridPresented{false}, characterPresented{false}, atBottom{true}, keyboard{false},
      fullscreen{false}, hasReasoning{true}, showingFollowUps{false};
  runtime::CurrentValueSubject<SidebarLayout> page{SidebarLayout::none};
  runtime::CurrentValueSubject<double> pager{0}, followUpsHeight{0};
  runtime::CurrentValueSubject<std::optional<ui::Size>> appToolbarSize{std::nullopt};
  runtime::PassthroughSubject<models::MessageAttachment> invalidAttachments;
  bool loadingAvatar = false;
};

TEST_F(ToolbarViewTest, TheBarsSlideWithThePagerAndTheCompanionGridDisablesTheToolbar) {
  show();
  static const struct {
    double pager;
    // The three bars sit 390 apart and move left by 390 for each whole step of the pager. At 0.5
    // that gives 0 - 195 = -195, 390 - 195 = 195 and 780 - 195 = 585.
    double chat, image, companion;
  } positions[] = {{0, 0, 390, 780}, {0.5, -195, 195, 585}, {1, -390, 0, 390}, {2, -780, -390, 0}};
  for (const auto& p : positions) {
    pager.send(p.pager);
    settle();
    EXPECT_NEAR(minX("chatBar"), p.chat, 0.5) << p.pager;
    EXPECT_NEAR(minX("imageBar"), p.image, 0.5) << p.pager;
    EXPECT_NEAR(minX("companionBar"), p.companion, 0.5) << p.pager;
  }

  // The grid disables the toolbar on the companions page but not on the lumora page. The companion
  // bar needs the companions page with neither the grid nor a loading avatar; loading hides the
  // bar without disabling the toolbar.
  static const struct {
    SidebarLayout page;
    bool grid, loading;
    bool disabled, companionVisible;
  } cases[] = {{SidebarLayout::companions, true, false, true, false},
               {SidebarLayout::companions, false, false, false, true},
               {SidebarLayout::companions, false, true, false, false},
               {SidebarLayout::lumora, true, false, false, false},
               {SidebarLayout::none, false, false, false, false}};
  for (const auto& c : cases) {
    // Set before the sends, which are what make the content model look at the flag again.
    loadingAvatar = c.loading;
    page.send(c.page);
    gridPresented.send(c.grid);
    // Checked without settling: the state has to be right as soon as the sends return.
    EXPECT_EQ(toolbar->isDisabled(), c.disabled);
    EXPECT_EQ(content->companionBarVisible(), c.companionVisible);
  }
}

TEST_F(ToolbarViewTest, TheJumpButtonTakesTouchesOnlyAwayFromTheBottomAndOnTheChatPage) {
  show();
  ASSERT_NE(app->find(ui::byId("jumpDown")), nullptr);
  // At the bottom the button is still in the tree, yet it has no touch area, so the two are
  // checked separately.
  EXPECT_FALSE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
  atBottom.send(false);
  settle();
  EXPECT_FALSE(content->isAtBottom());
  ASSERT_TRUE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
  const ui::Rect region = toolbar->toolbarAllowHitTest.at("JumpDownWrapper");
  // It stands above the bars, on the trailing side.
  EXPECT_LE(region.maxY(), app->frameInWindow(*app->find(ui::byId("chatBar"))).minY() + 0.5);
  // 195 is the middle of the 390 point wide screen.
  EXPECT_GT(region.midX(), 195);
  // Another page or a presented companion removes it.
  pager.send(0.06);
  settle();
  EXPECT_EQ(app->find(ui::byId("jumpDown")), nullptr);
  EXPECT_FALSE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
  // Back at 0.05, which still counts as the chat page, so the button's absence below is due to the
  // presented companion alone and not to the pager.
  pager.send(0.05);
  characterPresented.send(true);
  settle();
  EXPECT_EQ(app->find(ui::byId("jumpDown")), nullptr);
}

TEST_F(ToolbarViewTest, TheFollowUpRowReportsItselfAndTheToolbarPublishesItsFrameAndSize) {
  send("Plan a weekend in Lisbon and suggest more");
  // The suggestions come with the reply, so the test waits for them before building the view; the
  // row is then there from the first layout.
  runUntil([&] { return !content->followUpSuggestions().empty(); });
  show();
  EXPECT_TRUE(showingFollowUps.value());
  EXPECT_GT(followUpsHeight.value(), 20);
  ASSERT_TRUE(toolbar->toolbarContentFrame.value());
  ASSERT_TRUE(appToolbarSize.value());
  // The size goes out twice, to the neighbour's subject and to the toolbar's own, and the two must
  // agree.
  EXPECT_EQ(appToolbarSize.value(), toolbar->toolbarContentSize.value());
  EXPECT_NEAR(toolbar->toolbarContentFrame.value()->maxY(), 844 - 34, 0.5);

  // The keyboard takes the row away, and the chat screen hears of it.
  keyboard.send(true);
  settle();
  EXPECT_FALSE(showingFollowUps.value());
  // The height returns to exactly zero instead of keeping the last measured value.
  EXPECT_EQ(followUpsHeight.value(), 0);

  // Full-screen mode fades the whole toolbar out.
  fullscreen.send(true);
  settle();
  // The bar is found and dereferenced, so full-screen mode must hide it without taking it out of
  // the tree.
  EXPECT_FALSE(app->isVisible(*app->find(ui::byId("chatBar"))));
}

TEST_F(ToolbarViewTest, TheComposerFollowsEditsInvalidAttachmentsAndAModelWithoutReasoning) {
  // Prepares a capability and two attachments, so that each later event has something to remove
  // and something it must leave alone.
  composer_->changeComposition([](models::Composition& c) {
    c.properties.capability = models::Composition::Properties::Capability::think;
    models::MessageAttachment a, b;
    a.localID = "a";
    b.localID = "b";
    c.attachments = {a, b};
  });
  models::MessageAttachment unknown;
  unknown.localID = "elsewhere";
  invalidAttachments.send(unknown);
  // Attachments are matched by local ID; one the composer does not hold changes nothing.
  EXPECT_EQ(composer_->composition().attachments.size(), 2u);
  invalidAttachments.send(composer_->composition().attachments[0]);
  ASSERT_EQ(composer_->composition().attachments.size(), 1u);
  EXPECT_EQ(composer_->composition().attachments[0].localID, "b");

  // A model with reasoning keeps the capability; one without drops it.
  hasReasoning.send(true);
  EXPECT_TRUE(composer_->composition().properties.capability);
  hasReasoning.send(false);
  EXPECT_FALSE(composer_->composition().properties.capability);

  EXPECT_FALSE(composer_->composition().properties.isEditing);
  // The edit begins in the chat view model, and the test never touches the composer itself, so the
  // editing flag shows that the news was passed on.
  vm_->beginEditingMessage([] {
    models::Message m;
    m.localID = "user-1";
    m.sender = models::Sender::user;
    m.message = "Edit me";
    return m;
  }());
  EXPECT_TRUE(composer_->composition().properties.isEditing);
}

TEST_F(ToolbarViewTest, ASwipeThatDismissesTheKeyboardPausesTheBarsPressesUntilTheKeyboardHides) {
  runtime::PassthroughSubject<std::monostate> keyboardHid;
  ToolbarNeighbours n;
  n.keyboardDidHide = keyboardHid;
  // Replaces the content model from SetUp with one whose only given neighbour is the keyboard
  // signal. This has to happen before show(), which hands the current content model to the view.
  content = ToolbarContentModel::create(
      {.loop = loop_, .chat = vm_, .composer = composer_, .toolbar = toolbar, .neighbours = std::move(n)});
  content->appeared();
  show();
  EXPECT_NE(app->find(ui::byId("presses:on")), nullptr);
  // Straight down by 40, well past the 10 that a dismissing swipe needs; the true result says that
  // the drag was taken as one.
  ASSERT_TRUE(content->dragged(0, 40, false));
  app->advance(0.05);
  EXPECT_NE(app->find(ui::byId("presses:off")), nullptr);
  // The signal, not the passing of time, is what gives the bar its presses back.
  keyboardHid.send({});
  app->advance(0.05);
  EXPECT_NE(app->find(ui::byId("presses:on")), nullptr);
}

}  // namespace
}  // namespace zorb::input
