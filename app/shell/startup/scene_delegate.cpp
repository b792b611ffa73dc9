/*
 * Brings up the scene's window and root controller, passes arriving links, URLs and the
 * notification to their managers, and reports activity changes. connect() comes first: it makes
 * the window and registers the observers that later call sceneWillResignActive() and
 * sceneDidBecomeActive(). Most collaborators in deps_ are tested before use, but the view model,
 * the store and the two factories are not, so they must be set. The clean-up job and the ad
 * network callback may finish later, so they capture the pointers they need and not the delegate.
 */
#include "app/shell/startup/scene_delegate.h"

#include "app/telemetry/analytics_identity.h"

#include <system_error>

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

}  // namespace

SceneDelegate::SceneDelegate(SceneDependencies dependencies) : deps_(std::move(dependencies)) {}

SceneDelegate::~SceneDelegate() {
  // The observers capture this, so they have to be removed before the delegate goes. Tokens exist
  // only if deps_.lifecycle was set, so the pointer needs no test here.
  for (const auto token : lifecycleTokens_) deps_.lifecycle->removeObserver(token);
}

void SceneDelegate::log(std::string_view line, LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void SceneDelegate::connect(const ui::SceneConnectionOptions& options) {
  if (options.kind != ui::SceneKind::window) return;
  ViewModel& vm = *deps_.viewModel;
  window_ = deps_.makeWindow();
  root_ = deps_.makeRoot();
  vm.window = window_;
  vm.rootViewController = root_;
  windows_.add(window_);
  // The empty() test keeps a second connection from registering the observers again, which would
  // send each activity signal twice.
  if (deps_.lifecycle && lifecycleTokens_.empty()) {
    lifecycleTokens_.push_back(
        deps_.lifecycle->addObserver(foundation::kApplicationWillResignActive, [this] { sceneWillResignActive(); }));
    lifecycleTokens_.push_back(
        deps_.lifecycle->addObserver(foundation::kApplicationDidBecomeActive, [this] { sceneDidBecomeActive(); }));
  }
  // Visible: the root controller loads and subscribes before any request.
  window_->setRootViewController(root_);
  window_->layoutIfNeeded();
  if (deps_.configureImagePipeline) deps_.configureImagePipeline();
  DeeplinkManager* links = deps_.links ? deps_.links() : nullptr;
  // Only the first activity is looked at, and it is routed only with a web page URL and the
  // browsing type. handleURL() gets true for what came with the connection; openURLContexts() and
  // continueUserActivity() pass false.
  if (!options.userActivities.empty()) {
    const ui::UserActivity& activity = options.userActivities.front();
    log("scene willConnectTo universal link");
    if (activity.webpageURL && activity.activityType == ui::kBrowsingWebActivityType && links) {
      links->handleURL(*activity.webpageURL, true);
    }
  }
  if (!options.urlContexts.empty() && links) links->handleURL(options.urlContexts.front().url, true);
  if (!deps_.store->boolValue(kDidCleanUnwantedAssetsKey) && deps_.temporaryFolder && deps_.background) {
    // These copies keep the job independent of the delegate, which may be gone when it runs. The
    // store behind the pointer must outlive the job.
    auto folder = *deps_.temporaryFolder;
    auto* store = deps_.store;
    auto logLine = deps_.log;
    deps_.background->post([folder, store, logLine] {
      if (auto deleted = deleteTemporaryFiles(folder); !deleted && logLine) {
        logLine("Could not delete files/folders: " + deleted.error().describe(), LogLevel::error);
      }
      // The key is set whether or not the deletion worked, so a failure is logged and the clean-up
      // is not repeated at later connections.
      store->set(kDidCleanUnwantedAssetsKey, true);
    });
  }
  if (options.notificationResponse) {
    if (auto* notifications = deps_.notifications ? deps_.notifications() : nullptr) {
      notifications->handleNotificationPayload(*options.notificationResponse);
    }
  }
  // Tips need no options; a configuration failure changes nothing.
  if (deps_.tips) (void)deps_.tips->configure({});
  updateConversionValue();
  deps_.store->set("appOpenCount", deps_.store->integer("appOpenCount") + 1);
}

void SceneDelegate::updateConversionValue() {
  if (!deps_.adNetwork) return;
  // Sent at every connection until one update succeeded (0 is stored then).
  if (auto stored = telemetry::storedConversionValue(*deps_.store); stored && *stored >= 0) return;
  auto* store = deps_.store;
  auto* zorbAnalytics = deps_.analytics;
  auto logLine = deps_.log;
  deps_.adNetwork->updatePostbackConversionValue(
      0, analytics::AdNetworkAttribution::CoarseValue::low, true,
      [store, zorbAnalytics, logLine](const std::optional<analytics::AdNetworkAttribution::Failure>& failure) {
        std::optional<telemetry::AdNetworkError> error;
        if (failure) error = telemetry::AdNetworkError{failure->description, failure->code};
        // With analytics, recording the outcome is left to handleConversionValueUpdate(). Without
        // it, success stores 0 here and a failure stores nothing.
        if (zorbAnalytics) {
          telemetry::handleConversionValueUpdate(*zorbAnalytics, *store, error);
        } else if (!error) {
          store->set("SKANLastConversionValue", std::int64_t{0});
        }
        if (error && logLine) logLine("Ad network conversion update failed: " + error->localizedDescription, LogLevel::error);
      });
}

Result<void> SceneDelegate::deleteTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  // Entries are collected first and deleted afterwards, because removing them during the iteration
  // would leave it unspecified what the iterator still visits.
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // Hidden entries stay. A symbolic link to a directory is listed with the files, so the link is
    // removed and its target is left alone.
    if (entry.path().filename().string().starts_with(".")) continue;
    (entry.is_directory() && !entry.is_symlink() ? folders : files).push_back(entry.path());
  }
  // A folder that cannot be opened gives an empty iteration with the reason in ec, so this returns
  // before anything is deleted.
  if (ec) return Error("shell", ec.message());
  for (const auto& file : files) {
    if (!std::filesystem::remove(file, ec) || ec) return Error("shell", file.filename().string() + ": " + ec.message());
  }
  for (const auto& sub : folders) {
    std::filesystem::remove_all(sub, ec);
    if (ec) return Error("shell", sub.filename().string() + ": " + ec.message());
  }
  return {};
}

void SceneDelegate::openURLContexts(const std::vector<ui::OpenURLContext>& contexts) {
  if (contexts.empty()) return;
  if (auto* links = deps_.links ? deps_.links() : nullptr) links->handleURL(contexts.front().url, false);
}

void SceneDelegate::continueUserActivity(const ui::UserActivity& activity) {
  if (!activity.webpageURL || activity.activityType != ui::kBrowsingWebActivityType) return;
  log("scene continue universal link: " + *activity.webpageURL);
  if (auto* links = deps_.links ? deps_.links() : nullptr) links->handleURL(*activity.webpageURL, false);
}

void SceneDelegate::sceneDidBecomeActive() {
  deps_.viewModel->sceneIsActive.send(true);
  deps_.viewModel->sceneDidBecomeActive.send({});
  // The first activation only sets the flag; the sign-in status is refreshed from the second one
  // on, when the app comes back.
  if (sceneDidBecomeActiveCalled_) {
    if (deps_.session) deps_.session->statusChecks().refreshAuthStatus();
  } else {
    sceneDidBecomeActiveCalled_ = true;
  }
  if (deps_.analytics) {
    // Starts the foreground time and reports a voice session's time in the
    // background.
    deps_.analytics->sceneDidBecomeActive();
  }
}

void SceneDelegate::sceneWillResignActive() {
  deps_.viewModel->sceneIsActive.send(false);
  deps_.viewModel->sceneWillResignActive.send({});
  if (deps_.analytics) {
    // Without an isVoicePresented callback the voice screen counts as not shown.
    deps_.analytics->sceneWillResignActive(deps_.isVoicePresented && deps_.isVoicePresented());
  }
}

void SceneDelegate::sceneDidDisconnect() {
  if (deps_.analytics) deps_.analytics->logUserActiveTime();
}

}  // namespace zorb::shell
