// AppHooks: the app's log, analytics and feature flags as the start-up code
// hands them to every layer, and the session model's and backend's views of
// the app built on them (SessionHost, BackendContext): the app log (to
// standard error or a file, never into the reply on standard output),
// analytics events to the app's analytics logger once it is started (else
// to the feature-flag client's event log), gates and
// configs from the feature-flag client, the root view controller from the
// app view model, and the managers the session model notifies.
//
// Lives on the main loop, except the log and the flag reads, which may be
// called from any thread.
//
// Ownership: the hooks are shared by what the app hands them to (the
// backend's context, the session host), and calls still in flight keep
// those alive past the app; the flag client, view model, notifications and
// log file they reach belong to the app (or its caller). The app lets go of
// them as it goes (`appGone`, then `stopLogging`), after which the hooks log
// nothing, record no events, read every gate as off and find no view model.
//
//   auto hooks = std::make_shared<AppHooks>(flags, viewModel, stderr);
//   config.host = std::make_shared<AppSessionHost>(hooks);
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "api/backend/backend_context.h"
#include "app/chat/user/user_manager.h"
#include "app/session/session_host.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/view_model.h"
#include "app/telemetry/analytics_value.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/runtime/main_loop.h"

namespace zorb::telemetry {
class ZorbAnalytics;
enum class QueryType;
}

namespace zorb::session {
class ZorbModel;
}
namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::shell {

class AppHooks : public std::enable_shared_from_this<AppHooks> {
 public:
  // `logFile` receives the app log, one formatted line each.
  AppHooks(featureflags::FeatureFlagClient* flags, ViewModel* viewModel, std::FILE* logFile);

  void log(std::string_view line, telemetry::LogLevel level) const;
  // One analytics event to all destinations, or to `trackers`. An event
  // logged off the main loop is handed to it first: the product-analytics
  // client lives there.
  void event(const std::string& name, const foundation::Json& properties) const;
  void event(const std::string& name, const foundation::Json& properties, const telemetry::Trackers& trackers) const;
  // An event with a value and typed properties (the conversation store's),
  // through the analytics logger once it is started, else to the flag
  // client when `trackers` name it; from any thread, as above.
  void event(const std::string& name, std::optional<double> value,
             const std::optional<telemetry::AnalyticsProperties>& properties,
             const telemetry::Trackers& trackers) const;
  // The analytics logger's timers of a reply's first and last token; main
  // loop; nothing before the logger is started.
  void firstTokenTime(telemetry::QueryType queryType, const std::string& responseID) const;
  void lastTokenTime() const;
  // The analytics logger's time the user was active with voice mode in the
  // background; main loop; nothing before the logger is started.
  void userActiveTime() const;
  // The analytics logger's input time of a send and the start of its token
  // timers; main loop; nothing before the logger is started.
  void inputTime(std::optional<bool> showingTypeaheads) const;
  void turnSent() const;
  bool checkGate(const std::string& name) const;
  foundation::Json dynamicConfig(const std::string& name) const;

  // The parameter store's value, `fallback` without flags.
  std::int64_t parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) const;
  // Main loop only; null once the app has gone.
  ViewModel* viewModel() const { return viewModel_; }
  NotificationsManager* notifications() const;
  // Set once the notifications manager exists (main loop).
  void setNotifications(std::function<NotificationsManager*()> notifications);
  // The app's user manager once the main screen has made it; null before
  // and once the app has gone. Main loop.
  std::shared_ptr<chat::UserManager> userManager() const;
  void setUserManager(std::function<std::shared_ptr<chat::UserManager>()> users);
  // The app's primary chat view model (the main screen's) once the main
  // screen has made it; null before and once the app has gone. Main loop.
  std::shared_ptr<chat::ChatViewModel> primaryChat() const;
  void setPrimaryChat(std::function<std::shared_ptr<chat::ChatViewModel>()> chat);
  // Set once the analytics layer is started (main loop): events go through
  // its logger, which runs on `loop`.
  void setAnalytics(telemetry::ZorbAnalytics* analytics, runtime::MainLoop* loop);

  // The app is going: its flag client, analytics logger, view model,
  // notifications, user manager and chat are no longer reached. Main loop.
  void appGone();
  // The log file is no longer written. Main loop.
  void stopLogging();

 private:
  // Guards the flag client's and the log file's pointers against the app's
  // going while another thread uses them.
  mutable std::mutex appMutex_;
  featureflags::FeatureFlagClient* flags_;
  telemetry::ZorbAnalytics* analytics_ = nullptr;
  runtime::MainLoop* loop_ = nullptr;
  ViewModel* viewModel_;
  std::FILE* logFile_;
  std::function<NotificationsManager*()> notifications_;
  std::function<std::shared_ptr<chat::UserManager>()> users_;
  std::function<std::shared_ptr<chat::ChatViewModel>()> primaryChat_;
  mutable std::mutex logMutex_;
};

class AppSessionHost final : public session::SessionHost {
 public:
  explicit AppSessionHost(std::shared_ptr<AppHooks> hooks) : hooks_(std::move(hooks)) {}
  void log(std::string_view line, telemetry::LogLevel level) override { hooks_->log(line, level); }
  void logEvent(const std::string& name, const foundation::Json& properties) override {
    hooks_->event(name, properties);
  }
  void print(std::string_view line) override { hooks_->log(line, telemetry::LogLevel::info); }
  bool checkGate(const std::string& name) override { return hooks_->checkGate(name); }
  std::int64_t parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) override;
  runtime::Task<void> nextFeatureFlagUpdate() override;
  std::shared_ptr<ui::ViewController> rootViewController() override;
  runtime::Task<bool> shouldRequestNotificationPermission(bool force) override;
  void syncStoredPushToken() override;
  void resetUserOnLogout() override;
  // Sends the address on the app's chat view model's `openWebView`, which
  // the chat page shows as its in-app web page.
  bool showInChatWebView(const std::string& url) override;
  session::PendingAccountLink pendingAccountLink() override;
  void setPendingAccountLink(session::PendingAccountLink link) override;

 private:
  std::shared_ptr<AppHooks> hooks_;
};

class AppBackendContext final : public backend::BackendContext {
 public:
  explicit AppBackendContext(std::shared_ptr<AppHooks> hooks) : hooks_(std::move(hooks)) {}
  void logEvent(const std::string& name, const foundation::Json& properties,
                const std::vector<backend::EventDestination>&) override {
    hooks_->event(name, properties);
  }
  void logLine(std::string_view line, foundation::LogLevel level) override { hooks_->log(line, level); }
  bool checkGate(const std::string& name) override { return hooks_->checkGate(name); }
  std::optional<foundation::Json> dynamicConfig(const std::string& name) override;
  std::optional<bool> isNetworkConnected() override { return std::nullopt; }
  void sendRecoverableAuthStatus(backend::RecoverableAuthStatus) override {}
  void setIsReachable() override {}
  std::optional<std::string> currentSignInMethod() override;
  // The session model whose credentials name the sign-in method; set once,
  // right after the model is made and before its backend calls out.
  void setSession(std::weak_ptr<session::ZorbModel> session) { session_ = std::move(session); }

 private:
  std::shared_ptr<AppHooks> hooks_;
  std::weak_ptr<session::ZorbModel> session_;
};

}  // namespace zorb::shell
