// SceneDelegate: the delegate of every window scene. At connection it makes
// the one window with the root view controller, makes it visible (which
// loads the root controller, so its subscriptions to the app view model
// exist) and only then routes what came with the connection: the universal
// link, the opened URL and the tapped notification. It also does the
// once-per-launch set-up that needs a scene (the image pipeline, a one-time
// clean-up of the app's temporary folder, tips, the ad network's conversion
// value until one update succeeded, the app-open count) and turns
// scene activity into signals on the app view model and the analytics
// layer's timing records. Once connected it follows the platform's
// life-cycle notifications: the app leaving the screen (the desktop window
// hidden or minimised, as a phone's home gesture does) resigns the scene's
// activity, and coming back makes it active again.
//
// Lives on the main loop; the temporary-file clean-up runs on the
// background pool.
//
//   SceneDelegate scene(dependencies);
//   scene.connect(options);
//   scene.openURLContexts({{"orda-zorb://voice-mode"}});
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/session/zorb_model.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/startup/root_view_controller.h"
#include "app/shell/view_model.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/main_loop.h"
#include "platform/analytics/ad_network_attribution.h"
#include "platform/ui/views/tips_center.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_scene.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::shell {

inline constexpr std::string_view kDidCleanUnwantedAssetsKey = "didCleanUnwantedAssets";

struct SceneDependencies {
  runtime::MainLoop* loop = nullptr;
  runtime::Executor* background = nullptr;
  ViewModel* viewModel = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  foundation::UserDefaults* store = nullptr;
  // The window of the scene, not yet visible.
  std::function<std::shared_ptr<ui::Window>()> makeWindow;
  std::function<std::shared_ptr<RootViewController>()> makeRoot;
  std::function<DeeplinkManager*()> links;
  std::function<NotificationsManager*()> notifications;
  // Installs the shared image pipeline with its disk cache.
  std::function<void()> configureImagePipeline;
  // The app's own temporary folder (in its home), cleaned once.
  std::optional<std::filesystem::path> temporaryFolder;
  telemetry::ZorbAnalytics* analytics = nullptr;
  // The tips framework and the ad network's attribution; none: skipped.
  ui::TipsCenter* tips = nullptr;
  analytics::AdNetworkAttribution* adNetwork = nullptr;
  // Whether the voice screen is shown (the main screen's, when it exists).
  std::function<bool()> isVoicePresented;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // Where the platform posts the app's life-cycle notifications, on the
  // main loop (kApplicationWillResignActive as it leaves the screen,
  // kApplicationDidBecomeActive as it comes back); none: not followed.
  foundation::NotificationCenter* lifecycle = nullptr;
};

class SceneDelegate {
 public:
  explicit SceneDelegate(SceneDependencies dependencies);
  ~SceneDelegate();
  SceneDelegate(const SceneDelegate&) = delete;
  SceneDelegate& operator=(const SceneDelegate&) = delete;

  void connect(const ui::SceneConnectionOptions& options);
  void openURLContexts(const std::vector<ui::OpenURLContext>& contexts);
  void continueUserActivity(const ui::UserActivity& activity);
  void sceneDidBecomeActive();
  void sceneWillResignActive();
  void sceneDidDisconnect();

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  // Every window of the scene by level; the main one is added at connection.
  ui::WindowStack& windows() { return windows_; }
  const std::shared_ptr<RootViewController>& root() const { return root_; }

  // Deletes every file and folder of `folder` (not hidden ones); stops at
  // the first failure, which it returns.
  static Result<void> deleteTemporaryFiles(const std::filesystem::path& folder);

 private:
  void log(std::string_view line, telemetry::LogLevel level = telemetry::LogLevel::info) const;
  void updateConversionValue();

  SceneDependencies deps_;
  std::shared_ptr<ui::Window> window_;
  ui::WindowStack windows_;
  std::shared_ptr<RootViewController> root_;
  bool sceneDidBecomeActiveCalled_ = false;
  std::vector<foundation::NotificationCenter::Token> lifecycleTokens_;
};

}  // namespace zorb::shell
