// NavigationBarViewController: the top bar as a layer of its own over the
// whole chat screen. Its root, a pass-through view, takes touches only
// inside the frame the bar reports and lets every other touch fall through
// to the screens below. It mirrors the main screen's state into the bar
// (page, pager progress, sign-in, temporary chat, presented layers), turns
// the bar's taps into page requests and new conversations, marks the Lumora
// and Companions tabs seen when their pages are reached, and reports the
// bar's sizes and frame on the navigation bar view model.
//
// Lives on the main loop; made by the main screen's factory for the layer
// over the chat. Subscriptions hold the controller weakly.
//
//   auto bar = NavigationBarViewController::create(dependencies);
//   parent->addChild(bar);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/chat/chat_screen_state.h"
#include "app/session/credentials.h"
#include "app/shell/navigation/navigation_bar_view.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::models {
struct Conversation;
}  // namespace zorb::models

namespace zorb::shell {
class MainViewModel;
}  // namespace zorb::shell

namespace zorb::shell::navigation {

struct NavigationBarDependencies {
  std::shared_ptr<MainViewModel> mainViewModel;
  std::shared_ptr<chat::NavigationBarViewModel> navigationBarViewModel;
  // The session's credentials (signed in when they are an account's).
  const runtime::CurrentValueSubject<std::optional<session::Credentials>>* credentials = nullptr;
  // The chat screen's temporary-chat flag.
  runtime::CurrentValueSubject<bool>* isTemporaryChat = nullptr;
  std::function<bool(const std::string& gate)> checkGate;
  // The integer "navigation_companions_badge_after_app_opened_n_times" of
  // the dynamic config "general"; none gives 5.
  std::function<std::optional<long>()> companionsBadgeThreshold;
  // The "Sign in" button's action.
  std::function<void()> signIn;
  // One light impact of the app's shared generator (each tap plays it while
  // the user's general haptics are on); none: no haptics.
  std::function<void()> lightImpact;
  // The system version the bar is drawn for; none: the environment's.
  std::optional<ui::SystemVersion> systemVersion;
};

// The bar's root view: hit only inside the bar's frame, compared in window
// coordinates (the frame the bar reports is in window coordinates too).
class NavigationBarPassthroughView final : public ui::View {
 public:
  explicit NavigationBarPassthroughView(std::shared_ptr<chat::NavigationBarViewModel> model)
      : model_(std::move(model)) {}
  std::string className() const override { return "NavigationBarPassthroughView"; }
  ui::View* hitTest(ui::Point p) override;
  // While the bar is faded out for the full-screen mode every touch passes
  // through it to the page beneath (the appearance editor's Cancel and
  // Done lie where the bar was).
  void setFadedOut(bool faded) { fadedOut_ = faded; }

 private:
  std::shared_ptr<chat::NavigationBarViewModel> model_;
  bool fadedOut_ = false;
};

class NavigationBarViewController final : public ui::ViewController {
 public:
  static std::shared_ptr<NavigationBarViewController> create(NavigationBarDependencies dependencies);
  std::string className() const override { return "NavigationBarViewController"; }

  void loadView() override;
  void viewDidLayoutSubviews() override;

  const BarSnapshot& snapshot() const { return snapshot_; }
  GlassSegmentsModel& glassSegments() { return *glass_; }
  // What the bar's buttons and segments do; the view calls them on taps.
  void tap(BarButton button);
  // Draws the bar again (its gates are read at every drawing).
  void refresh() { rebuild(); }
  void setSystemVersion(std::optional<ui::SystemVersion> version) {
    deps_.systemVersion = version;
    rebuild();
  }
  void tapSegment(int position);
  // A whole position written by the segments asks the pager for that page;
  // fractions do nothing.
  void writeSelection(double position);
  // A finger sliding along the segments: taps are off from its first move
  // until 0.1 s after it is lifted; the indicator follows the segment under
  // it, and the one it is lifted on is selected. Points are in the strip's
  // coordinates.
  void dragSegments(ui::Point location);
  void endSegmentsDrag(ui::Point location);

 private:
  explicit NavigationBarViewController(NavigationBarDependencies dependencies);
  void subscribe();
  void rebuild();
  void markPageVisited(appui::SidebarLayout page);
  void refreshBadges();
  void refreshCompanionTitle();
  void refreshComposeSlot(const models::Conversation& selected);
  void haptic();
  void reportBarGeometry();

  NavigationBarDependencies deps_;
  BarSnapshot snapshot_;
  BarCallbacks callbacks_;
  std::shared_ptr<ui::HostingController> host_;
  std::unique_ptr<GlassSegmentsModel> glass_;
  bool showLumoraSparkles_ = true;
  bool allowButtonPress_ = true;
  bool rebuilding_ = false;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::shell::navigation
