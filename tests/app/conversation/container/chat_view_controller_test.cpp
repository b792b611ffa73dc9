// The chat screen's container against a real store and chat view model: the
// pages slide by the pager's position, the companions content comes and
// goes with the third page and the avatars switch, the transcript's card
// ends above the toolbar and the keyboard (also when the screen was laid
// out before it had a window), the transcript fades for the
// voice camera, the camera popover hides only when it stays off, and the
// floating windows are made once beside the screen's window and themed.
#include "app/conversation/container/chat_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "tests/app/markdown/content/test_markdown_services.h"
#include "platform/foundation/json_coding.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/layout_guide.h"

namespace zorb::conversation {
namespace {

class ChatViewControllerTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The controller was built from the base fixture's loop and chat view model, so it and the app
  // holding it go before the base tears those down.
  void TearDown() override {
    controller_.reset();
    app_.reset();
    ChatViewModelFixture::TearDown();
  }
  // The pages beside the chat: plain controllers named after their page.
  static void addPages(ChatViewController::Dependencies& d) {
    // Returns a factory, not a controller, so each call makes a fresh page. The lambda keeps only
    // the pointer to the name, which stays valid because the callers pass string literals.
    auto page = [](const char* name) {
      return [name] {
        auto controller = std::make_shared<ui::ViewController>();
        controller->view()->setAccessibilityIdentifier(name);
        return controller;
      };
    };
    d.makeFeed = page("feed");
    d.makeCompanions = page("companions");
    d.makeToolbar = page("toolbar");
    d.makeCameraPopover = page("cameraPopover");
  }
  // Builds a new controller and a new app on each call and replaces the previous pair, so a
  // reference returned by an earlier call must not be used after a later one. The options choose
  // screen size, safe area and traits; the final layout gives the frames and transforms their
  // first values.
  ChatViewController& mount(ui::TestAppOptions options = {}) {
    ChatViewController::Dependencies d{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .markdown = markdown::testing::testMarkdownServices()};
    addPages(d);
    // Keeps hold of the content the screen asked for, so a test can see which view it hangs in.
    // The pointer is null until the screen calls this factory.
    d.makeCompanions = [this] {
      companionsContent_ = std::make_shared<ui::ViewController>();
      return companionsContent_;
    };
    d.makeToolbar = [] {
      auto toolbar = std::make_shared<ui::ViewController>();
      toolbar->view()->setAccessibilityIdentifier("toolbar");
      return toolbar;
    };
    // Runs after the defaults, so a test's choice wins, and before create(), which takes the
    // dependencies by move.
    if (customize_) customize_(d);
    controller_ = ChatViewController::create(std::move(d));
    app_ = std::make_unique<ui::TestApp>(options);
    app_->setRoot(controller_);
    app_->layout();
    return *controller_;
  }
  // The pages are moved aside by a transform, so their horizontal place is read from the
  // translation and not from the frame.
  static double tx(ui::ViewController* c) { return c->view()->transform().tx; }

  std::shared_ptr<MainScreenState> main_ = std::make_shared<MainScreenState>();
  std::shared_ptr<ui::ViewController> companionsContent_;
  std::function<void(ChatViewController::Dependencies&)> customize_;
  std::shared_ptr<ChatViewController> controller_;
  std::unique_ptr<ui::TestApp> app_;
};

TEST_F(ChatViewControllerTest, PagesSlideByThePagerPositionAndTheCompanionsContentFollowsTheThirdPage) {
  auto& c = mount();
  // With a width of 390 the feed stands at 390 * (1 - p), the companions at 390 * (2 - p) and the
  // transcript at -390 * p. For p = 2/3 that is 130, 520 and -260. The feed is already opaque
  // there, and the companions are attached only once p is past 1.
  static const struct {
    double p, feedOpacity, feedX, companionsX, transcriptX;
    bool attached;
  } cases[] = {
      {0, 0, 390, 780, 0, false},          {2.0 / 3, 1, 130, 520, -260, false}, {1, 1, 0, 390, -390, false},
      {1.01, 1, -3.9, 386.1, -393.9, true}, {1, 1, 0, 390, -390, false},        {2, 1, -390, 0, -780, true},
  };
  // All rows run in order on one controller. The fifth row goes back to exactly 1 after 1.01 and
  // so checks that the content is taken out again, not just that it was never put in.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.p);
    main_->rightbarShownPercent.send(k.p);
    EXPECT_NEAR(c.lumoraFeedViewController()->view()->alpha(), k.feedOpacity, 1e-9);
    EXPECT_NEAR(tx(c.lumoraFeedViewController()), k.feedX, 1e-9);
    EXPECT_NEAR(tx(c.companionsViewController()), k.companionsX, 1e-9);
    EXPECT_NEAR(tx(c.conversationViewController()), k.transcriptX, 1e-9);
    EXPECT_EQ(c.companionsViewController()->isAttached(), k.attached);
    EXPECT_EQ(companionsContent_->view()->superview() == c.companionsViewController()->view(), k.attached);
  }
  // Switching avatars off releases the content and keeps it out.
  main_->enableAvatars.send(false);
  EXPECT_FALSE(c.companionsViewController()->isAttached());
  // 1.5 would attach the content if avatars were on, so staying detached here is the work of the
  // switch alone.
  main_->rightbarShownPercent.send(1.5);
  EXPECT_FALSE(c.companionsViewController()->isAttached());
}

TEST_F(ChatViewControllerTest, TheTranscriptCardEndsAboveTheToolbarAndTheKeyboard) {
  // cardBottom is the screen height less the bottom inset less a gap. The gap is 10 on a phone
  // with an inset, 12 without one and 26 on a tablet, giving 800, 832 and 1320. A keyboard takes
  // the place of the inset and is not added to it: 844 - 336 - 10 = 498.
  static const struct {
    const char* name;
    ui::Size screen;
    ui::EdgeInsets safeArea;
    bool tablet;
    double keyboard, cardBottom;
  } cases[] = {
      {"phone", {390, 844}, {47, 0, 34, 0}, false, 0, 844 - 34 - 10},
      {"phone without a bottom inset", {390, 844}, {20, 0, 0, 0}, false, 0, 844 - 12},
      {"phone keyboard up", {390, 844}, {47, 0, 34, 0}, false, 336, 844 - 336 - 10},
      {"tablet", {1024, 1366}, {24, 0, 20, 0}, true, 0, 1366 - 20 - 26},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ui::TestAppOptions options{.screen = k.screen, .safeArea = k.safeArea};
    options.traits = k.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    auto& c = mount(options);
    // The keyboard rises after the first layout, so the card has to follow a change and not merely
    // start in the right place.
    if (k.keyboard > 0) app_->window().showKeyboard(k.keyboard, 0);
    app_->advance(0.1);
    const ui::Rect card = app_->frameInWindow(c.conversationMaskViewReference());
    EXPECT_DOUBLE_EQ(card.minY(), 0);
    EXPECT_DOUBLE_EQ(card.width(), k.screen.width);
    EXPECT_DOUBLE_EQ(card.maxY(), k.cardBottom);
    // The reference view is measured in the window, while the mask view's frame is in its own
    // parent's coordinates. The two must agree in size, with the mask starting at 0, 0, or the
    // rounded card would be cut in the wrong place.
    EXPECT_EQ(c.conversationMaskView().frame(), (ui::Rect{0, 0, card.width(), card.height()}));
    EXPECT_DOUBLE_EQ(c.conversationMaskView().layer().cornerRadius, 48);
    // The layer's mask is the wrapper around the mask view. The voice mode test relies on this
    // when it reads the wrapper's background.
    EXPECT_EQ(c.conversationViewController()->view()->layer().mask.get(), &c.conversationMaskViewWrapper());
    // Stacking: the toolbar draws over the transcript.
    const auto& subviews = c.view()->subviews();
    // Gives a view's index among the screen's direct subviews; the one with the higher index is
    // drawn on top.
    auto at = [&](const ui::View* v) {
      return std::find_if(subviews.begin(), subviews.end(), [&](const auto& s) { return s.get() == v; }) -
             subviews.begin();
    };
    EXPECT_LT(at(c.conversationViewController()->view()), at(c.toolbarViewController()->view()));
  }
}

// Hosted under content that hands it no safe area, and laid out once before
// it is in a window, the screen takes the window's unsafe edges when it
// arrives in one: the card and the toolbar's bar end above the home
// indicator in either look, whether or not the look changes on arrival.
TEST_F(ChatViewControllerTest, LaidOutBeforeItHasAWindowTheScreenKeepsClearOfTheHomeIndicator) {
  // Light and dark rows expect the same numbers, since the look must not move anything. On the
  // phone the bar ends at 844 - 34 = 810 and the card 10 higher, at 800; on the tablet they end at
  // 1346 and 1320.
  static const struct {
    const char* name;
    ui::Size screen;
    ui::EdgeInsets safeArea;
    bool tablet, dark;
    double padding;
  } cases[] = {
      {"phone light", {390, 844}, {47, 0, 34, 0}, false, false, 10},
      {"phone dark", {390, 844}, {47, 0, 34, 0}, false, true, 10},
      {"tablet light", {1024, 1366}, {24, 0, 20, 0}, true, false, 26},
      {"tablet dark", {1024, 1366}, {24, 0, 20, 0}, true, true, 26},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ChatViewController::Dependencies d{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .markdown = markdown::testing::testMarkdownServices()};
    addPages(d);
    d.makeToolbar = [] {
      // The bar stands on the keyboard guide, as the toolbar's does.
      auto toolbar = std::make_shared<ui::ViewController>();
      auto bar = std::make_shared<ui::View>();
      bar->setAccessibilityIdentifier("inputBar");
      // Leaves the bar's place to the anchors below alone, with no constraints derived from its
      // frame.
      bar->setTranslatesAutoresizingMaskIntoConstraints(false);
      ui::View* root = toolbar->view();
      root->addSubview(bar);
      ui::LayoutConstraint::activate({bar->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 12),
                                      bar->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -12),
                                      bar->heightAnchor().constraintEqualToConstant(60),
                                      bar->bottomAnchor().constraintEqualTo(root->keyboardLayoutGuide()->topAnchor(), 0)});
      return toolbar;
    };
    controller_ = ChatViewController::create(std::move(d));

    // A host reaching under the bars: its view hands its children nothing.
    auto host = std::make_shared<ui::ViewController>();
    // On the phone -34 cancels the window's bottom inset of 34, so whatever the screen keeps clear
    // of later it cannot have from its parent.
    host->setAdditionalSafeAreaInsets({-k.safeArea.top, -k.safeArea.left, -k.safeArea.bottom, -k.safeArea.right});
    host->view()->setFrame({0, 0, k.screen.width, k.screen.height});
    // The usual order for adding a child controller: first the parent link, then the view, then
    // the notice that the move is complete.
    host->addChild(controller_);
    controller_->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(controller_->viewShared());
    controller_->didMoveToParent(host.get());
    // No window exists yet, so this layout settles everything without any insets. The expectations
    // below fail if those first results are kept once the window arrives.
    host->view()->layoutIfNeeded();

    ui::TestAppOptions options{.screen = k.screen, .safeArea = k.safeArea};
    options.traits = k.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    options.traits.userInterfaceStyle = k.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    app_ = std::make_unique<ui::TestApp>(options);
    app_->setRoot(host);
    app_->advance(0.1);
    app_->advance(0.1);

    const double safeBottom = k.screen.height - k.safeArea.bottom;
    // The screen's own view reports the window's full inset although its host passes on none.
    EXPECT_DOUBLE_EQ(controller_->view()->safeAreaInsets().bottom, k.safeArea.bottom);
    EXPECT_DOUBLE_EQ(app_->frameInWindow(controller_->conversationMaskViewReference()).maxY(), safeBottom - k.padding);
    ui::View* bar = app_->find(ui::byId("inputBar"));
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(app_->frameInWindow(*bar).maxY(), safeBottom) << "the bar ends above the home indicator";
    // Each row needs a controller that has never been in a window, so nothing is carried over to
    // the next.
    controller_.reset();
    app_.reset();
  }
}

TEST_F(ChatViewControllerTest, VoiceModeShowsTheWholeTranscriptAndTheCameraFadesIt) {
  auto& c = mount();
  // Outside voice mode the transcript stays opaque whatever the other flags say. In voice mode
  // highlighting hides it by itself, while the camera hides it only with the gate on: the third
  // and fourth rows differ in the gate alone.
  static const struct {
    bool voice, highlighting, camera, gate;
    double alpha;
  } cases[] = {
      {false, true, true, true, 1}, {true, false, false, true, 1}, {true, false, true, false, 1},
      {true, false, true, true, 0}, {true, true, false, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.voice << k.highlighting << k.camera << k.gate);
    // The gate is a plain map entry and announces no change, so it is set before the sends. The
    // values sent afterwards are what makes the screen work out the alpha again.
    chatHost_.gates["ios_camera_ui_improvements_enabled"] = k.gate;
    main_->objectHighlightingEnabled.send(k.highlighting);
    main_->enableCamera.send(k.camera);
    main_->isVoicePresented.send(k.voice);
    EXPECT_DOUBLE_EQ(c.conversationViewController()->view()->alpha(), k.alpha);
    // A layer mask shows content where the mask is opaque. A white wrapper therefore uncovers the
    // whole transcript, and a clear one leaves just the rounded card inside it.
    EXPECT_EQ(c.conversationMaskViewWrapper().backgroundColor(), k.voice ? ui::Color::white() : ui::Color::clear());
  }
}

TEST_F(ChatViewControllerTest, LoadingRecordsTheEventAndTheBarAndPopoverFollowTheirFlags) {
  auto& c = mount();
  auto loaded = chatHost_.eventsNamed("conversation_controller_loaded");
  ASSERT_EQ(loaded.size(), 1u);
  // Nothing has been sent in this conversation yet, which is why the event calls it new.
  EXPECT_EQ(loaded[0].properties, (foundation::Json{{"is_new", true}}));

  vm_->navigationBarViewModel().showNavigationBar.send(false);
  // A hidden bar is both moved up by 50 and made transparent, and the change is there as soon as
  // the flag is sent, without running the loop.
  EXPECT_DOUBLE_EQ(c.navigationBarViewController()->view()->transform().ty, -50);
  EXPECT_DOUBLE_EQ(c.navigationBarViewController()->view()->alpha(), 0);
  vm_->navigationBarViewModel().showNavigationBar.send(true);
  EXPECT_TRUE(c.navigationBarViewController()->view()->transform().isIdentity());

  ui::View& popover = *c.cameraPopoverViewController()->view();
  EXPECT_TRUE(popover.isHidden());
  main_->isPresentingCameraPopover.send(true);
  EXPECT_FALSE(popover.isHidden());
  // Off and on again within half a second: it stays up.
  main_->isPresentingCameraPopover.send(false);
  serve(std::chrono::milliseconds(200));
  main_->isPresentingCameraPopover.send(true);
  // 200 + 500 = 700 ms have now passed since the flag went off, so a hide still pending from then
  // would have struck at 500 ms. Being shown again must cancel it.
  serve(std::chrono::milliseconds(500));
  EXPECT_FALSE(popover.isHidden());
  main_->isPresentingCameraPopover.send(false);
  // 300 ms is short of the half second, so the popover is still up; the wait below then covers the
  // remainder.
  serve(std::chrono::milliseconds(300));
  EXPECT_FALSE(popover.isHidden());
  runUntil([&] { return popover.isHidden(); });  // half a second after it went off
  EXPECT_TRUE(popover.isHidden());
}

TEST_F(ChatViewControllerTest, AScreenWithoutOneOfItsPagesIsNotMade) {
  using Slot = ChatViewController::MakeController ChatViewController::Dependencies::*;
  // Pointers to members let one loop clear each required factory in turn while the other three
  // stay filled in.
  static const Slot slots[] = {&ChatViewController::Dependencies::makeFeed, &ChatViewController::Dependencies::makeCompanions,
                               &ChatViewController::Dependencies::makeToolbar,
                               &ChatViewController::Dependencies::makeCameraPopover};
  for (Slot slot : slots) {
    ChatViewController::Dependencies d{
        .loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .markdown = markdown::testing::testMarkdownServices()};
    addPages(d);
    d.*slot = nullptr;
    // The death test runs this statement in a child process. The abort, and the move out of d,
    // happen there and leave this process able to go on to the next slot.
    EXPECT_DEATH((void)ChatViewController::create(std::move(d)), "made without its feed, companions, toolbar or camera popover");
  }
}

TEST_F(ChatViewControllerTest, PagesBesideTheChatAndEmptyPlacesLetTouchesThroughToTheTranscript) {
  // No top bar here, a toolbar that takes no touches of its own, and the
  // feed, companions and popover pages of the other pages: the chat page's
  // touches reach its transcript.
  customize_ = [](ChatViewController::Dependencies& d) {
    // Replaces the default toolbar from mount(), whose view would otherwise lie over the
    // transcript and could take the touches itself.
    d.makeToolbar = [] {
      auto toolbar = std::make_shared<ui::ViewController>();
      toolbar->view()->setUserInteractionEnabled(false);
      return toolbar;
    };
  };
  auto& c = mount();
  // Three points down the middle of a 390 wide screen: near the top where a navigation bar would
  // be, in the centre, and at the bottom over the toolbar's place.
  for (ui::Point p : {ui::Point{195, 60}, ui::Point{195, 422}, ui::Point{195, 800}}) {
    ui::View* hit = app_->window().hitTest(p);
    ASSERT_NE(hit, nullptr) << p.y;
    // The hit may be a view deep inside the transcript, so descent from its root view is checked
    // instead of identity.
    EXPECT_TRUE(hit->isDescendant(c.conversationViewController()->view())) << p.y << ": " << hit->className();
  }
}

TEST_F(ChatViewControllerTest, AResizedScreenSlidesItsPagesByItsNewWidth) {
  // The phone's screen turned into a tablet's: the companions page, slid
  // two phone widths aside, would otherwise cover the transcript's right
  // edge and take its touches.
  customize_ = [](ChatViewController::Dependencies& d) {
    d.makeToolbar = [] {
      auto toolbar = std::make_shared<ui::ViewController>();
      toolbar->view()->setUserInteractionEnabled(false);
      return toolbar;
    };
  };
  auto& c = mount();
  // Only the window changes; the pager sends nothing. The new offsets must therefore come from the
  // layout that follows: one width, 1024, for the feed and two, 2048, for the companions.
  app_->window().setFrame({0, 0, 1024, 1366});
  app_->layout();
  EXPECT_NEAR(tx(c.lumoraFeedViewController()), 1024, 1e-9);
  EXPECT_NEAR(tx(c.companionsViewController()), 2048, 1e-9);
  // Both points lie to the right of 780, where the companions page would begin if it were still
  // shifted by two phone widths.
  for (ui::Point p : {ui::Point{800, 400}, ui::Point{1000, 700}}) {
    ui::View* hit = app_->window().hitTest(p);
    ASSERT_NE(hit, nullptr) << p.x;
    EXPECT_TRUE(hit->isDescendant(c.conversationViewController()->view())) << p.x << ": " << hit->className();
  }
  // On the second page the feed takes the whole new width.
  main_->rightbarShownPercent.send(1);
  EXPECT_NEAR(tx(c.lumoraFeedViewController()), 0, 1e-9);
  EXPECT_NEAR(tx(c.conversationViewController()), -1024, 1e-9);
}

TEST_F(ChatViewControllerTest, TheKeyboardComesUpOnAnEmptyConversationOnlyWhenAsked) {
  std::vector<bool> focusRequests;
  auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focusRequests.push_back(f); });
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    focusRequests.clear();
    // Set before mount(), because both loading and appearing happen inside it.
    vm_->chatConversationManager().shouldShowKeyboardOnAppear = asked;
    mount();
    // Once after loading and once on appearing.
    if (asked) runUntil([&] { return focusRequests.size() >= 2; });
    // Waits a little longer in either case: to catch a third request when the keyboard was asked
    // for, and to catch any at all when it was not.
    serve(std::chrono::milliseconds(250));
    const std::vector<bool> expected = asked ? std::vector<bool>{true, true} : std::vector<bool>{};
    EXPECT_EQ(focusRequests, expected);
  }
}

TEST_F(ChatViewControllerTest, TheFloatingWindowsAreMadeOnceBesideTheFirstWindowPlacedHiddenAndThemed) {
  runtime::PassthroughSubject<models::ThemeMode> themes;
  std::vector<double> levels;
  std::vector<ui::Window*> madeBeside;
  customize_ = [&](ChatViewController::Dependencies& d) {
    auto make = [&madeBeside](ui::Window& beside) {
      madeBeside.push_back(&beside);
      auto window = ui::Window::make({390, 844}, {47, 0, 34, 0}, beside.timeline());
      // Handed over visible, so finding the windows hidden later shows that the screen hid them.
      window->setHidden(false);
      return window;
    };
    d.makeToolbarSupplementaryWindow = make;
    d.makeNavigationBarSupplementaryWindow = make;
    // Stands for the scene that takes the windows. It notes just the level, and one entry is
    // expected for each window.
    d.addWindow = [&](std::shared_ptr<ui::Window>, double level) { levels.push_back(level); };
    d.themeMode = [] { return models::ThemeMode::light; };
    d.updateThemeMode = themes;
  };
  auto& c = mount();
  ASSERT_TRUE(c.toolbarSupplementaryWindow());
  ASSERT_TRUE(c.navigationBarSupplementaryWindow());
  ui::Window& row = *c.toolbarSupplementaryWindow();
  ui::Window& panel = *c.navigationBarSupplementaryWindow();
  ASSERT_EQ(madeBeside.size(), 2u);
  EXPECT_EQ(madeBeside[0], &app_->window());
  EXPECT_EQ(madeBeside[1], &app_->window());
  EXPECT_EQ(levels, (std::vector<double>{ChatViewController::kSupplementaryWindowLevel,
                                         ChatViewController::kSupplementaryWindowLevel}));
  EXPECT_TRUE(row.isHidden());
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(row.tintColor(), app_->window().tintColor());
  // The starting theme comes from themeMode, since the subject has sent nothing so far.
  EXPECT_EQ(row.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light);
  EXPECT_EQ(panel.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light);

  themes.send(models::ThemeMode::dark);
  // Theme changes reach the windows by way of the loop, so the test runs it until the last effect
  // shows instead of checking straight after the send.
  runUntil([&] { return panel.overrideUserInterfaceStyle() == ui::UserInterfaceStyle::dark; });
  EXPECT_EQ(panel.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
  themes.send(models::ThemeMode::normal);
  // For the normal mode the override has to be empty, not light, and both windows must get there.
  runUntil([&] { return !row.overrideUserInterfaceStyle() && !panel.overrideUserInterfaceStyle(); });
  EXPECT_FALSE(row.overrideUserInterfaceStyle()) << "normal follows the system";
  EXPECT_FALSE(panel.overrideUserInterfaceStyle());

  // Calls the appearance callbacks by hand to act out the screen coming back, with the first pair
  // of windows still in place.
  c.viewWillAppear(false);
  c.viewDidAppear(false);
  EXPECT_EQ(madeBeside.size(), 2u) << "a later appearance makes no second pair";
}

TEST_F(ChatViewControllerTest, TheFloatingWindowsWaitForAWindowAndAScene) {
  int made = 0;
  bool scene = false;
  customize_ = [&](ChatViewController::Dependencies& d) {
    // Only the toolbar's factory is set, so a mount can add one to the count at most.
    d.makeToolbarSupplementaryWindow = [&made](ui::Window& beside) {
      ++made;
      return ui::Window::make({390, 844}, {}, beside.timeline());
    };
    // customize_ reads the flag by reference each time mount() runs it, so setting scene to true
    // further down changes the next mount and no earlier one.
    if (scene) d.addWindow = [](std::shared_ptr<ui::Window>, double) {};
  };
  ChatViewController::Dependencies d{.loop = loop_, .mainViewModel = main_, .chatViewModel = vm_, .markdown = markdown::testing::testMarkdownServices()};
  addPages(d);
  customize_(d);
  auto unplaced = ChatViewController::create(std::move(d));
  unplaced->view()->layoutIfNeeded();
  unplaced->viewWillAppear(false);
  unplaced->viewDidAppear(false);
  EXPECT_EQ(made, 0) << "not before the screen is in a window";
  mount();
  EXPECT_EQ(made, 0) << "no scene to put them in";
  scene = true;
  mount();
  EXPECT_EQ(made, 1);
}

// The toolbar's own window, made by the screen: it follows the row itself,
// and the screen's theme and the companion's dark look meet on it.
TEST_F(ChatViewControllerTest, TheToolbarsWindowFollowsItsRowWhileTheScreenGivesItTheTheme) {
  // The test and the window share this view model: presenting the supplementary here is what shows
  // and hides the row.
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  runtime::PassthroughSubject<models::ThemeMode> themes;
  std::shared_ptr<input::ToolbarSupplementaryWindow> made;
  customize_ = [&](ChatViewController::Dependencies& d) {
    d.makeToolbarSupplementaryWindow = [&](ui::Window& beside) {
      input::ToolbarSupplementaryWindowDependencies w;
      w.panel.toolbar = toolbar;
      // Reads the selected companion from the real store, so selecting one below is enough to turn
      // the row dark.
      w.isCompanionConversation = [this] { return store_->list().selectedCompanionID().value().has_value(); };
      // Kept under its own type as well, to prove that the window the controller holds is this
      // very one.
      made = input::ToolbarSupplementaryWindow::createBeside(beside, std::move(w));
      return made;
    };
    d.addWindow = [](std::shared_ptr<ui::Window>, double) {};
    d.themeMode = [] { return models::ThemeMode::light; };
    d.updateThemeMode = themes;
  };
  auto& c = mount();
  ASSERT_TRUE(made);
  ASSERT_EQ(c.toolbarSupplementaryWindow().get(), made.get());
  ui::Window& row = *made;
  EXPECT_TRUE(row.isHidden());
  EXPECT_EQ(row.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light);

  toolbar->setPresentingSupplementary(true);
  EXPECT_FALSE(row.isHidden());
  toolbar->setPresentingSupplementary(false);
  app_->advance(0.2);
  toolbar->setPresentingSupplementary(true);
  // 0.2 + 0.5 = 0.7 seconds after the close, past the moment at which its delayed hide would have
  // come. Reopening must have called it off.
  app_->advance(0.5);
  EXPECT_FALSE(row.isHidden()) << "closed and opened within half a second";
  toolbar->setPresentingSupplementary(false);
  // 0.6 seconds with no reopening lets the half second run out, so this time the row does hide.
  app_->advance(0.6);
  EXPECT_TRUE(row.isHidden());

  store_->list().selectCompanion(std::string("ava"));
  // The companion is selected first, so that its look is already known when the row is presented.
  toolbar->setPresentingSupplementary(true);
  EXPECT_EQ(row.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark) << "a companion's row is dark";
  // The theme was light all along. Sending light again must still replace the companion's dark
  // look, so a repeated value may not be skipped as unchanged.
  themes.send(models::ThemeMode::light);
  runUntil([&] { return row.overrideUserInterfaceStyle() == ui::UserInterfaceStyle::light; });
  EXPECT_EQ(row.overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light) << "the next theme change wins";
}

}  // namespace
}  // namespace zorb::conversation
