/*
 * Checks how the main screen's controller stacks an invisible pager, the chat and the sidebar, and
 * how it turns the pager's position into slides, page state and events. make() builds the model
 * and the controller on a screen 400 points wide that runs on the fixture's virtual loop, so a
 * test decides how much time passes. Tests act through the sidebars manager's subjects, through
 * direct calls such as applyPagerProgress(), or through scripted touches. They read the outcome
 * from the containers' transforms, the managers' current values and the fixture's counters and
 * records. Anything make() copies, such as makeSidebar, has to be replaced before it is called.
 */
#include "app/shell/main/main_view_controller.h"

#include <gtest/gtest.h>

#include "app/shell/main/main_screen_fixture.h"
#include "app/shell/main/main_sidebar.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell {
namespace {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;
using Between = appui::HorizontalPagerIntermediateDetentID::IntermediateDetentID;

// A named plain controller standing for a layer made above this folder.
class Layer final : public ui::ViewController {
 public:
  explicit Layer(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// model and app are null until make() has run, so each test calls it before touching either.
class MainViewControllerTest : public testing::MainScreenFixture {
 protected:
  std::shared_ptr<MainViewController> make(bool signedIn) {
    signedIn_ = signedIn;
    model = makeModel();
    MainViewControllerDependencies d;
    d.mainViewModel = model;
    d.viewModel = &window;
    // The member is read at each call, so a test can change the session's kind later without
    // building a new controller.
    d.isSignedIn = [this] { return signedIn_; };
    d.makeContent = [](const auto&) { return std::make_shared<Layer>("Chat"); };
    d.makeNavigationBar = [](const auto&) { return std::make_shared<Layer>("Bar"); };
    d.makeSidebar = makeSidebar;
    d.reloadData = runtime::Publisher<bool>(reloadRequests);
    d.refreshAuthStatus = [this] { ++authRefreshes; };
    d.useAnonymousFlagUser = [this] { ++anonymousFlagUsers; };
    // Every gate is closed, so the screen is checked without any gated behaviour.
    d.checkGate = [](const std::string&) { return false; };
    auto controller = std::make_shared<MainViewController>(std::move(d));
    // The screen is given the model's loop, unlike an app with a clock of its own, so animations
    // and the model's timers share one time.
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = {400, 844}, .loop = &loop});
    app->setRoot(controller);
    // Page widths depend on the screen's width, so the layout is done before the test sees the
    // controller.
    app->layout();
    return controller;
  }

  // This view model carries the scene's state to the controller; sending false on its
  // sceneIsActive puts the app in the background.
  ViewModel window{std::nullopt, nullptr};
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<MainViewModel>&)> makeSidebar =
      [](const auto&) { return std::make_shared<Layer>("Sidebar"); };
  std::shared_ptr<MainViewModel> model;
  std::unique_ptr<ui::TestApp> app;
  bool signedIn_ = true;
  runtime::PassthroughSubject<bool> reloadRequests;
  int authRefreshes = 0;
  int anonymousFlagUsers = 0;
};

TEST_F(MainViewControllerTest, LayersTheScreenFromPagerToContentToSidebar) {
  auto controller = make(true);
  const auto& layers = controller->view()->subviews();
  ASSERT_GE(layers.size(), 3u);
  EXPECT_EQ(layers[0].get(), controller->horizontalPager()->view()) << "the invisible pager lies at the bottom";
  // The pager is neither drawn nor touchable itself; its scroll position is what the visible
  // containers follow.
  EXPECT_EQ(controller->horizontalPager()->view()->alpha(), 0);
  EXPECT_FALSE(controller->horizontalPager()->view()->isUserInteractionEnabled());
  const auto& inContainer = controller->contentContainer().superview()->subviews();
  ASSERT_EQ(inContainer.size(), 2u);
  EXPECT_EQ(inContainer[0].get(), &controller->contentContainer());
  EXPECT_EQ(inContainer[1].get(), &controller->sidebarContainer()) << "the sidebar lies above the chat";
  EXPECT_EQ(controller->contentContainer().subviews().size(), 2u) << "the chat and the bar over it";
  // On this screen that is 0.7 x 400 = 280, the figure the offsets and slides below are built on.
  EXPECT_EQ(model->sidebarsManager()->sidebarWidth, 280) << "70 % of the width";
  app->advance(0.5);
  // The sidebar's page comes first and is 280 points wide, so the chat's page starts at offset
  // 280.
  EXPECT_DOUBLE_EQ(controller->horizontalPager()->scrollView().contentOffset().x, 280) << "at rest on the chat";
  // The container is moved left by the sidebar's whole width; a fully shown sidebar would have a
  // shift of 0.
  EXPECT_DOUBLE_EQ(controller->sidebarContainer().transform().tx, -280) << "the sidebar is hidden";
  EXPECT_DOUBLE_EQ(controller->contentContainer().transform().tx, 0);
}

TEST_F(MainViewControllerTest, TouchesBesideTheHiddenSidebarReachTheChat) {
  auto controller = make(true);
  app->advance(0.5);
  // The sidebar's own view takes no touches while it is hidden, as the
  // app's passthrough view does; its container, slid a sidebar's width to
  // the left, still spans the chat's leading 120 points.
  controller->sidebarViewController()->view()->setUserInteractionEnabled(false);
  // The first two points lie in the strip from 0 to 400 - 280 = 120, which the slid container
  // still covers; the third lies beyond it.
  for (const ui::Point p : {ui::Point{20, 70}, ui::Point{100, 400}, ui::Point{300, 400}}) {
    ui::View* hit = app->window().hitTest(p);
    ASSERT_NE(hit, nullptr) << p.x;
    EXPECT_TRUE(hit->isDescendant(&controller->contentContainer())) << p.x << " reached " << hit->className();
  }
}

TEST_F(MainViewControllerTest, TheHiddenSidebarsContainerLeavesTheChatItsTouches) {
  // The real sidebar is used here and its interaction is not switched off by the test, so letting
  // touches through is up to the sidebar itself. It must be set before make(), which copies it.
  makeSidebar = [](const std::shared_ptr<MainViewModel>& m) {
    MainSidebarDependencies s;
    s.customEnvironmentInUse = [] { return false; };
    s.checkAuthStatus = [](int) {};
    s.playLightImpact = [] {};
    return makeMainSidebar(m, std::move(s));
  };
  auto controller = make(true);
  app->advance(0.5);
  // Slid 280 points aside, the container still covers the chat's leading 120.
  ui::View* hit = controller->view()->window()->hitTest({60, 400});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendant(&controller->contentContainer())) << hit->className();
}

TEST_F(MainViewControllerTest, AnonymousSessionHasOnePageAndNoSidebarWidth) {
  auto controller = make(false);
  // The pages are worked out from the session's kind and the width, so the reload is followed by a
  // layout before they are read.
  controller->reloadSession(true);
  app->layout();
  // The resolved pages are optional, so their presence is asserted before the count is taken.
  ASSERT_TRUE(controller->horizontalPager()->resolvedDetents);
  ASSERT_EQ(controller->horizontalPager()->resolvedDetents->resolvedDetents.size(), 1u);
  EXPECT_EQ(model->sidebarsManager()->sidebarWidth, 0);
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::none);
}

TEST_F(MainViewControllerTest, TriggersMoveThePagerOnlyForAnotherPage) {
  auto controller = make(true);
  std::vector<HorizontalPagerDetentID> selected;
  // The subject hands its current page to a new subscriber; dropping that first value leaves only
  // real moves in the list.
  auto sub = controller->horizontalPager()->selectedDetentID.dropFirst().sink(
      [&](HorizontalPagerDetentID id) { selected.push_back(id); });
  // The layout none stands for the chat, on which the pager already rests, so nothing is sent.
  model->sidebarsManager()->triggerDetentShown.send(SidebarLayout::none);
  EXPECT_TRUE(selected.empty()) << "the shown page is not moved to again";
  model->sidebarsManager()->triggerDetentShown.send(SidebarLayout::lumora);
  EXPECT_EQ(selected, std::vector{HorizontalPagerDetentID::lumora});
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::lumora);
  // The flag marks the move as the app's own, which applyPagerProgress() takes into account when
  // it decides about the keyboard.
  EXPECT_TRUE(model->horizontalPagerManager()->triggeringSidebarProgrammatically);
  model->sidebarsManager()->triggerDetentShownWithoutAnimation.send(SidebarLayout::left);
  EXPECT_EQ(selected.back(), HorizontalPagerDetentID::leftSidebar);
}

TEST_F(MainViewControllerTest, PagerProgressSlidesContainersAndOnlyUserSwipesDismissTheKeyboard) {
  auto controller = make(true);
  std::vector<bool> focus;
  auto sub = store->channels().inputFieldBecomeFirstResponder().sink([&](bool f) { focus.push_back(f); });
  // The same progress is applied twice with only this flag changed, so the difference in the
  // keyboard's focus comes from the flag alone.
  model->horizontalPagerManager()->triggeringSidebarProgrammatically = true;
  controller->applyPagerProgress({Between{HorizontalPagerDetentID::leftSidebar, HorizontalPagerDetentID::mainChat, 0.5, 280}});
  EXPECT_TRUE(focus.empty()) << "a programmatic move keeps the keyboard";
  model->horizontalPagerManager()->triggeringSidebarProgrammatically = false;
  controller->applyPagerProgress({Between{HorizontalPagerDetentID::leftSidebar, HorizontalPagerDetentID::mainChat, 0.5, 280}});
  EXPECT_EQ(focus, std::vector<bool>{false});
  // Half of the sidebar's 280 points is still hidden, hence -140. The chat has moved by 105, three
  // quarters of the 140 the sidebar has come in, and has lost an eighth of its opacity.
  EXPECT_DOUBLE_EQ(controller->sidebarContainer().transform().tx, -140);
  EXPECT_DOUBLE_EQ(controller->contentContainer().transform().tx, 105);
  EXPECT_DOUBLE_EQ(controller->contentContainer().alpha(), 0.875);
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->leftbarShownPercent.value(), 0.5);

  controller->applyPagerProgress({Between{HorizontalPagerDetentID::lumora, HorizontalPagerDetentID::companions, 0.5, 400}});
  // The value counts main pages from the chat: 0 is the chat, 1 lumora and 2 companions, so
  // halfway between the last two is 1.5.
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->rightbarShownPercent.value(), 1.5);
  // The user's swipe between two main pages asks for no further dismissal; the one entry is from
  // the swipe at the sidebar.
  EXPECT_EQ(focus.size(), 1u);
  // A pending main page (the sidebar opened from it, even while the pager
  // still glided towards it) shows at rest beside the sidebar, wherever the
  // pager passes.
  model->sidebarsManager()->overrideMainDetentID = HorizontalPagerDetentID::companions;
  // Without the pending page, this position between the chat and lumora would give a value between
  // 0 and 1. The pending companions page fixes it at 2.
  controller->applyPagerProgress({Between{HorizontalPagerDetentID::mainChat, HorizontalPagerDetentID::lumora, 0.25, 400}});
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->rightbarShownPercent.value(), 2) << "the pending companions page at rest";
  model->sidebarsManager()->overrideMainDetentID = HorizontalPagerDetentID::mainChat;
  controller->applyPagerProgress({Between{HorizontalPagerDetentID::mainChat, HorizontalPagerDetentID::lumora, 0.25, 400}});
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->rightbarShownPercent.value(), 0) << "the pending chat at rest";
}

TEST_F(MainViewControllerTest, PendingMainPageIsAppliedOnceThePagerRestsOnAMainPage) {
  auto controller = make(true);
  auto& pager = *controller->horizontalPager();
  model->sidebarsManager()->overrideMainDetentID = HorizontalPagerDetentID::companions;
  // The sidebar is not a main page, so resting on it must not use up the request.
  pager.selectedDetentID.send(HorizontalPagerDetentID::leftSidebar);
  controller->applyPendingMainDetent();
  EXPECT_TRUE(model->sidebarsManager()->overrideMainDetentID) << "kept while the sidebar is shown";
  // Now the pager rests on a main page, though not the requested one: the request is cleared and
  // the pager goes on to companions.
  pager.selectedDetentID.send(HorizontalPagerDetentID::lumora);
  controller->applyPendingMainDetent();
  EXPECT_FALSE(model->sidebarsManager()->overrideMainDetentID);
  EXPECT_EQ(pager.selectedDetentID.value(), HorizontalPagerDetentID::companions);
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::companions);
}

// A drag that ends where it began, on the chat, leaves no glide: the pager
// rests there at once, exactly on the page, and a main page asked for
// meanwhile is applied as after any other move.
TEST_F(MainViewControllerTest, ADragEndingStillOnItsPageAppliesThePendingMainPage) {
  auto controller = make(true);
  auto& pager = *controller->horizontalPager();
  ASSERT_EQ(pager.selectedDetentID.value(), HorizontalPagerDetentID::mainChat);
  const double chat = pager.scrollView().contentOffset().x;
  model->sidebarsManager()->overrideMainDetentID = HorizontalPagerDetentID::lumora;
  ui::Window& w = app->window();
  w.touchDown(1, {300, 420});
  // The finger goes left in steps of 4 points, from 300 to 276, and then comes back to 299.7. It
  // ends 0.3 points short of where it began, so the pager has to be set exactly onto its page.
  for (int i = 1; i <= 6; ++i) {
    app->advance(1.0 / 60);
    w.touchMove(1, {300.0 - 4 * i, 420});
  }
  for (int i = 5; i >= 0; --i) {
    app->advance(1.0 / 60);
    w.touchMove(1, {300.0 - 4 * i - 0.3, 420});
  }
  app->advance(0.2);  // held still: no velocity
  // A move to the same place after the pause gives the pager a fresh sample without movement, so
  // the release carries no speed.
  w.touchMove(1, {299.7, 420});
  w.touchUp(1, {299.7, 420});
  // With no glide there is no end of a glide to react to, so the pending page has to be applied
  // from the end of the drag itself.
  EXPECT_FALSE(pager.scrollView().isDecelerating());
  EXPECT_DOUBLE_EQ(pager.scrollView().contentOffset().x, chat) << "exactly on the chat";
  // The pending page is checked only after the loop has run dry, since applying it may take
  // further turns.
  app->runUntilIdle();
  EXPECT_FALSE(model->sidebarsManager()->overrideMainDetentID);
  EXPECT_EQ(pager.selectedDetentID.value(), HorizontalPagerDetentID::lumora);
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::lumora);
}

TEST_F(MainViewControllerTest, ScreenStateIsReportedAsPagesChange) {
  auto controller = make(true);
  // The four seconds pass on the virtual loop before the first page change, so the elapsed time in
  // the event is exactly 4.0.
  loop.advance(std::chrono::seconds(4));
  model->sidebarsManager()->triggerDetentShown.send(SidebarLayout::lumora);
  window.sceneIsActive.send(false);
  // Opening the screen reports nothing by itself; the two events are the move to lumora and the
  // scene going inactive.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "app_screen_state");
  EXPECT_EQ(events[0].properties["screen"], "main_chat");
  EXPECT_EQ(events[0].properties["nextScreen"], "lumora");
  EXPECT_DOUBLE_EQ(events[0].properties["timeElapsed"].get<double>(), 4.0);
  EXPECT_EQ(events[1].properties["nextScreen"], "backgrounded");
}

TEST_F(MainViewControllerTest, DisabledPagingStopsThePagerScrolling) {
  auto controller = make(true);
  // The switch acts at once, without a layout or a turn of the loop, and works in both directions.
  model->sidebarsManager()->disableHorizontalPaging.send(true);
  EXPECT_FALSE(controller->horizontalPager()->scrollView().isScrollEnabled);
  model->sidebarsManager()->disableHorizontalPaging.send(false);
  EXPECT_TRUE(controller->horizontalPager()->scrollView().isScrollEnabled);
}

TEST_F(MainViewControllerTest, ControlMenusLieOnTopAndStopPagingWhileOpen) {
  auto controller = make(true);
  ASSERT_NE(controller->controlMenuHost(), nullptr);
  EXPECT_EQ(controller->view()->subviews().back().get(), controller->controlMenuHost()->view()) << "the topmost layer";
  std::vector<bool> sent;
  // The subject's starting value is dropped, so the list holds only what the menus cause.
  auto sub = model->sidebarsManager()->disableHorizontalPaging.dropFirst().sink([&](bool v) { sent.push_back(v); });
  // A state left at its defaults already counts as an open menu; only nullopt means closed.
  appui::ControlMenuState open;
  controller->controlMenuHost()->menuStatePublisher.send(open);
  controller->controlMenuHost()->menuStatePublisher.send(open);
  controller->controlMenuHost()->menuStatePublisher.send(std::nullopt);
  EXPECT_EQ(sent, (std::vector<bool>{true, false})) << "two open states send once";
}

TEST_F(MainViewControllerTest, TheAuthenticationIsRefreshedEveryHalfHourWhileActive) {
  auto controller = make(true);
  // The period is 1800 seconds: 1799 stays just under it and the next two seconds cross it, giving
  // one refresh.
  loop.advance(std::chrono::seconds(1799));
  EXPECT_EQ(authRefreshes, 0);
  loop.advance(std::chrono::seconds(2));
  EXPECT_EQ(authRefreshes, 1);
  window.sceneIsActive.send(false);
  // This takes the time to 3601 seconds, past the next due moment at 3600, so a timer still
  // refreshing while inactive would show as a second call.
  loop.advance(std::chrono::seconds(1800));
  EXPECT_EQ(authRefreshes, 1) << "not while inactive";
}

TEST_F(MainViewControllerTest, ReloadsLoadWhatBelongsToTheSession) {
  auto controller = make(false);
  // An anonymous session's reload switches the flag client to the anonymous user and reloads the
  // images.
  reloadRequests.send(false);
  EXPECT_EQ(anonymousFlagUsers, 1);
  EXPECT_EQ(imageCalls, std::vector<std::string>{"reload"});
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::none);

  signedIn_ = true;
  // The screen is first moved off the chat, so that coming back to it can be credited to the
  // reload.
  model->sidebarsManager()->triggerDetentShown.send(SidebarLayout::lumora);
  reloadRequests.send(true);
  EXPECT_EQ(anonymousFlagUsers, 1) << "a signed-in reload keeps the flag user";
  EXPECT_EQ(imageCalls.size(), 2u);
  EXPECT_EQ(model->sidebarsManager()->isSidebarShown.value(), SidebarLayout::none) << "repositioned on the chat";
  // The fetch runs on the loop, so it is given its turns first. The failed state is the evidence
  // that a fetch was started at all.
  loop.runUntilIdle();
  EXPECT_TRUE(store->history().conversationsFetchState().value().is(chat::ConversationsFetchState::Case::errorFetching))
      << "the conversation list was asked for (this store has no session)";
}

TEST_F(MainViewControllerTest, AJumpWithoutAnimationLeavesTheSidebarHiddenAndTheProgressWhole) {
  auto controller = make(true);
  // The opening layout is left to settle first, so the values below come from the jump alone.
  app->advance(0.5);
  model->sidebarsManager()->triggerDetentShownWithoutAnimation.send(SidebarLayout::lumora);
  // The jump crosses from the chat to lumora without passing the sidebar, and half a second later
  // the progress must be the whole number 1, with no trace of a position in between.
  app->advance(0.5);
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->leftbarShownPercent.value(), 0);
  EXPECT_DOUBLE_EQ(model->sidebarsManager()->rightbarShownPercent.value(), 1);
  EXPECT_DOUBLE_EQ(controller->sidebarContainer().transform().tx, -280) << "the sidebar stays hidden";
}

}  // namespace
}  // namespace zorb::shell
