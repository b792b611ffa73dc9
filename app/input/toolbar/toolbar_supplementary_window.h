// ToolbarSupplementaryWindow: the window of the composer's supplementary
// panel (ToolbarSupplementaryView), stacked over the app's main window at
// level 10000006 (setting another level does nothing) and covering the
// screen. It is hidden and takes no touches while the panel is closed. When
// the toolbar's `isPresentingSupplementary` turns true it takes touches,
// turns dark in a companion conversation (else follows the app), and shows;
// when it turns false it stops taking touches at once and, 0.5 s later, if
// the flag is still false, hides and drops its style. The flag's value when
// the window is made is not acted on. The window is modal for accessibility.
//
// ToolbarSupplementaryViewController, its root: a full-window blur under the
// panel. While the panel is open and the scene active, the blur shows and
// springs to 30 percent; otherwise it springs to nothing and fades out over
// 0.35 s. The whole view fades to the scene's activity over 0.2 s. Nothing
// changes until the scene's activity has been reported once. The assistive
// escape closes the panel and announces a screen change.
//
// Lives on the main loop. The window owns its controller; subscriptions hold
// their owners weakly.
//
//   auto panel = ToolbarSupplementaryWindow::createBeside(mainWindow, {.panel = env, ...});
//   stack.add(panel, panel->windowLevel());   // starts hidden
//   toolbar->setPresentingSupplementary(true);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "app/input/toolbar/supplementary_view.h"
#include "app/ui/animatable_visual_effect_view.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

inline constexpr double kToolbarSupplementaryWindowLevel = 10000006;

struct ToolbarSupplementaryWindowDependencies {
  // The panel's neighbours; its toolbar view model drives the window.
  SupplementaryEnvironment panel;
  // Asked each time the panel opens: a companion conversation is selected.
  std::function<bool()> isCompanionConversation;
  // The user's text-size override, applied to the whole panel; empty: the
  // system's text size.
  appui::TextSizeOverride textSize;
  // The app's scene signals; none: never reported.
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  std::optional<runtime::Publisher<std::monostate>> sceneWillResignActive;
  // Whether the scene is active now. The scene becomes active once, at
  // launch, often before the panel's view loads: with this the panel starts
  // from the scene's state instead of waiting for its next change, which
  // would leave the blur under the panel off until the app went to the
  // background and back. None: the panel waits for the signals.
  std::function<bool()> sceneIsActive;
};

class ToolbarSupplementaryViewController final : public ui::ViewController {
 public:
  static constexpr double kMaxEffectPercentage = 0.3;
  static constexpr double kBlurFadeDuration = 0.35;
  static constexpr double kViewFadeDuration = 0.2;

  explicit ToolbarSupplementaryViewController(ToolbarSupplementaryWindowDependencies dependencies);
  std::string className() const override { return "ToolbarSupplementaryViewController"; }

  void loadView() override;
  // The assistive escape: closes the panel; always handled.
  bool accessibilityPerformEscape();
  int screenChangedAnnouncements() const { return screenChanged_; }

  appui::AnimatableVisualEffectView& blurEffectView() const { return *blurEffectView_; }
  // The animators of the blur's and the view's fades; none before the first.
  const std::shared_ptr<ui::ViewAnimator>& blurFadeAnimator() const { return blurFade_; }
  const std::shared_ptr<ui::ViewAnimator>& viewFadeAnimator() const { return viewFade_; }

 private:
  void update(bool presenting, bool active);
  void fade(std::shared_ptr<ui::ViewAnimator>& animator, ui::View& view, double alpha, double duration);

  ToolbarSupplementaryWindowDependencies d_;
  std::shared_ptr<appui::AnimatableVisualEffectView> blurEffectView_;
  std::shared_ptr<ui::HostingController> hosting_;
  std::shared_ptr<ui::ViewAnimator> blurFade_;
  std::shared_ptr<ui::ViewAnimator> viewFade_;
  // The scene's activity, seeded from `sceneIsActive` when given.
  std::shared_ptr<runtime::CurrentValueSubject<bool>> sceneActive_;
  int screenChanged_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  runtime::CancellableSet cancellables_;
};

class ToolbarSupplementaryWindow final : public ui::Window {
 public:
  static constexpr double kHideDelay = 0.5;

  // Made hidden, with its controller as root and subscribed to the flag.
  static std::shared_ptr<ToolbarSupplementaryWindow> create(ui::Size screen, ui::EdgeInsets safeArea,
                                                            ui::Timeline& timeline, ui::TraitCollection traits,
                                                            ToolbarSupplementaryWindowDependencies dependencies);
  // One beside `main` in its scene: its size, safe area, clock, traits,
  // text measurer and tint.
  static std::shared_ptr<ToolbarSupplementaryWindow> createBeside(ui::Window& main,
                                                                  ToolbarSupplementaryWindowDependencies dependencies);
  ToolbarSupplementaryWindow(ui::Size screen, ui::EdgeInsets safeArea, ui::Timeline& timeline,
                             ui::TraitCollection traits, ToolbarSupplementaryWindowDependencies dependencies);
  std::string className() const override { return "ToolbarSupplementaryWindow"; }

  double windowLevel() const { return kToolbarSupplementaryWindowLevel; }
  void setWindowLevel(double) {}
  // Assistive technologies ignore the windows behind it.
  const bool accessibilityViewIsModal = true;

  // Made on first use.
  const std::shared_ptr<ToolbarSupplementaryViewController>& toolbarSupplementaryViewController();

 private:
  void presentingChanged(bool presenting);

  ToolbarSupplementaryWindowDependencies d_;
  std::shared_ptr<ToolbarSupplementaryViewController> controller_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::input
