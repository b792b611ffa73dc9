// NavigationBarSupplementaryWindow: the window of the top bar's drop-down
// panel, stacked above the main window at level 10000006 (setting another
// level does nothing). It is shown and takes touches only while the panel
// is open: it takes touches and shows at once when the flag becomes true;
// when it becomes false it refuses touches at once and hides 0.5 s later
// if the flag is still false then.
//
// NavigationBarSupplementaryViewController, its root: a full-window blur
// under the panel's content (NavigationBarSupplementaryView). The blur's
// amount springs between nothing and 40 percent of a regular blur as the
// panel opens and closes; when the scene resigns active the view fades out
// in 0.2 s, and when it becomes active again the blur is set anew for the
// flag and the view fades back in.
//
// Lives on the main loop. The window owns the controller; subscriptions
// hold the window or the controller weakly. The flag's value at the time
// of subscribing is not acted on.
//
//   auto panel = NavigationBarSupplementaryWindow::create(screen, insets, timeline, neighbours);
//   stack.add(panel, panel->windowLevel());   // starts hidden
//   bar->isPresentingSupplementary.send(true);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/shell/navigation/navigation_bar_supplementary_view.h"
#include "app/ui/spring_animator.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::navigation {

inline constexpr double kSupplementaryWindowLevel = 10000006;
inline constexpr double kBlurFractionCompleteMax = 0.4;

struct SupplementaryWindowDependencies {
  SupplementaryPanel panel;
  // The selected conversation's server id, read at each build.
  std::function<std::optional<std::string>()> selectedConversationID;
  std::optional<std::string> shortVersion;
  std::optional<std::string> build;
  // The user's text-size override, applied to the whole panel; empty: the
  // system's text size.
  appui::TextSizeOverride textSize;
  // The app's scene signals; none: the scene never changes.
  runtime::PassthroughSubject<std::monostate>* sceneDidBecomeActive = nullptr;
  runtime::PassthroughSubject<std::monostate>* sceneWillResignActive = nullptr;
};

class NavigationBarSupplementaryViewController final : public ui::ViewController {
 public:
  static std::shared_ptr<NavigationBarSupplementaryViewController> create(SupplementaryWindowDependencies dependencies,
                                                                          ui::Timeline& timeline);
  ~NavigationBarSupplementaryViewController() override;
  std::string className() const override { return "NavigationBarSupplementaryViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

  // Stops the blur's spring and sets its amount for the flag as it is.
  void resetBlurAnimator();
  // The accessibility escape: closes the panel; always handled.
  bool accessibilityPerformEscape();
  // Builds the panel again from the current settings and flags.
  void rebuild();

  ui::VisualEffectView& blurView() { return *blur_; }
  // The blur's current amount (0 ... 0.4).
  double blurFraction() const { return blur_->effectFraction; }
  // Whether the blur's spring asks for frames (only while it moves).
  bool blurAsksForFrames() const { return spring_->displayLink() && spring_->displayLink()->isRunning(); }
  const SupplementarySnapshot& snapshot() const { return snapshot_; }

 private:
  NavigationBarSupplementaryViewController(SupplementaryWindowDependencies dependencies, ui::Timeline& timeline);
  void bind();
  // The panel's content under the user's text size.
  ui::Node panelRoot() const;
  void springBlur(bool presenting);
  void fadeView(double alpha);

  SupplementaryWindowDependencies deps_;
  ui::Timeline& timeline_;
  SupplementarySnapshot snapshot_;
  std::shared_ptr<ui::VisualEffectView> blur_ = std::make_shared<ui::VisualEffectView>();
  std::shared_ptr<appui::SpringAnimator<double>> spring_;
  std::shared_ptr<ui::HostingController> host_;
  runtime::CancellableSet cancellables_;
};

class NavigationBarSupplementaryWindow final : public ui::Window {
 public:
  // Made hidden, with its controller as root and subscribed to the flag.
  static std::shared_ptr<NavigationBarSupplementaryWindow> create(ui::Size screen, ui::EdgeInsets safeArea,
                                                                  ui::Timeline& timeline, ui::TraitCollection traits,
                                                                  SupplementaryWindowDependencies dependencies);
  NavigationBarSupplementaryWindow(ui::Size screen, ui::EdgeInsets safeArea, ui::Timeline& timeline,
                                   ui::TraitCollection traits, SupplementaryWindowDependencies dependencies);
  std::string className() const override { return "NavigationBarSupplementaryWindow"; }

  // Always the panel's level; setting another does nothing.
  double windowLevel() const { return kSupplementaryWindowLevel; }
  void setWindowLevel(double) {}

  // One beside `main` in its scene: its size, safe area, clock, traits,
  // text measurer and tint.
  static std::shared_ptr<NavigationBarSupplementaryWindow> createBeside(ui::Window& main,
                                                                        SupplementaryWindowDependencies dependencies);

  // Opens the panel with the blur at rest (for pictures of the open panel).
  void presentSettled();

  // Created on first use.
  const std::shared_ptr<NavigationBarSupplementaryViewController>& navigationBarSupplementaryViewController();
  // Each new value of the panel's flag.
  void setPresenting(bool presenting);

 private:
  SupplementaryWindowDependencies deps_;
  std::shared_ptr<NavigationBarSupplementaryViewController> controller_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::shell::navigation
