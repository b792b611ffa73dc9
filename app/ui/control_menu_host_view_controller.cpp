/*
 * Shows a menu on an overlay made of a blur view at the back and a hosted declarative panel in
 * front. Presenting measures the content, computes a layout and publishes a state; dismissing
 * publishes an empty one. menuStateChanged turns either into blur, touch handling and a rebuilt
 * panel. The displayed state outlives the published one while the panel closes, which is why
 * isPresented_ is kept apart from displayed_. A window is needed to present, as the size, the
 * keyboard and the timeline come from it.
 */
#include "app/ui/control_menu_host_view_controller.h"

#include <algorithm>

#include "app/ui/control_menu_button.h"
#include "app/ui/control_menu_layout_calculator.h"
#include "app/ui/glass_modifier.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// Seconds. The blur's fade and the panel's removal share this delay, so the panel stays hosted
// while it springs out.
constexpr double kRemovalDelay = 0.35;

}  // namespace

const ui::EnvironmentKey<std::function<void()>>& ControlMenuEnvironment::controlMenuDismiss() {
  static const ui::EnvironmentKey<std::function<void()>> key{"controlMenuDismiss", [] {}};
  return key;
}

const ui::EnvironmentKey<bool>& ControlMenuEnvironment::isControlMenuPresenting() {
  static const ui::EnvironmentKey<bool> key{"isControlMenuPresenting", false};
  return key;
}

const ui::EnvironmentKey<std::shared_ptr<ControlMenuHost>>& ControlMenuEnvironment::controlMenuHost() {
  static const ui::EnvironmentKey<std::shared_ptr<ControlMenuHost>> key{"controlMenuHost", nullptr};
  return key;
}

ControlMenuHostViewController::ControlMenuHostViewController(std::shared_ptr<ControlMenuHost> host)
    : host_(std::move(host)), blurEffectView_(std::make_shared<AnimatableVisualEffectView>()) {
  // A starting value only: present sets the strength again for whichever blur kind it is given.
  blurEffectView_->maxEffectPercentage = 0.08;
}

ControlMenuHostViewController::~ControlMenuHostViewController() { *alive_ = false; }

void ControlMenuHostViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  root->setBackgroundColor(ui::Color::clear());
  setView(root);
  blurEffectView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  blurEffectView_->setFrame(root->bounds());
  root->addSubview(blurEffectView_);

  hostingController_ = std::make_shared<ui::HostingController>(ZStack({}));
  addChild(hostingController_);
  auto hosted = hostingController_->viewShared();
  hosted->setBackgroundColor(ui::Color::clear());
  // The panel lays itself out in screen coordinates, keyboard or not.
  hostingController_->hostingView().respectsSafeArea = false;
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  hosted->setFrame(root->bounds());
  root->addSubview(hosted);

  // Callbacks that may outlast the controller keep this weak token and lock it before they touch
  // this.
  std::weak_ptr<bool> alive = alive_;
  // Subscribed last because the publisher repeats its current value to a new subscriber, and
  // menuStateChanged uses the root view, the blur view and the hosting controller.
  cancellables_.push_back(menuStatePublisher.sink([this, alive](const std::optional<ControlMenuState>& s) {
    if (alive.lock()) menuStateChanged(s);
  }));
}

void ControlMenuHostViewController::viewDidLoad() {
  if (host_) host_->hostViewController = std::static_pointer_cast<ControlMenuHostViewController>(shared_from_this());
  blurFraction_ = 0;
  blurEffectView_->setAlpha(0);
  // With no menu up, touches must pass through the overlay to the app beneath; menuStateChanged
  // switches this on for a menu.
  view()->setUserInteractionEnabled(false);
}

void ControlMenuHostViewController::viewWillAppear(bool) { observeKeyboard(); }

void ControlMenuHostViewController::viewDidAppear(bool) { observeKeyboard(); }

// Called from both appearance hooks and from present because the window may be missing at first.
// It registers once, on the first call that finds a window.
void ControlMenuHostViewController::observeKeyboard() {
  ui::Window* w = isViewLoaded() ? view()->window() : nullptr;
  if (observingKeyboard_ || !w) return;
  observingKeyboard_ = true;
  std::weak_ptr<bool> alive = alive_;
  // This only records the height for the next present; a menu already on screen keeps its layout.
  keyboardToken_ = w->observeKeyboard([this, alive, w](const ui::KeyboardNotification& n) {
    if (!alive.lock()) return;
    switch (n.event) {
      // Both carry the keyboard's end frame.
      case ui::KeyboardEvent::willShow:
      case ui::KeyboardEvent::willChangeFrame:
        // In a window 844 high, a keyboard whose top is at 508 gives 336; one moved below the
        // window gives 0, not a negative height. A null frame keeps the last height.
        if (!n.endFrame.isNull()) keyboardHeight_ = std::max(0.0, w->bounds().height() - n.endFrame.minY());
        break;
      case ui::KeyboardEvent::willHide:
        keyboardHeight_ = 0;
        break;
      default:
        break;
    }
  });
}

void ControlMenuHostViewController::present(ControlMenu::EdgePreference edgePreference,
                                            const ControlMenu::Blur& blur, ui::UserInterfaceStyle colorScheme,
                                            std::function<void()> onDismiss,
                                            const std::function<ui::Node()>& content,
                                            const ui::Rect& anchorRect) {
  ui::Window* w = view()->window();
  // Without a window nothing is published and onDismiss is not called.
  if (!w) return;
  observeKeyboard();

  // An unspecified scheme counts as light here.
  ui::UserInterfaceStyle wanted =
      colorScheme == ui::UserInterfaceStyle::dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  if (hostingController_->overrideUserInterfaceStyle() != wanted) hostingController_->setOverrideUserInterfaceStyle(wanted);

  // This must come before the state is sent, because menuStateChanged reads maxEffectPercentage to
  // start the blur. An effect set by one menu stays for later menus that give only a fraction.
  switch (blur.kind) {
    case ControlMenu::Blur::Kind::fraction:
      blurEffectView_->maxEffectPercentage = blur.fraction;
      break;
    case ControlMenu::Blur::Kind::style:
      blurEffectView_->setBlurEffect(ui::VisualEffect{blur.style});
      blurEffectView_->maxEffectPercentage = blur.fraction;
      break;
    case ControlMenu::Blur::Kind::none:
      blurEffectView_->maxEffectPercentage = 0;
      break;
  }

  // The content is built once and the same node is measured and shown. The 8 points of padding are
  // part of the measured size.
  ui::Node panel = VStack({.spacing = 0}, {content()}).padding(8);
  auto layout = ControlMenuLayoutCalculator::calculateLayout(
      [this, &panel](ui::Size fit) {
        // Measured inside this view, so its text takes the window's metrics.
        auto measure = std::make_shared<ui::HostingView>(panel.fixedSize());
        // The measuring view stays hidden and is removed before the size is returned, so it never
        // shows.
        measure->setHidden(true);
        view()->addSubview(measure);
        ui::Size size = measure->sizeThatFits(fit);
        measure->removeFromSuperview();
        return size;
      },
      edgePreference, anchorRect, keyboardHeight_, *w);
  // Sent before onDismiss is subscribed: in the other order the subscriber would first be handed
  // the earlier empty state, take it for a dismissal and run onDismiss at once.
  menuStatePublisher.send(ControlMenuState{colorScheme, panel, layout});

  // The publisher first repeats the state just sent (dropped as a repeat of
  // "shown"); the next "not shown" is this menu's dismissal.
  onDismissCancellable_ = menuStatePublisher.map([](const std::optional<ControlMenuState>& s) { return s.has_value(); })
                              .removeDuplicates()
                              .filter([](bool shown) { return !shown; })
                              .first()
                              .sink([onDismiss = std::move(onDismiss)](bool) {
                                if (onDismiss) onDismiss();
                              });
}

void ControlMenuHostViewController::dismiss() { menuStatePublisher.send(std::nullopt); }

void ControlMenuHostViewController::dismissFromOwner() {
  menuStatePublisher.send(std::nullopt);
  onDismissCancellable_.cancel();
}

bool ControlMenuHostViewController::accessibilityPerformEscape() {
  // Returning false tells the system that the escape gesture was not handled here.
  if (!menuStatePublisher.value()) return false;
  menuStatePublisher.send(std::nullopt);
  onDismissCancellable_.cancel();
  return true;
}

void ControlMenuHostViewController::menuStateChanged(const std::optional<ControlMenuState>& state) {
  isPresented_ = state.has_value();
  if (state) {
    blurEffectView_->setAlpha(1);
    blurFraction_ = blurEffectView_->maxEffectPercentage;
    blurEffectView_->animateFraction(blurFraction_);
    view()->setUserInteractionEnabled(true);
    // Drops the removal left by an earlier dismissal; otherwise a menu opened within 0.35 s of it
    // would be taken down by the old job.
    removal_ = {};
    displayed_ = state;
  } else {
    blurFraction_ = 0;
    blurEffectView_->animateFraction(0);
    // The fade and the delayed removal need the window's timeline; without a window the overlay is
    // cleared at once.
    if (ui::Window* w = view()->window()) {
      auto animator = ui::ViewAnimator::make(w->timeline(), *blurEffectView_);
      animator->animate({.duration = kRemovalDelay, .delay = 0, .timing = ui::Timing::easeInOut()},
                        [this] { blurEffectView_->setAlpha(0); });
      std::weak_ptr<bool> alive = alive_;
      removal_ = w->timeline().schedule(kRemovalDelay, [this, alive] {
        if (!alive.lock()) return;
        displayed_.reset();
        rebuildPanel();
      });
    } else {
      blurEffectView_->setAlpha(0);
      displayed_.reset();
    }
    view()->setUserInteractionEnabled(false);
  }
  // After a dismissal displayed_ is normally still set, so this rebuild gives the panel presented
  // = false and starts its spring-out; the scheduled rebuild later empties the host.
  rebuildPanel();
}

void ControlMenuHostViewController::rebuildPanel() {
  if (!hostingController_) return;
  if (!displayed_) {
    // An empty stack rather than an empty node: the host keeps the old
    // subviews when the root turns into an empty node.
    hostingController_->setRoot(ZStack({}));
    return;
  }
  const auto& layout = displayed_->layout;
  const bool showing = isPresented_;
  std::weak_ptr<bool> alive = alive_;
  std::function<void()> close = [this, alive] {
    if (alive.lock()) dismiss();
  };
  ControlMenuScheduler scheduler = [](double, std::function<void()> job) { job(); };
  if (ui::Window* w = view()->window()) {
    ui::Timeline* timeline = &w->timeline();
    // The job is not tied to removal_ or to the alive token, so a row's action still runs although
    // its menu is closing.
    scheduler = [timeline](double seconds, std::function<void()> job) { timeline->post(seconds, std::move(job)); };
  }
  // A compromised layout is shorter than its content, so the content has to scroll inside the
  // panel's height.
  ui::Node body = layout.isCompromised ? ScrollView(ui::ScrollAxis::vertical, displayed_->content, false)
                                       : displayed_->content;
  // The panel's own surface swallows taps; every other tap on the overlay
  // reaches the full-screen backdrop and dismisses. A new panel starts
  // hidden and springs in; a dismissed one springs out before it goes.
  const bool presented = showing;
  ui::Node panel = Component([body, layout, presented, close, scheduler](ui::BuildContext& ctx) {
    auto isShowing = ctx.state<bool>(false);
    const bool shown = isShowing.get();
    // Shared by onAppear and onChange. The first build draws the panel at scale 0, blurred by 10
    // and 32 points low; onAppear then springs it to its resting look. When state and presented
    // already agree, nothing animates.
    auto follow = [isShowing, presented] {
      if (isShowing.get() == presented) return;
      ui::withAnimation(ui::Animation::spring(0.3, 0.73), [&] { isShowing.set(presented); });
    };
    // Below system version 26 a scrolling panel gets glass that is not interactive; other panels
    // get interactive glass on each version.
    const bool interactive = ctx.environment(ui::SystemVersion::key()).isAtLeast(26) || !layout.isCompromised;
    ui::Node glazed = glassEffect(
        body.frame(std::nullopt, std::nullopt, layout.rect.width(), std::nullopt, std::nullopt, layout.rect.height()),
        {.isEnabled = true, .shape = GlassShape::roundedRectangle(24), .isInteractive = interactive});
    // Hit testing follows presented, not the animated state, so a panel stops taking taps as soon
    // as it starts to close.
    return glazed.onTapGesture([] {})
        .environment(ControlMenuEnvironment::controlMenuDismiss(), close)
        .environment(controlMenuSchedulerKey(), scheduler)
        .scaleEffect(shown ? 1 : 0, layout.anchor)
        .opacity(shown ? 1 : 0)
        .blur(shown ? 0 : 10)
        .offset(0, shown ? 0 : 32)
        .allowsHitTesting(presented)
        .onAppear(follow)
        .onChange<bool>(presented, [follow](const bool&, const bool&) { follow(); })
        .accessibilityIdentifier("controlMenuPanel");
  });
  // Padding rather than an offset places the panel, so its views (and their
  // hit areas) sit where it is drawn; a menu reaching past the screen's
  // top-leading corner keeps the remainder as an offset.
  const double x = layout.rect.minX(), y = layout.rect.minY();
  // For a rect at x = -12, y = 40 the offset is (-12, 0) and the padding is 40 on top and 0 at the
  // leading edge.
  ui::Node placed = panel.offset(std::min(0.0, x), std::min(0.0, y))
                        .padding(ui::EdgeInsets{std::max(0.0, y), std::max(0.0, x), 0, 0})
                        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                               ui::Alignment::topLeading());
  // The clear colour gives the stack a full-screen area to tap. The layout is in window
  // coordinates, so the stack ignores the safe area; otherwise the panel would be shifted by the
  // insets.
  hostingController_->setRoot(ZStack(ui::Alignment::topLeading(),
                                     {ColorNode(ui::Color::clear()).accessibilityIdentifier("controlMenuBackdrop"),
                                      placed})
                                  .onTapGesture(close)
                                  .ignoresSafeArea());
}

void ControlMenuHost::present(ControlMenu::EdgePreference edgePreference, const ControlMenu::Blur& blur,
                              ui::UserInterfaceStyle colorScheme, std::function<void()> onDismiss,
                              const std::function<ui::Node()>& content, const ui::Rect& anchorRect) {
  // The host holds the controller weakly; once it is gone the call ends here and onDismiss is not
  // run.
  if (auto host = hostViewController.lock()) {
    host->present(edgePreference, blur, colorScheme, std::move(onDismiss), content, anchorRect);
  }
}

}  // namespace zorb::appui
