// AppDelegate: the application's delegate. When launching has finished it
// starts the outside services in a fixed order: the crash-report client
// (with its options and breadcrumb filter), then the analytics layer, then
// customer messaging (API key and app id, an unidentified user). It names
// the scene configuration of every new scene and forwards the push device
// token, or the failure to get one, to the notifications manager.
//
// Keys come from the app's settings (the environment of the program), never
// from the source: without a messaging key and app id, messaging is not
// configured.
//
// Lives on the main loop for the whole process; keeps no state of its own.
//
//   AppDelegate app(services, settings);
//   app.didFinishLaunching();
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/telemetry/log_level.h"
#include "platform/crashreport/crash_reporter.h"
#include "platform/messaging/messaging_client.h"

namespace zorb::shell {

class NotificationsManager;

struct LaunchSettings {
  std::string crashReportDSN;
  std::optional<std::string> messagingApiKey;
  std::optional<std::string> messagingAppId;
};

struct LaunchServices {
  crashreport::CrashReporter* crashReporter = nullptr;
  // Starts the analytics layer (flags, product analytics, telemetry).
  std::function<void()> startAnalytics;
  messaging::MessagingClient* messaging = nullptr;
  // The notifications manager, once it exists.
  std::function<NotificationsManager*()> notifications;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
};

class AppDelegate {
 public:
  AppDelegate(LaunchServices services, LaunchSettings settings);

  // Runs the launch sequence; always true.
  bool didFinishLaunching();
  // The configuration every connecting scene gets, whatever its role.
  static std::string configurationForConnectingSceneSession() { return "Default Configuration"; }
  void didRegisterForRemoteNotifications(std::span<const std::uint8_t> deviceToken);
  void didFailToRegisterForRemoteNotifications(const std::string& error);

  // The crash reporter's before-breadcrumb filter: navigation breadcrumbs
  // and the categories "ui.lifecycle", "device.event" and "touch" are
  // dropped. Any thread.
  static std::optional<crashreport::Breadcrumb> filterBreadcrumb(crashreport::Breadcrumb breadcrumb);

 private:
  LaunchServices services_;
  LaunchSettings settings_;
};

}  // namespace zorb::shell
