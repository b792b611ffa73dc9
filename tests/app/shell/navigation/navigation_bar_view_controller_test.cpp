/*
 * Checks the navigation bar's controller against a real main view model: what its buttons and
 * segments ask for, and how it reacts to what the pager reports. Requests leave through the
 * sidebars manager's two trigger subjects, which the fixture records, and nothing here carries
 * them out. The tests therefore play the pager's part by sending shown pages and percentages
 * themselves. The later tests put the bar into a simulated app, because frames, touches and the
 * slide along the segments need a laid-out view.
 */
#include "app/shell/navigation/navigation_bar_view_controller.h"

#include <gtest/gtest.h>

#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_screen_fixture.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::navigation {
namespace {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;

class NavigationBarTest : public shell::testing::MainScreenFixture {
 protected:
  // The bar and the tests share one main view model and one bar model, so values sent on either
  // model reach the controller directly. The recorders are attached after the bar is created and
  // so hold only what is asked for from then on.
  void SetUp() override {
    model = makeModel();
    NavigationBarDependencies d;
    d.mainViewModel = model;
    d.navigationBarViewModel = barModel;
    d.credentials = &credentials;
    d.isTemporaryChat = &temporary;
    d.signIn = [this] { ++signIns; };
    bar = NavigationBarViewController::create(std::move(d));
    triggers = model->sidebarsManager()->triggerDetentShown.sink([this](SidebarLayout l) { animated.push_back(l); });
    plainTriggers = model->sidebarsManager()->triggerDetentShownWithoutAnimation.sink(
        [this](SidebarLayout l) { unanimated.push_back(l); });
  }

  // Tests that use the segments call this first: signed out, the title holds no segments.
  void signIn() { credentials.send(session::Credentials::authed({})); }

  std::shared_ptr<MainViewModel> model;
  std::shared_ptr<chat::NavigationBarViewModel> barModel = std::make_shared<chat::NavigationBarViewModel>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials{std::nullopt};
  runtime::CurrentValueSubject<bool> temporary{false};
  std::shared_ptr<NavigationBarViewController> bar;
  int signIns = 0;
  // Requests are kept in two lists, with and without animation. The order within a list is known,
  // but not the order between the lists.
  std::vector<SidebarLayout> animated, unanimated;
  // These keep the two recording subscriptions alive for as long as the fixture lives.
  runtime::Cancellable triggers, plainTriggers;
};

// A pick is only a request. The selection follows the pager's reported progress, so the bar cannot
// show a page the pager has not begun to reach.
TEST_F(NavigationBarTest, SegmentPicksAskThePagerAndOnlyItsProgressMovesTheSelection) {
  signIn();
  bar->tapSegment(2);
  EXPECT_EQ(animated, std::vector{SidebarLayout::lumora});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "image_feed_opened");
  EXPECT_EQ(events[0].properties, (foundation::Json{{"source", "tabbar"}}));
  EXPECT_DOUBLE_EQ(bar->snapshot().position, 1) << "unchanged until the pager moves";
  // Halfway between two segments names no page, so only whole positions turn into requests.
  bar->writeSelection(1.5);
  EXPECT_EQ(animated.size(), 1u) << "a fraction asks for nothing";

  model->sidebarsManager()->rightbarShownPercent.send(0.5);
  // The main page is position 1, and the right side's share is added to it: 1 + 0.5.
  EXPECT_DOUBLE_EQ(bar->snapshot().position, 1.5);
  model->sidebarsManager()->leftbarShownPercent.send(0.3);
  // The left side's share is taken away: 1 - 0.3 = 0.7. The 0.5 still standing on the right is not
  // added in, or this would read 1.2.
  EXPECT_DOUBLE_EQ(bar->snapshot().position, 0.7);
  model->sidebarsManager()->overrideMainDetentID = HorizontalPagerDetentID::lumora;
  model->sidebarsManager()->leftbarShownPercent.send(0);
  // Without the pending page, a left share of 0 would move the position away from 0.7. Holding it
  // keeps the indicator still while the pager is on its way.
  EXPECT_DOUBLE_EQ(bar->snapshot().position, 0.7) << "held while a main page is pending";
}

// From a side page the sidebar takes two requests: back to the main page without animation, and
// the sidebar with it. The page left behind is noted as the override so that it can be returned
// to.
TEST_F(NavigationBarTest, SidebarButtonFromASidePageComesBackToIt) {
  signIn();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  bar->tap(BarButton::sidebar);
  EXPECT_EQ(model->sidebarsManager()->overrideMainDetentID, HorizontalPagerDetentID::companions);
  EXPECT_TRUE(model->horizontalPagerManager()->triggeringSidebarProgrammatically);
  EXPECT_EQ(unanimated, std::vector{SidebarLayout::none});
  EXPECT_EQ(animated, std::vector{SidebarLayout::left});

  animated.clear();
  // Nothing in this test completes the move, so the pending page is cleared by hand before the
  // case of a tap on the main page.
  model->sidebarsManager()->overrideMainDetentID.reset();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  bar->tap(BarButton::sidebar);
  EXPECT_EQ(animated, std::vector{SidebarLayout::left});
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::left);
  bar->tap(BarButton::sidebar);
  EXPECT_EQ(animated.size(), 1u) << "nothing more while the sidebar shows";
}

TEST_F(NavigationBarTest, NewConversationEndsTheTemporaryChatAndFocusesTheComposer) {
  std::vector<bool> focus;
  auto sub = store->channels().inputFieldBecomeFirstResponder().sink([&](bool f) { focus.push_back(f); });
  store->list().replaceConversations({chat::testing::savedConversation("s1", models::Date::now(loop.clock()))});
  // Starts from a selected saved conversation, so that finding no conversation ID after the tap
  // shows a real change.
  store->list().select(store->list().conversations().value()->front().localID);
  temporary.send(true);
  bar->tap(BarButton::newConversation);
  EXPECT_FALSE(store->list().selectedConversation().conversationID);
  EXPECT_FALSE(temporary.value());
  EXPECT_EQ(focus, std::vector<bool>{true});
  bar->tap(BarButton::signIn);
  EXPECT_EQ(signIns, 1);
}

TEST_F(NavigationBarTest, ReachingSidePagesSwitchesTheirBadgesOffForGood) {
  users->set(chat::keys::appOpenCount, 7);
  signIn();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  EXPECT_TRUE(bar->snapshot().lumoraBadge);
  EXPECT_TRUE(bar->snapshot().companionsBadge);
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::lumora);
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  // The second visit is there for the count below: the badge is already off, so the event must not
  // be logged again.
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::lumora);
  EXPECT_FALSE(bar->snapshot().lumoraBadge);
  EXPECT_TRUE(users->get(chat::keys::hasTappedOnLumoraTab));
  int sparkles = 0;
  // The comparison yields 0 or 1, so the sum is the number of matching events.
  for (const auto& e : events) sparkles += e.name == "image_tab_sparkles_hidden";
  EXPECT_EQ(sparkles, 1);
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  EXPECT_FALSE(bar->snapshot().companionsBadge);
  EXPECT_EQ(bar->snapshot().page, SidebarLayout::companions);
}

// The bar's view covers the whole layer but may take touches only inside the frame the bar
// reported. That frame is in window coordinates while hitTest gets points in the view's own, so
// the point has to be converted before the two are compared.
TEST_F(NavigationBarTest, PassesTouchesOutsideTheBarFrameEvenWhenTheLayerIsMoved) {
  ui::TestApp app(ui::TestAppOptions{.screen = {390, 844}, .loop = &loop});
  auto holder = std::make_shared<ui::ViewController>();
  app.setRoot(holder);
  holder->addChild(bar);
  auto layer = bar->viewShared();
  layer->setFrame(holder->view()->bounds());
  holder->view()->addSubview(layer);
  bar->didMoveToParent(holder.get());
  app.layout();
  auto& view = *static_cast<NavigationBarPassthroughView*>(bar->view());
  EXPECT_EQ(view.hitTest({100, 20}), nullptr) << "no frame reported yet: every touch passes";

  barModel->navigationBarContentFrame.send(ui::Rect{0, 0, 390, 100});
  EXPECT_NE(view.hitTest({100, 20}), nullptr);
  // The frame covers y from 0 up to but not including 100.
  EXPECT_EQ(view.hitTest({100, 100}), nullptr) << "the bottom edge is outside";
  EXPECT_EQ(view.hitTest({100, 400}), nullptr);
  // The chat layer slid right by 200 (the sidebar opening): a point at x 250
  // in the layer is x 450 in the window, outside the bar's 390-wide frame.
  layer->setTransform(ui::AffineTransform::translation(200, 0));
  EXPECT_EQ(view.hitTest({250, 20}), nullptr);
  // 50 in the layer is 250 in the window, still within the 390-wide frame.
  EXPECT_NE(view.hitTest({50, 20}), nullptr);
}

TEST_F(NavigationBarTest, ReportsItsFrameAndSizesOnceLaidOut) {
  signIn();
  ui::TestApp app(ui::TestAppOptions{.screen = {390, 844}, .loop = &loop});
  app.setRoot(bar);
  // The badges pulse without end: time moves by a fixed step.
  app.advance(0.1);
  app.advance(0.1);
  const auto frame = barModel->navigationBarContentFrame.value();
  ASSERT_TRUE(frame);
  // 47 is the top inset of the simulated phone, so the reported frame leaves out the status bar's
  // strip.
  EXPECT_EQ(frame->minY(), 47) << "below the status bar";
  EXPECT_GT(frame->height(), 40);
  EXPECT_LT(frame->height(), 80);
  ASSERT_TRUE(barModel->navigationBarTotalContentSize.value());
  EXPECT_EQ(barModel->navigationBarTotalContentSize.value()->height, frame->height());
  ASSERT_TRUE(bar->snapshot().askFrame) << "the segments report their frames";
  ASSERT_TRUE(bar->snapshot().lumoraFrame);
  EXPECT_LT(bar->snapshot().askFrame->maxX(), bar->snapshot().lumoraFrame->midX());
  const auto strip = model->horizontalPagerManager()->voiceSwitcherFrame;
  ASSERT_TRUE(strip) << "pans starting on the segments do not page";
  // The strip given to the pager and the bar's frame are in the same coordinates, so one can be
  // tested against the other.
  EXPECT_TRUE(frame->contains(strip->center()));
  // Authless credentials count as signed out here. The strip has to be cleared with the segments,
  // or the pager would go on holding back pans over an area that no longer has any.
  credentials.send(session::Credentials::authless({}));
  EXPECT_FALSE(model->horizontalPagerManager()->voiceSwitcherFrame) << "signed out: the title holds no segments";
}

// A slide moves only the dragged position and asks for a page when it ends. Taps are ignored from
// its start until 0.1 s after its end, so the touch that ends a slide cannot also count as a tap.
TEST_F(NavigationBarTest, SlidingAlongTheSegmentsSelectsWhereTheFingerLiftsAndBlocksTapsMeanwhile) {
  signIn();
  ui::TestApp app(ui::TestAppOptions{.screen = {390, 844}, .loop = &loop});
  app.setRoot(bar);
  app.advance(0.1);
  app.advance(0.1);
  ASSERT_TRUE(bar->snapshot().askFrame && bar->snapshot().lumoraFrame);
  const ui::Rect ask = *bar->snapshot().askFrame, lumora = *bar->snapshot().lumoraFrame;

  // Mid-slide the indicator follows the finger; nothing is selected yet.
  bar->dragSegments(ask.center());
  bar->dragSegments(lumora.center());
  EXPECT_EQ(bar->snapshot().draggedPosition, 2);
  // Far to the right of the last segment the finger is over none of them, and the indicator keeps
  // its last position, 2.
  bar->dragSegments({lumora.maxX() + 500, lumora.midY()});
  EXPECT_EQ(bar->snapshot().draggedPosition, 2) << "over a gap the indicator stays";
  EXPECT_TRUE(animated.empty());
  bar->tapSegment(3);
  EXPECT_TRUE(animated.empty()) << "no taps during a slide";

  // Lifted outside every segment: nothing selected, taps back 0.1 s later.
  bar->endSegmentsDrag({-50, -50});
  EXPECT_FALSE(bar->snapshot().draggedPosition);
  EXPECT_TRUE(animated.empty());
  app.advance(0.05);
  bar->tapSegment(2);
  EXPECT_TRUE(animated.empty());
  EXPECT_TRUE(events.empty()) << "a blocked Lumora tap logs nothing";
  // 0.05 + 0.06 = 0.11 s after the slide ended, just past the 0.1 s block.
  app.advance(0.06);
  bar->tapSegment(2);
  EXPECT_EQ(animated, std::vector{SidebarLayout::lumora});

  // Lifted on a segment: that one is selected, once.
  animated.clear();
  bar->dragSegments(ask.center());
  bar->endSegmentsDrag(ask.center());
  // Exactly one request, although both the drag and its end were over the segment. The first
  // segment stands for the main page, which is asked for as none.
  EXPECT_EQ(animated, std::vector{SidebarLayout::none});
  EXPECT_FALSE(bar->snapshot().draggedPosition);
}

}  // namespace
}  // namespace zorb::shell::navigation
