/*
 * Passes the app's launch and push registration events on to the services it was given. Launch
 * starts crash reporting, then analytics, then customer messaging, and skips a service that is
 * absent. Registration results go to the notifications manager, which is looked up anew for each
 * event.
 */
#include "app/shell/startup/app_delegate.h"

#include "app/shell/managers/notifications_manager.h"

namespace zorb::shell {

AppDelegate::AppDelegate(LaunchServices services, LaunchSettings settings)
    : services_(std::move(services)), settings_(std::move(settings)) {}

// Returning nullopt drops the breadcrumb. Type and category are tested separately and must match
// exactly: type "navigation" is dropped whatever its category, category "touch" whatever its type,
// while a breadcrumb with neither field is kept.
std::optional<crashreport::Breadcrumb> AppDelegate::filterBreadcrumb(crashreport::Breadcrumb breadcrumb) {
  static constexpr std::string_view kDroppedTypes[] = {"navigation"};
  static constexpr std::string_view kDroppedCategories[] = {"ui.lifecycle", "device.event", "touch"};
  if (breadcrumb.type) {
    for (auto type : kDroppedTypes) {
      if (*breadcrumb.type == type) return std::nullopt;
    }
  }
  if (breadcrumb.category) {
    for (auto category : kDroppedCategories) {
      if (*breadcrumb.category == category) return std::nullopt;
    }
  }
  return breadcrumb;
}

bool AppDelegate::didFinishLaunching() {
  if (services_.crashReporter) {
    services_.crashReporter->start([this](crashreport::CrashReporterOptions& options) {
      options.dsn = settings_.crashReportDSN;
      options.debug = false;
      options.tracesSampleRate = 0;
      options.enableNetworkTracking = false;
      options.enableCaptureFailedRequests = false;
      options.enableNetworkBreadcrumbs = false;
      options.enableReportNonFullyBlockingAppHangs = false;
      options.enableAppHangTracking = true;
      options.beforeBreadcrumb = &AppDelegate::filterBreadcrumb;
      options.environment = "production";
    });
  }
  if (services_.startAnalytics) services_.startAnalytics();
  if (services_.messaging) {
    // Both values are needed; with only one, messaging counts as not configured, which is logged
    // if possible and does not stop the launch. The key is set before the login.
    if (settings_.messagingApiKey && settings_.messagingAppId) {
      services_.messaging->setApiKey(*settings_.messagingApiKey, *settings_.messagingAppId);
      services_.messaging->loginUnidentifiedUser();
    } else if (services_.log) {
      services_.log("Customer messaging is not configured: no API key and app id", telemetry::LogLevel::info);
    }
  }
  return true;
}

void AppDelegate::didRegisterForRemoteNotifications(std::span<const std::uint8_t> deviceToken) {
  // Both the lookup function and the manager it returns may be null; the token is then dropped.
  if (auto* notifications = services_.notifications ? services_.notifications() : nullptr) {
    notifications->didRegisterDeviceToken(deviceToken);
  }
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string& error) {
  if (auto* notifications = services_.notifications ? services_.notifications() : nullptr) {
    notifications->didFailToRegister(error);
  }
}

}  // namespace zorb::shell
