/*
 * Shows the supplementary panel in a window of its own, driven by the toolbar's presenting flag.
 * The flag is followed twice: the window uses it for touches, style and hiding, while the
 * controller combines it with the scene's activity to run the blur and the fades. Closing
 * therefore only flips the flag, and both sides react on their own. The window hides later than
 * the blur fades, so the fade can be seen to its end.
 */
#include "app/input/toolbar/toolbar_supplementary_window.h"

#include <tuple>

#include "app/ui/ignores_keyboard_hosting_controller.h"
#include "platform/runtime/combine_latest.h"
#include "platform/runtime/merge.h"

namespace zorb::input {

// ---- Controller ----------------------------------------------------------------

ToolbarSupplementaryViewController::ToolbarSupplementaryViewController(ToolbarSupplementaryWindowDependencies dependencies)
    : d_(std::move(dependencies)), blurEffectView_(std::make_shared<appui::AnimatableVisualEffectView>()) {
  // `update` reads this limit back as the target of the opening animation, so the strength is set
  // in one place.
  blurEffectView_->maxEffectPercentage = kMaxEffectPercentage;
}

// Builds the blur first and the hosted panel second, so that the panel lies on top, then
// subscribes to the flag and the scene. The subscription comes last because its first value may
// arrive at once and `update` works on the views made here.
void ToolbarSupplementaryViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  root->addSubview(blurEffectView_);
  blurEffectView_->setFrame(root->bounds());
  blurEffectView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);

  // The panel keeps its place when a keyboard comes up.
  hosting_ = std::make_shared<appui::IgnoresKeyboardHostingController>(
      appui::ZorbDynamicTypeSizeModifier(ToolbarSupplementaryView(d_.panel), d_.textSize), true);
  // Containment order: the child is added before its view enters the hierarchy and is told of its
  // parent afterwards.
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->setBackgroundColor(ui::Color::clear());
  hosted->setFrame(root->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(hosted);
  hosting_->didMoveToParent(this);

  auto toolbar = d_.panel.toolbar;
  // Without a toolbar or either scene signal nothing is subscribed, even when `sceneIsActive` is
  // given, and `update` never runs.
  if (!toolbar || !d_.sceneDidBecomeActive || !d_.sceneWillResignActive) return;
  // Two signals without a payload become one stream of booleans: true on becoming active, false on
  // resigning.
  runtime::Publisher<bool> active = runtime::merge(d_.sceneDidBecomeActive->map([](std::monostate) { return true; }),
                                                   d_.sceneWillResignActive->map([](std::monostate) { return false; }));
  if (d_.sceneIsActive) {
    // The scene's state now, then each of its changes.
    sceneActive_ = std::make_shared<runtime::CurrentValueSubject<bool>>(d_.sceneIsActive());
    // The sink captures the subject itself rather than the controller, so it needs no lifetime
    // check.
    cancellables_.push_back(active.sink([subject = sceneActive_](const bool& v) { subject->send(v); }));
    active = runtime::Publisher<bool>(*sceneActive_);
  }
  runtime::Publisher<bool> presenting = toolbar->isPresentingSupplementaryPublisher();
  // The sink below captures a raw `this`. The token expires with the controller, and a value that
  // comes after that is dropped.
  std::weak_ptr<bool> alive = alive_;
  cancellables_.push_back(runtime::combineLatest(presenting, active).sink([this, alive](const std::tuple<bool, bool>& v) {
    if (alive.lock()) update(std::get<0>(v), std::get<1>(v));
  }));
}

void ToolbarSupplementaryViewController::update(bool presenting, bool active) {
  if (presenting && active) {
    // An earlier close left the alpha at 0; without this reset the effect would grow on an
    // invisible view.
    blurEffectView_->setAlpha(1);
    blurEffectView_->animateFraction(blurEffectView_->maxEffectPercentage);
  } else {
    blurEffectView_->animateFraction(0);
    fade(blurFade_, *blurEffectView_, 0, kBlurFadeDuration);
  }
  // Follows the scene alone: closing the panel in an active scene leaves this view at 1, and the
  // window's delayed hiding takes it off screen.
  if (view()) fade(viewFade_, *view(), active ? 1 : 0, kViewFadeDuration);
}

// Animates the alpha on the window's timeline. A view outside a window has no timeline, so it
// takes the final value at once. The animator is made at the first fade that finds a window and is
// kept in the caller's member for later fades.
void ToolbarSupplementaryViewController::fade(std::shared_ptr<ui::ViewAnimator>& animator, ui::View& view, double alpha,
                                              double duration) {
  ui::Window* window = view.window();
  if (!window) {
    view.setAlpha(alpha);
    return;
  }
  if (!animator) animator = ui::ViewAnimator::make(window->timeline(), view);
  ui::View* target = &view;
  animator->animate({.duration = duration, .delay = 0}, [target, alpha] { target->setAlpha(alpha); });
}

bool ToolbarSupplementaryViewController::accessibilityPerformEscape() {
  // Clearing the flag is enough: the subscriptions to it run the blur's fade and the window's
  // hiding.
  if (d_.panel.toolbar) d_.panel.toolbar->setPresentingSupplementary(false);
  ++screenChanged_;
  return true;
}

// ---- Window ----------------------------------------------------------------------

ToolbarSupplementaryWindow::ToolbarSupplementaryWindow(ui::Size screen, ui::EdgeInsets safeArea,
                                                       ui::Timeline& timeline, ui::TraitCollection traits,
                                                       ToolbarSupplementaryWindowDependencies dependencies)
    : ui::Window(screen, safeArea, timeline, traits), d_(std::move(dependencies)) {}

// A factory because the subscription needs a weak pointer to the window, which does not exist
// until a shared pointer owns it.
std::shared_ptr<ToolbarSupplementaryWindow> ToolbarSupplementaryWindow::create(
    ui::Size screen, ui::EdgeInsets safeArea, ui::Timeline& timeline, ui::TraitCollection traits,
    ToolbarSupplementaryWindowDependencies dependencies) {
  auto window =
      std::make_shared<ToolbarSupplementaryWindow>(screen, safeArea, timeline, traits, std::move(dependencies));
  window->setUserInteractionEnabled(false);
  window->setHidden(true);
  window->setRootViewController(window->toolbarSupplementaryViewController());
  std::weak_ptr<ToolbarSupplementaryWindow> weak = window;
  if (auto toolbar = window->d_.panel.toolbar) {
    // `dropFirst` skips the value the flag already has at subscription, so only later values reach
    // `presentingChanged`.
    window->cancellables_.push_back(toolbar->isPresentingSupplementaryPublisher().dropFirst().sink([weak](bool value) {
      if (auto self = weak.lock()) self->presentingChanged(value);
    }));
  }
  window->layoutIfNeeded();
  return window;
}

std::shared_ptr<ToolbarSupplementaryWindow> ToolbarSupplementaryWindow::createBeside(
    ui::Window& main, ToolbarSupplementaryWindowDependencies dependencies) {
  auto window = create(main.bounds().size, main.windowSafeAreaInsets(), main.timeline(), main.windowTraits(),
                       std::move(dependencies));
  window->setTextMeasurer(main.textMeasurer());
  window->setTintColor(main.tintColor());
  // `create` has already laid the window out, before it had the main window's text measurer and
  // tint, so it is laid out again with them.
  window->layoutIfNeeded();
  return window;
}

const std::shared_ptr<ToolbarSupplementaryViewController>& ToolbarSupplementaryWindow::toolbarSupplementaryViewController() {
  if (!controller_) controller_ = std::make_shared<ToolbarSupplementaryViewController>(d_);
  return controller_;
}

// Touches follow the flag at once, so a closing panel does not block the app below while it fades.
// Style is set before the window is shown, so that it does not appear in the wrong one.
void ToolbarSupplementaryWindow::presentingChanged(bool presenting) {
  setUserInteractionEnabled(presenting);
  if (presenting) {
    const bool companion = d_.isCompanionConversation && d_.isCompanionConversation();
    setOverrideUserInterfaceStyle(companion ? std::optional(ui::UserInterfaceStyle::dark) : std::nullopt);
    setHidden(false);
    return;
  }
  std::weak_ptr<ToolbarSupplementaryWindow> weak = std::static_pointer_cast<ToolbarSupplementaryWindow>(sharedSelf());
  // The 0.5 s wait outlasts the 0.35 s blur fade. The flag is read again when the wait ends:
  // closed at 0 and reopened at 0.2, the panel is presenting at 0.5 and stays visible. The weak
  // pointer keeps the pending call from prolonging the window's life.
  timeline().post(kHideDelay, [weak] {
    auto self = weak.lock();
    if (!self || !self->d_.panel.toolbar || self->d_.panel.toolbar->isPresentingSupplementary()) return;
    self->setHidden(true);
    self->setOverrideUserInterfaceStyle(std::nullopt);
  });
}

}  // namespace zorb::input
