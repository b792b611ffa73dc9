// ControlMenuHostViewController: the one full-screen overlay that shows
// every control menu of the app. The main screen lays its view over all its
// other children; while no menu is shown it is transparent to touches and
// shows nothing. `present` places the menu next to its source (through
// ControlMenuLayoutCalculator), over a blurred backdrop that dismisses it on
// a tap; clearing the published state dismisses it, runs the presenter's
// `onDismiss` once, and removes the panel 0.35 s later (a presentation in
// between keeps it).
//
// Lives on the main loop, in a window (its timeline runs the deferrals).
// Registers itself with the app's ControlMenuHost (handed to it) when its
// view loads; the host holds it weakly. The app hands the same host to the
// views of its windows (ControlMenuEnvironment::controlMenuHost), through
// which controlMenu reaches the overlay.
//
//   auto host = std::make_shared<ControlMenuHost>();
//   auto overlay = std::make_shared<ControlMenuHostViewController>(host);
//   mainScreen->addChild(overlay);  // view over all other children
//   host->present(ControlMenu::EdgePreference::automatic,
//       ControlMenu::Blur::withFraction(0.08), UserInterfaceStyle::light,
//       [&] { isPresented = false; }, [] { return Text("Rename"); }, sourceFrame);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/animatable_visual_effect_view.h"
#include "app/ui/control_menu.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

// The menu being shown: its colour scheme, padded content and placement.
struct ControlMenuState {
  ui::UserInterfaceStyle colorScheme = ui::UserInterfaceStyle::light;
  ui::Node content;
  ControlMenu::Layout layout;
};

class ControlMenuHost;

// Environment values of menu contents and source views.
struct ControlMenuEnvironment {
  // The app's way to its overlay, which a source's menu is shown by; none
  // by default (a menu then shows nothing).
  static const ui::EnvironmentKey<std::shared_ptr<ControlMenuHost>>& controlMenuHost();
  // Closes the menu showing the content; does nothing outside a menu.
  static const ui::EnvironmentKey<std::function<void()>>& controlMenuDismiss();
  // True on a source view's subtree while its menu is shown.
  static const ui::EnvironmentKey<bool>& isControlMenuPresenting();
};

class ControlMenuHostViewController : public ui::ViewController {
 public:
  // Registers with `host` when its view loads; none: registers nowhere.
  explicit ControlMenuHostViewController(std::shared_ptr<ControlMenuHost> host = nullptr);
  ~ControlMenuHostViewController() override;
  std::string className() const override { return "ControlMenuHostViewController"; }

  // Shows a menu built by `content` next to `anchorRect` (window
  // coordinates); `onDismiss` runs once when this menu is dismissed. A
  // presentation while a menu is shown replaces it without closing.
  void present(ControlMenu::EdgePreference edgePreference, const ControlMenu::Blur& blur,
               ui::UserInterfaceStyle colorScheme, std::function<void()> onDismiss,
               const std::function<ui::Node()>& content, const ui::Rect& anchorRect);
  // Closes the shown menu (its `onDismiss` runs); nothing when none is shown.
  void dismiss();
  // Closes the shown menu because its owner did; `onDismiss` still runs.
  void dismissFromOwner();

  // The menu being shown; empty while none is.
  runtime::CurrentValueSubject<std::optional<ControlMenuState>> menuStatePublisher{std::nullopt};

  double keyboardHeight() const { return keyboardHeight_; }
  // Fraction of full strength the backdrop is driven to while shown.
  double maxEffectPercentage() const { return blurEffectView_->maxEffectPercentage; }
  // Fraction of full strength the backdrop is springing to (or rests at).
  double blurFraction() const { return blurFraction_; }
  AnimatableVisualEffectView& blurEffectView() const { return *blurEffectView_; }
  ui::HostingController* hostingController() const { return hostingController_.get(); }
  // Whether the panel is still in the tree (true for 0.35 s after a dismissal).
  bool isPanelShown() const { return displayed_.has_value(); }

  void loadView() override;
  void viewDidLoad() override;
  // Keyboard changes are followed from the first appearance in a window.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // The accessibility escape gesture: closes a shown menu and answers true.
  bool accessibilityPerformEscape();

 private:
  void menuStateChanged(const std::optional<ControlMenuState>& state);
  void rebuildPanel();
  void observeKeyboard();

  std::shared_ptr<ControlMenuHost> host_;
  std::shared_ptr<AnimatableVisualEffectView> blurEffectView_;
  std::shared_ptr<ui::HostingController> hostingController_;
  double keyboardHeight_ = 0;
  double blurFraction_ = 0;
  runtime::CancellableSet cancellables_;
  runtime::Cancellable onDismissCancellable_;
  ui::ObserverToken keyboardToken_;
  bool observingKeyboard_ = false;
  std::optional<ControlMenuState> displayed_;
  bool isPresented_ = false;
  ui::TimerHandle removal_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The way to the app's overlay: one per app, made by the app, holding the
// overlay weakly once it has registered. Main loop.
class ControlMenuHost {
 public:
  std::weak_ptr<ControlMenuHostViewController> hostViewController;
  // Forwards to the registered overlay; does nothing without one.
  void present(ControlMenu::EdgePreference edgePreference, const ControlMenu::Blur& blur,
               ui::UserInterfaceStyle colorScheme, std::function<void()> onDismiss,
               const std::function<ui::Node()>& content, const ui::Rect& anchorRect);
};

}  // namespace zorb::appui
