/*
 * Hosts the panel in a window of its own and keeps it in step with the navigation bar's presenting
 * flag, the one record of whether it is open. The controller and the window each subscribe to that
 * flag: the controller springs the blur and rebuilds the nodes, the window switches touches and
 * visibility. Taps, drags and the escape gesture only change the flag, and the subscriptions do
 * the rest. On closing, the window hides half a second late so that the closing animations can be
 * seen. Subscriptions and the delayed hide hold weak references, so they do not keep the panel
 * alive.
 */
#include "app/shell/navigation/navigation_bar_supplementary_window.h"

#include "app/shell/main/main_view_model.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::shell::navigation {

namespace {

// Reads the flag's current value, not one delivered earlier, and counts a missing bar as closed.
bool presenting(const SupplementaryWindowDependencies& deps) {
  return deps.panel.navigationBar && deps.panel.navigationBar->isPresentingSupplementary.value();
}

}  // namespace

// ---- Controller ----------------------------------------------------------------

std::shared_ptr<NavigationBarSupplementaryViewController> NavigationBarSupplementaryViewController::create(
    SupplementaryWindowDependencies dependencies, ui::Timeline& timeline) {
  // The controller must be owned by a shared pointer from the start, because loadView and bind
  // call shared_from_this.
  std::shared_ptr<NavigationBarSupplementaryViewController> controller(
      new NavigationBarSupplementaryViewController(std::move(dependencies), timeline));
  return controller;
}

// Nothing is subscribed here: shared_from_this does not work inside a constructor, so that waits
// for loadView.
NavigationBarSupplementaryViewController::NavigationBarSupplementaryViewController(
    SupplementaryWindowDependencies dependencies, ui::Timeline& timeline)
    : deps_(std::move(dependencies)), timeline_(timeline), spring_(appui::SpringAnimator<double>::make(timeline)) {}

NavigationBarSupplementaryViewController::~NavigationBarSupplementaryViewController() { spring_->stop(); }

void NavigationBarSupplementaryViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  blur_->setUserInteractionEnabled(false);
  blur_->setFrame(root->bounds());
  blur_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(blur_);

  std::weak_ptr<NavigationBarSupplementaryViewController> weak =
      std::static_pointer_cast<NavigationBarSupplementaryViewController>(shared_from_this());
  // Set before the first panelRoot(), because the nodes copy the panel with its callback; nodes
  // built earlier would hold a copy without it.
  deps_.panel.changed = [weak] {
    if (auto self = weak.lock()) self->rebuild();
  };
  snapshot_.isPresenting = presenting(deps_);
  // The version strings are filled in once, here; rebuild refreshes only the flag and the
  // conversation id.
  snapshot_.shortVersion = deps_.shortVersion;
  snapshot_.build = deps_.build;
  host_ = std::make_shared<ui::HostingController>(panelRoot());
  addChild(host_);
  // The panel keeps its place when a keyboard comes up.
  host_->hostingView().setAvoidsKeyboard(false);
  // A clear background lets the blur view, added below this one, show through.
  host_->view()->setBackgroundColor(std::nullopt);
  host_->view()->setFrame(root->bounds());
  host_->view()->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(host_->viewShared());
  host_->didMoveToParent(this);
  bind();
  // The first root was built without a conversation id; this pass fetches it, so the footer can
  // appear.
  rebuild();
}

// Meant to run once per controller: a second call would add another set of subscriptions, and each
// event would then rebuild the panel twice.
void NavigationBarSupplementaryViewController::bind() {
  resetBlurAnimator();
  std::weak_ptr<NavigationBarSupplementaryViewController> weak =
      std::static_pointer_cast<NavigationBarSupplementaryViewController>(shared_from_this());
  // The spring passes itself on every step and null once it has finished.
  spring_->callback = [weak](appui::SpringValue<double>* spring) {
    auto self = weak.lock();
    if (!self) return;
    // Arrived: the blur stays where it landed, and the link would only
    // tick on with nothing to step; the next open or close starts another.
    if (!spring) {
      self->spring_->stop();
      return;
    }
    self->blur_->effectFraction = spring->value();
  };
  if (auto* bar = deps_.panel.navigationBar.get()) {
    // The current value is dropped because resetBlurAnimator has already set the blur for it; only
    // later changes are animated. The rebuild reads the flag itself rather than the delivered
    // value, so the flag must hold its new value by the time it notifies.
    cancellables_.push_back(bar->isPresentingSupplementary.dropFirst().sink([weak](bool value) {
      auto self = weak.lock();
      if (!self) return;
      self->springBlur(value);
      self->rebuild();
    }));
  }
  if (auto* main = deps_.panel.mainViewModel.get()) {
    // The card switches between its text and voice contents.
    cancellables_.push_back(main->presentation().isVoicePresented().sink([weak](bool value) {
      auto self = weak.lock();
      // A repeated value is ignored, which also spares a rebuild when the first one delivered
      // matches the snapshot's false.
      if (!self || self->snapshot_.isVoicePresented == value) return;
      self->snapshot_.isVoicePresented = value;
      self->rebuild();
    }));
  }
  if (deps_.textSize.changes) {
    // The panel's own limit on text sizes is worked out from the size around
    // it when it is built: a new choice builds it again.
    cancellables_.push_back(deps_.textSize.changes->sink([weak](const std::optional<models::ZorbDynamicTypeSize>&) {
      if (auto self = weak.lock()) self->rebuild();
    }));
  }
  if (deps_.sceneDidBecomeActive) {
    cancellables_.push_back(deps_.sceneDidBecomeActive->sink([weak](std::monostate) {
      if (auto self = weak.lock()) {
        // The blur is settled before the fade, so the panel comes back at its final blur instead
        // of partway through a spring.
        self->resetBlurAnimator();
        self->fadeView(1);
      }
    }));
  }
  if (deps_.sceneWillResignActive) {
    cancellables_.push_back(deps_.sceneWillResignActive->sink([weak](std::monostate) {
      if (auto self = weak.lock()) {
        self->resetBlurAnimator();
        // The view stays at zero alpha until the scene becomes active again and the subscription
        // above restores it.
        self->fadeView(0);
      }
    }));
  }
}

void NavigationBarSupplementaryViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  resetBlurAnimator();
}

// Puts the blur at its end value for the current flag, with no animation. The spring is stopped
// first, as its next step would otherwise overwrite the fraction set here.
void NavigationBarSupplementaryViewController::resetBlurAnimator() {
  spring_->stop();
  blur_->effect = ui::VisualEffect{ui::BlurStyle::regular, false};
  blur_->effectFraction = presenting(deps_) ? kBlurFractionCompleteMax : 0;
}

// Closing while the blur is halfway open starts from that half, so a quick reversal does not jump.
void NavigationBarSupplementaryViewController::springBlur(bool open) {
  const double target = open ? kBlurFractionCompleteMax : 0;
  // A running spring is retargeted from where it is.
  spring_->animate(target, blur_->effectFraction, 270, 36);
}

// Fades the root view, blur and panel together; before the view is loaded there is nothing to
// fade.
void NavigationBarSupplementaryViewController::fadeView(double alpha) {
  if (!view()) return;
  auto animator = ui::ViewAnimator::make(timeline_, *view());
  animator->animate({.duration = 0.2}, [this, alpha] { view()->setAlpha(alpha); });
}

// Goes through the flag like a tap outside the card, so the blur, the nodes and the window all
// follow. Returning true reports the gesture as handled, even without a bar.
bool NavigationBarSupplementaryViewController::accessibilityPerformEscape() {
  if (deps_.panel.navigationBar) deps_.panel.navigationBar->isPresentingSupplementary.send(false);
  return true;
}

// Call this after any change the nodes depend on. The conversation id is asked for each time, so a
// new selection shows at the next rebuild, not by itself.
void NavigationBarSupplementaryViewController::rebuild() {
  snapshot_.isPresenting = presenting(deps_);
  snapshot_.conversationID = deps_.selectedConversationID ? deps_.selectedConversationID() : std::nullopt;
  if (host_) host_->setRoot(panelRoot());
}

// The text size modifier goes on the outside, so the user's choice is already in force when the
// panel reads the size and limits it.
ui::Node NavigationBarSupplementaryViewController::panelRoot() const {
  return appui::ZorbDynamicTypeSizeModifier(NavigationBarSupplementaryView(deps_.panel, snapshot_), deps_.textSize);
}

// ---- Window ----------------------------------------------------------------------

std::shared_ptr<NavigationBarSupplementaryWindow> NavigationBarSupplementaryWindow::create(
    ui::Size screen, ui::EdgeInsets safeArea, ui::Timeline& timeline, ui::TraitCollection traits,
    SupplementaryWindowDependencies dependencies) {
  auto window =
      std::make_shared<NavigationBarSupplementaryWindow>(screen, safeArea, timeline, traits, std::move(dependencies));
  window->setRootViewController(window->navigationBarSupplementaryViewController());
  std::weak_ptr<NavigationBarSupplementaryWindow> weak = window;
  if (auto* bar = window->deps_.panel.navigationBar.get()) {
    // Subscribed here and not in the constructor, since a weak pointer to the window exists only
    // once a shared pointer owns it.
    window->cancellables_.push_back(bar->isPresentingSupplementary.dropFirst().sink([weak](bool value) {
      if (auto self = weak.lock()) self->setPresenting(value);
    }));
  }
  window->layoutIfNeeded();
  // Starts hidden, taking no touches, until the panel first opens.
  window->setUserInteractionEnabled(false);
  window->setHidden(true);
  return window;
}

std::shared_ptr<NavigationBarSupplementaryWindow> NavigationBarSupplementaryWindow::createBeside(
    ui::Window& main, SupplementaryWindowDependencies dependencies) {
  auto window = create(main.bounds().size, main.windowSafeAreaInsets(), main.timeline(), main.windowTraits(),
                       std::move(dependencies));
  window->setTextMeasurer(main.textMeasurer());
  window->setTintColor(main.tintColor());
  // create() has already laid the window out without the main window's text measurer, so the
  // layout is done again with it in place.
  window->layoutIfNeeded();
  return window;
}

// Opens the panel with its blur already at full value. The order matters: sending true starts the
// spring, and the reset then stops it and jumps to the end; a reset before the send would still
// read the flag as closed and set the blur to 0.
void NavigationBarSupplementaryWindow::presentSettled() {
  if (deps_.panel.navigationBar) deps_.panel.navigationBar->isPresentingSupplementary.send(true);
  navigationBarSupplementaryViewController()->resetBlurAnimator();
  layoutIfNeeded();
}

NavigationBarSupplementaryWindow::NavigationBarSupplementaryWindow(ui::Size screen, ui::EdgeInsets safeArea,
                                                                   ui::Timeline& timeline, ui::TraitCollection traits,
                                                                   SupplementaryWindowDependencies dependencies)
    : ui::Window(screen, safeArea, timeline, traits), deps_(std::move(dependencies)) {}

// Created on first use and kept. The controller gets its own copy of the dependencies, so the
// rebuild callback it installs is not in the window's copy.
const std::shared_ptr<NavigationBarSupplementaryViewController>&
NavigationBarSupplementaryWindow::navigationBarSupplementaryViewController() {
  if (!controller_) controller_ = NavigationBarSupplementaryViewController::create(deps_, timeline());
  return controller_;
}

// Touches stop as soon as the panel starts to close, so they are not caught by a panel on its way
// out.
void NavigationBarSupplementaryWindow::setPresenting(bool presenting) {
  setUserInteractionEnabled(presenting);
  if (presenting) {
    setHidden(false);
    return;
  }
  std::weak_ptr<NavigationBarSupplementaryWindow> weak =
      std::static_pointer_cast<NavigationBarSupplementaryWindow>(sharedSelf());
  timeline().post(0.5, [weak] {
    auto self = weak.lock();
    // The flag is read again when the delay ends: closed at 0 s and reopened at 0.3 s, the panel
    // is open at 0.5 s and stays visible. The namespace is spelled out because the parameter of
    // the same name hides the function.
    if (self && !navigation::presenting(self->deps_)) self->setHidden(true);
  });
}

}  // namespace zorb::shell::navigation
