/*
 * Builds the main screen as layers and lets an invisible horizontal pager move them. `loadView`
 * sets up the pager at the bottom, then lays the background, the chat and sidebar containers and
 * the control menus over it, and ends with `bind`. A drag or a programmatic move changes the
 * pager's position, which `applyPagerProgress` turns into the containers' offsets and opacity. The
 * sidebars manager holds the shared state: the layout shown, the progress values and a pending
 * main page that is applied once the pager rests away from the sidebar. Session reloads start the
 * fetches and, when asked, bring the pager back to the chat.
 */
#include "app/shell/main/main_view_controller.h"

#include <algorithm>

#include "app/shell/main/main_view_model.h"
#include "app/shell/main/pager_progress.h"
#include "app/ui/main_background_view.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/combine_latest.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::shell {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;

namespace {

constexpr double kSpringStiffness = 410;
constexpr unsigned kFlexibleSize = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;

// Adds the child on top of what the parent already holds, so the order of `fill` calls is the
// stacking order. The frame is a copy of the parent's current bounds; the flexible mask is what
// keeps it matching when the parent is resized later.
void fill(ui::View& parent, const std::shared_ptr<ui::View>& child) {
  child->setFrame(parent.bounds());
  child->setAutoresizingMask(kFlexibleSize);
  parent.addSubview(child);
}

// The root view keeps every layer the size of the screen.
class MainView final : public ui::View {
 public:
  std::string className() const override { return "MainView"; }
};

// The sidebar's container: slid a sidebar's width to the left while the
// sidebar is hidden, it still spans the chat's leading edge, where touches
// must reach the chat (the top bar's sidebar button among them). It takes
// none itself; the sidebar's own view decides which it takes.
class SidebarSlideContainer final : public ui::View {
 public:
  ui::View* hitTest(ui::Point p) override {
    // The base search can answer with the container itself when no subview takes the point. Just
    // that answer is dropped, so views inside the sidebar still get their touches.
    ui::View* hit = ui::View::hitTest(p);
    return hit == this ? nullptr : hit;
  }
};

}  // namespace

// `mainViewModel` must not be null: the screen state's initializer already reads its loop and
// clock. It reads `deps_`, not the moved-from parameter, so `deps_` has to be declared before
// `screenState_` in the class, as members are initialized in declaration order. The two callbacks
// hold the model weakly and drop their line or event once it is gone.
MainViewController::MainViewController(MainViewControllerDependencies dependencies)
    : deps_(std::move(dependencies)),
      container_(std::make_shared<ui::View>()),
      contentContainer_(std::make_shared<ui::View>()),
      sidebarContainer_(std::make_shared<SidebarSlideContainer>()),
      screenState_(
          deps_.mainViewModel->loop().clock(),
          [model = std::weak_ptr<MainViewModel>(deps_.mainViewModel)](std::string_view line,
                                                                      telemetry::LogLevel level) {
            if (auto m = model.lock()) m->context().log(line, level);
          },
          [model = std::weak_ptr<MainViewModel>(deps_.mainViewModel)](const std::string& name,
                                                                      const foundation::Json& properties) {
            if (auto m = model.lock()) m->context().event(name, properties);
          }) {}

MainViewController::~MainViewController() {
  // The window can outlive this controller and would keep the text size set by
  // `followTextSizeOnce`. The lock fails, and nothing is done, when no window was followed or it
  // is already gone.
  if (auto window = textSizeWindow_.lock()) window->setOverrideContentSizeCategory(std::nullopt);
}

bool MainViewController::prefersStatusBarHidden() const {
  return deps_.mainViewModel->presentation().isFullscreenModeEnabled().value();
}

// A signed-out session gets the chat as its one page, as wide as the pager's bounds, so there is
// no sidebar page to swipe to. An unset `isSignedIn` counts as signed in, as it does in
// `reloadSession`.
std::vector<appui::HorizontalPagerDetent> MainViewController::pagesForSession() const {
  if (deps_.isSignedIn && !deps_.isSignedIn()) {
    return {appui::HorizontalPagerDetent{HorizontalPagerDetentID::mainChat,
                                         appui::HorizontalPagerDetent::WidthProvider::dynamic(
                                             [](const auto& context) { return context.bounds.width(); })}};
  }
  return appui::mainPagerDetents(deps_.mainViewModel->companionsSwitch().enableAvatars());
}

// Both appearance callbacks try the same two steps because the view may not be in a window yet at
// the first. The steps guard themselves, so a second call after a successful one changes nothing.
void MainViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  makeSupplementaryWindowOnce();
  followTextSizeOnce();
}

void MainViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  makeSupplementaryWindowOnce();
  followTextSizeOnce();
}

// Runs once per window: while the followed window lives, the weak pointer blocks a second
// subscription; if it was destroyed and the view appears in another, following starts again.
// Without a `stored` reader nothing is followed, even if `changes` is set.
void MainViewController::followTextSizeOnce() {
  ui::Window* window = view() ? view()->window() : nullptr;
  if (!window || !textSizeWindow_.expired() || !deps_.textSize.stored) return;
  textSizeWindow_ = window->sharedSelf();
  // The stored choice wins over the one last sent, as for the sheets'
  // own text-size modifier.
  auto apply = [weak = textSizeWindow_, stored = deps_.textSize.stored](std::optional<models::ZorbDynamicTypeSize> sent) {
    auto view = weak.lock();
    if (!view) return;
    // With a stored choice A and a sent B, A applies; with nothing stored, B does; with neither,
    // the override is cleared and the window returns to the system's text size.
    const std::optional<models::ZorbDynamicTypeSize> chosen = stored() ? stored() : sent;
    view->setOverrideContentSizeCategory(chosen ? std::optional(models::contentSizeCategory(*chosen)) : std::nullopt);
  };
  // Applies the stored choice at once rather than waiting for the first change to be sent.
  apply(std::nullopt);
  if (deps_.textSize.changes) cancellables_.push_back(deps_.textSize.changes->sink(apply));
}

void MainViewController::makeSupplementaryWindowOnce() {
  ui::Window* window = view() ? view()->window() : nullptr;
  if (madeSupplementaryWindow_ || !window || !deps_.makeSupplementaryWindow) return;
  // Set before the hook runs, so an appearance callback arriving while the hook works can't make a
  // second window. A missing window or hook returns earlier and leaves the flag clear, so a later
  // appearance tries again.
  madeSupplementaryWindow_ = true;
  deps_.makeSupplementaryWindow(*window);
}

// The controller must already be owned by a `shared_ptr` here: the pager setup and `bind` call
// `shared_from_this`, which throws otherwise. The root's frame is just a starting size; the layers
// follow it through their autoresizing masks.
void MainViewController::loadView() {
  auto root = std::make_shared<MainView>();
  root->setFrame({0, 0, 390, 844});
  setView(root);
  setUpHorizontalPager(*root);

  auto& model = *deps_.mainViewModel;
  // Stands in for the selection publisher when there is no conversation store. Nothing sends on
  // it, so the background simply sees no selection changes. Being static, it outlives the views
  // built on it.
  static const runtime::PassthroughSubject<models::Conversation> kNoConversations;
  appui::MainBackgroundSources sources{
      .selectedConversationChanged = model.conversationsManager()
                                         ? model.conversationsManager()->list().selectedConversationChanged()
                                         : runtime::Publisher<models::Conversation>(kNoConversations),
      .isSidebarShown = model.sidebarsManager()->isSidebarShown,
      .allowPageAnimation = model.sidebarsManager()->pageCurlManager.allowPageAnimation,
      .draggingPassedNewConversationThreshold =
          model.sidebarsManager()->pageCurlManager.draggingPassedNewConversationThreshold,
      .pageCurlPercent = model.sidebarsManager()->pageCurlManager.pageCurlPercent};
  ui::Node background = appui::MainBackgroundView(sources, model.loop());
  if (deps_.ageVerification) background = ageVerificationModifier(background, deps_.ageVerification);
  background_ = std::make_shared<ui::HostingController>(background);
  // Child controllers are attached in one order throughout: `addChild`, then the view, then
  // `didMoveToParent`, so a child is told of its parent once its view is in place.
  addChild(background_);
  fill(*root, background_->viewShared());
  background_->didMoveToParent(this);

  fill(*root, container_);
  fill(*container_, contentContainer_);
  // Added after the content, so the sidebar lies over the chat. Both containers keep the full
  // frame and are moved by transforms alone, which leaves their layout untouched during a swipe.
  fill(*container_, sidebarContainer_);
  if (deps_.makeContent) {
    content_ = deps_.makeContent(deps_.mainViewModel);
    addChild(content_);
    fill(*contentContainer_, content_->viewShared());
    content_->didMoveToParent(this);
  }
  // The top bar lies over the chat screen and moves with it.
  if (deps_.makeNavigationBar) {
    navigationBar_ = deps_.makeNavigationBar(deps_.mainViewModel);
    addChild(navigationBar_);
    fill(*contentContainer_, navigationBar_->viewShared());
    navigationBar_->didMoveToParent(this);
  }
  if (deps_.makeSidebar) {
    sidebar_ = deps_.makeSidebar(deps_.mainViewModel);
    addChild(sidebar_);
    fill(*sidebarContainer_, sidebar_->viewShared());
    sidebar_->didMoveToParent(this);
  }
  // Control menus lie over everything.
  controlMenuHost_ = std::make_shared<appui::ControlMenuHostViewController>(deps_.controlMenus);
  addChild(controlMenuHost_);
  fill(*root, controlMenuHost_->viewShared());
  controlMenuHost_->didMoveToParent(this);
  // Hidden one page-width to the left until the pager opens it.
  sidebarContainer_->setTransform(ui::AffineTransform::translation(-root->bounds().width(), 0));
  // Comes last because `bind` checks `controlMenuHost_` as it subscribes; run before that host
  // exists, it would leave out the paging lock for open menus.
  bind();
}

void MainViewController::setUpHorizontalPager(ui::View& root) {
  auto& model = *deps_.mainViewModel;
  pager_ = std::make_shared<appui::MainHorizontalPagerViewController>(model.horizontalPagerManager(),
                                                                      model.companionsSwitch().enableAvatars());
  pager_->setDetents(pagesForSession());
  addChild(pager_);
  pager_->view()->setFrame(root.bounds());
  pager_->view()->setAutoresizingMask(kFlexibleSize);
  root.insertSubview(pager_->viewShared(), 0);
  pager_->didMoveToParent(this);
  // The pager is used for its scrolling, not its looks: it stays in the view tree to track the
  // position, while the visible movement is made by `applyPagerProgress`.
  pager_->view()->setAlpha(0);
  pager_->view()->setUserInteractionEnabled(false);
  pager_->scrollView().delaysContentTouches = false;
  // The pager's own view takes no touches, so its pan recognizer is put on the root, where a drag
  // over the visible layers can scroll it.
  root.addGestureRecognizer(pager_->scrollView().panGestureRecognizer());

  // The callbacks hold the controller weakly: it owns the pager and these subscriptions, and a
  // strong capture would form a cycle that keeps it from being destroyed.
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  auto sidebars = model.sidebarsManager();
  pagerCancellables_.push_back(pager_->resolvedDetentsCalculated.sink([weak, sidebars](const auto& resolved) {
    // Stays 0 when the resolved pages include no sidebar, as with the signed-out set. An unchanged
    // width returns early below, so repeated calculations don't force new layouts.
    double width = 0;
    for (const auto& page : resolved.resolvedDetents) {
      if (page.detent.id == HorizontalPagerDetentID::leftSidebar) width = page.resolvedWidth;
    }
    if (width == sidebars->sidebarWidth) return;
    sidebars->sidebarWidth = width;
    // The sidebar's column is as wide as its page: laid out again now, or
    // until the next layout it keeps the whole window's width and its
    // trailing part shows beside the hidden sidebar.
    if (auto self = weak.lock(); self && self->sidebar_) self->sidebar_->view()->setNeedsLayout();
  }));
  pagerCancellables_.push_back(pager_->isDragging.sink([weak, sidebars](bool dragging) {
    sidebars->pageCurlManager.horizontalPagerIsDragging.send(dragging);
    if (dragging) return;
    // A drag that ends on its page without a glide rests there at once; a
    // glide, once the drag's end has started it, applies a pending page
    // when it ends.
    auto self = weak.lock();
    if (!self) return;
    self->deps_.mainViewModel->loop().post([weak] {
      auto self = weak.lock();
      if (!self || !self->pager_) return;
      const auto& sv = self->pager_->scrollView();
      const auto* spring = self->pager_->animator();
      // A new drag, a glide or a running spring means the pager isn't at rest. Applying the page
      // now would cut that movement short; its own end calls `applyPendingMainDetent` instead.
      if (sv.isDragging() || sv.isDecelerating() || (spring && spring->springValue())) return;
      self->applyPendingMainDetent();
    });
  }));
  pagerCancellables_.push_back(pager_->selectedDetentID.sink([weak, sidebars](HorizontalPagerDetentID id) {
    if (auto self = weak.lock()) {
      self->deps_.mainViewModel->context().log("             -> " + std::string(appui::rawValue(id)),
                                               telemetry::LogLevel::info);
    }
    // Carries a page chosen by swiping back into the shared layout. It bypasses the trigger
    // subjects, so a swipe doesn't start a second, programmatic move.
    sidebars->isSidebarShown.send(layoutForDetent(id));
  }));
  pagerCancellables_.push_back(pager_->selectedIntermediateDetentID.sink([weak](const auto& position) {
    if (auto self = weak.lock(); self && position) self->applyPagerProgress(*position);
  }));
  pagerCancellables_.push_back(pager_->isDecelerating.removeDuplicates().sink([weak, sidebars](bool decelerating) {
    sidebars->pageCurlManager.horizontalPagerIsDecelerating.send(decelerating);
    if (auto self = weak.lock(); self && !decelerating) {
      self->applyPendingMainDetent();
      self->resignFieldOutOfSight();
    }
  }));
  pagerCancellables_.push_back(pager_->swipedToDetentID.sink([weak](HorizontalPagerDetentID id) {
    if (id != HorizontalPagerDetentID::lumora) return;
    if (auto self = weak.lock())
      self->deps_.mainViewModel->context().event("image_feed_opened", foundation::Json{{"source", "swipe"}});
  }));
  // The end of a spring move takes the same two steps as the end of a glide. The pending page goes
  // first, so that the field check judges the page that finally shows.
  pager_->setAnimationFinished([weak] {
    if (auto self = weak.lock()) {
      self->applyPendingMainDetent();
      self->resignFieldOutOfSight();
    }
  });
  if (deps_.viewModel) {
    pagerCancellables_.push_back(deps_.viewModel->toolbarContentSize.sink([weak](ui::Size size) {
      if (auto self = weak.lock(); self && self->pager_) self->pager_->toolbarHeight = size.height;
    }));
  }
}

void MainViewController::bind() {
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  auto& model = *deps_.mainViewModel;
  auto sidebars = model.sidebarsManager();
  // Shared by both trigger subjects. The layout is published before the pager moves, so asking
  // again for the same layout during the animation stops at the guard instead of restarting it.
  auto trigger = [weak, sidebars](SidebarLayout layout, bool animated) {
    auto self = weak.lock();
    if (!self || layout == sidebars->isSidebarShown.value()) return;
    // A trace line; the app's log, not its standard output, which is the
    // user's.
    self->deps_.mainViewModel->context().log(
        std::string("     -> ") + (animated ? "" : "(without anim) ") + std::string(layoutName(layout)),
        telemetry::LogLevel::info);
    sidebars->isSidebarShown.send(layout);
    self->showSidebarLayout(layout, animated);
  };
  cancellables_.push_back(sidebars->triggerDetentShown.sink([trigger](SidebarLayout l) { trigger(l, true); }));
  cancellables_.push_back(
      sidebars->triggerDetentShownWithoutAnimation.sink([trigger](SidebarLayout l) { trigger(l, false); }));
  cancellables_.push_back(sidebars->disableHorizontalPaging.sink([weak](bool disabled) {
    if (auto self = weak.lock(); self && self->pager_) self->pager_->scrollView().isScrollEnabled = !disabled;
  }));

  // No swiping between pages while a control menu is open.
  if (controlMenuHost_) {
    // Reduced to open or closed, so changes to the state of a menu that stays open don't send the
    // paging lock again.
    cancellables_.push_back(controlMenuHost_->menuStatePublisher
                                .map([](const std::optional<appui::ControlMenuState>& state) { return state.has_value(); })
                                .removeDuplicates()
                                .sink([sidebars](bool open) { sidebars->disableHorizontalPaging.send(open); }));
  }
  // The authentication status is refreshed every 30 minutes while active.
  if (deps_.refreshAuthStatus) {
    authRefreshTimer_ = model.loop().scheduleTimer(std::chrono::seconds(1800), true, [weak] {
      auto self = weak.lock();
      if (!self) return;
      // Without a view model the scene counts as active. A tick that falls while it is inactive is
      // skipped, not postponed: the next try is the next tick.
      const bool active = !self->deps_.viewModel || self->deps_.viewModel->sceneIsActive.value();
      if (active) self->deps_.refreshAuthStatus();
    });
  }
  if (deps_.reloadData) {
    cancellables_.push_back(deps_.reloadData->sink([weak](bool reposition) {
      if (auto self = weak.lock()) self->reloadSession(reposition);
    }));
  }

  // `combineLatest` sends nothing until each input has a value, so without a view model a constant
  // `true` stands in; an input that stayed silent would stop the screen state reports altogether.
  static const runtime::CurrentValueSubject<bool> kAlwaysActive{true};
  runtime::Publisher<bool> sceneActive =
      deps_.viewModel ? runtime::Publisher<bool>(deps_.viewModel->sceneIsActive) : runtime::Publisher<bool>(kAlwaysActive);
  // A change in any of the four inputs reports the state worked out from their latest values. The
  // layout is deduplicated because one programmatic move can publish it twice: from the trigger
  // and again from the selected page's sink.
  cancellables_.push_back(runtime::combineLatest(sidebars->isSidebarShown.removeDuplicates(),
                                                 model.presentation().isVoicePresented().removeDuplicates(),
                                                 sceneActive,
                                                 model.presentation().isCharactersGridPresented().removeDuplicates())
                              .sink([weak](const std::tuple<SidebarLayout, bool, bool, bool>& inputs) {
                                auto self = weak.lock();
                                if (!self) return;
                                const auto& [layout, voice, active, grid] = inputs;
                                self->screenState_.report(appScreenState(layout, voice, active, grid));
                              }));
}

void MainViewController::showSidebarLayout(SidebarLayout layout, bool animated) {
  if (!pager_) return;
  auto& model = *deps_.mainViewModel;
  // Set before the pager moves, because `applyPagerProgress` reads it at each step to tell a
  // programmatic opening from a swipe, and leaves the composer's focus alone for the former.
  if (animated) model.horizontalPagerManager()->triggeringSidebarProgrammatically = true;
  const HorizontalPagerDetentID page = detentForLayout(layout);
  pager_->selectedDetentID.send(page);
  if (animated) {
    pager_->animateToDetent(page, kSpringStiffness);
  } else {
    pager_->scrollToDetent(page);
  }
}

// Called for each position the pager reports, so it runs many times during one swipe. It needs
// resolved page widths to compute progress; before they exist the containers stay where they are.
void MainViewController::applyPagerProgress(const appui::HorizontalPagerIntermediateDetentID& position) {
  if (!pager_ || !pager_->resolvedDetents) return;
  auto& model = *deps_.mainViewModel;
  const auto progress = pagerProgress(*pager_->resolvedDetents, position);
  const auto look = containerLook(progress.sidebar, firstPageWidth(*pager_->resolvedDetents));
  sidebarContainer_->setTransform(ui::AffineTransform::translation(look.sidebarTranslationX, 0));
  contentContainer_->setTransform(ui::AffineTransform::translation(look.contentTranslationX, 0));
  contentContainer_->setAlpha(look.contentAlpha);
  model.sidebarsManager()->sidebarShownPercent.send(progress.sidebar);
  model.sidebarsManager()->leftbarShownPercent.send(progress.sidebar);
  // While a main page is pending (the sidebar opened from it), the pages
  // beside the sidebar show that page at rest, wherever the pager passed on
  // its way: opened while the pager still glided towards the page, they
  // stayed where the glide was, half of one page and half of the next.
  const auto& pending = model.sidebarsManager()->overrideMainDetentID;
  // With a page pending, this value is the same at each step, so the check below sends it once and
  // then stays quiet. Without one, the pager's live progress is sent at each step.
  const double right = pending ? restingRightProgress(*pending) : progress.right;
  if (!pending || model.sidebarsManager()->rightbarShownPercent.value() != right) {
    model.sidebarsManager()->rightbarShownPercent.send(right);
  }
  // A user's swipe that opens the sidebar dismisses the composer's keyboard.
  if (!model.horizontalPagerManager()->triggeringSidebarProgrammatically && progress.sidebar > 0.05) {
    // At a sidebar progress of 0.04 the keyboard stays, at 0.06 it is asked to go, so a slight
    // sideways drift doesn't end typing.
    if (auto store = model.conversationsManager()) store->channels().askInputFieldFocus(false);
  }
}

// A pending page waits as long as the sidebar is the selected page. Once the sidebar closes to the
// chat and the pager rests, the pager jumps without animation to the pending page, which the bars
// beside the sidebar already showed.
void MainViewController::applyPendingMainDetent() {
  if (!pager_) return;
  auto sidebars = deps_.mainViewModel->sidebarsManager();
  if (pager_->selectedDetentID.value() == HorizontalPagerDetentID::leftSidebar) return;
  if (!sidebars->overrideMainDetentID) return;
  const HorizontalPagerDetentID page = *sidebars->overrideMainDetentID;
  // Cleared before the pager is moved: the move can lead back into `applyPagerProgress` and this
  // method, which would otherwise still find the page pending.
  sidebars->overrideMainDetentID.reset();
  pager_->selectedDetentID.send(page);
  pager_->scrollToDetent(page);
}

void MainViewController::resignFieldOutOfSight() {
  // Checks that the view is loaded first, so that asking for the window doesn't load it.
  ui::Window* window = isViewLoaded() ? view()->window() : nullptr;
  if (!window) return;
  // A turn later: the bars beside the pages follow the pager's rest then.
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  window->timeline().post(0, [weak] {
    auto self = weak.lock();
    // Looked up again, since the controller may be gone or the view out of its window by the time
    // the posted call runs.
    ui::Window* window = self && self->isViewLoaded() ? self->view()->window() : nullptr;
    ui::View* field = window ? window->firstResponder() : nullptr;
    // Compared in window coordinates, and any overlap keeps the focus. In a window 390 wide, a
    // field at x = -300 and 280 wide ends at -20 and loses it; one 320 wide ends at 20 and keeps
    // it, if they also overlap vertically.
    if (!field || field->convert(field->bounds(), nullptr).intersects(window->bounds())) return;
    field->resignFirstResponder();
  });
}

// Starts the fetches without waiting for them, so they may finish in any order and after this
// returns. A missing user manager or store just leaves its fetches out. Signed out, the models are
// fetched but no profile, system prompt or conversations.
void MainViewController::loadForSession(bool signedIn) {
  auto& model = *deps_.mainViewModel;
  auto users = model.userManager();
  auto store = model.conversationsManager();
  auto& loop = model.loop();
  if (!signedIn) {
    if (deps_.useAnonymousFlagUser) deps_.useAnonymousFlagUser();
    if (users) runtime::spawnDetached(loop, users->fetchModels());
  } else {
    if (users) {
      runtime::spawnDetached(loop, users->fetchUserProfile());
      runtime::spawnDetached(loop, users->fetchModels());
      runtime::spawnDetached(loop, users->fetchSystemPrompt());
    }
    if (store) {
      const auto state = store->history().conversationsFetchState().value();
      std::optional<std::string> token;
      // A list that has already fetched some pages goes on from its next page token; in other
      // states the request carries no token.
      if (state.is(chat::ConversationsFetchState::Case::fetchedSome)) token = state.nextPageToken();
      const bool pinned = deps_.checkGate && deps_.checkGate("ios_pinned_chats_enabled");
      runtime::spawnDetached(loop, store->history().fetchConversations(token, 20, pinned));
      // The store is passed as a parameter, not captured: a coroutine copies its parameters into
      // its frame, while captures live in the lambda object, a temporary that is gone before the
      // task finishes. The fetch's result is dropped here.
      runtime::spawnDetached(loop, [](std::shared_ptr<chat::ConversationsManager> s) -> runtime::Task<void> {
        (void)co_await s->fetchCompanionConversations();
      }(store));
    }
  }
  if (model.context().imageGeneration().reloadData) model.context().imageGeneration().reloadData();
}

void MainViewController::reloadSession(bool repositionPager) {
  auto& model = *deps_.mainViewModel;
  // Reset before `loadForSession`, which reads the store's fetch state to choose the page token
  // and then starts filling it again.
  if (auto store = model.conversationsManager()) store->reset();
  const bool signedIn = !deps_.isSignedIn || deps_.isSignedIn();
  loadForSession(signedIn);
  if (signedIn && deps_.viewModel && deps_.viewModel->savedAnonConversationURL) {
    // Consumed before the clone starts: a failed clone is not retried.
    std::string link = *deps_.viewModel->savedAnonConversationURL;
    deps_.viewModel->savedAnonConversationURL.reset();
    model.context().log("Has saved anon convo URL", telemetry::LogLevel::info);
    runtime::spawnDetached(model.loop(), cloneAnonymousConversation(std::move(link)));
  }
  if (!repositionPager || !pager_) return;
  // The page set depends on the sign-in state, so it is replaced before the pager is sent to the
  // chat, the one page both sets share by construction of the signed-out set.
  pager_->setDetents(pagesForSession());
  pager_->scrollToDetent(HorizontalPagerDetentID::mainChat);
  pager_->selectedDetentID.send(HorizontalPagerDetentID::mainChat);
  // A page left pending from before the reload would otherwise be applied when the pager next
  // comes to rest, taking the user off the chat.
  if (signedIn) model.sidebarsManager()->overrideMainDetentID.reset();
  model.sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  if (signedIn) model.sidebarsManager()->rightbarShownPercent.send(0);
}

}  // namespace zorb::shell
