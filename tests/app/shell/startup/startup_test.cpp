/*
 * Runs the app delegate's launch against real crash-report and messaging clients and reads their
 * state back afterwards. One test fixes the order in which the services start, another the launch
 * without messaging settings. The breadcrumb filter is tried twice: called directly on a table,
 * and through the crash reporter that launch has set up.
 */
#include <gtest/gtest.h>

#include "app/shell/startup/app_delegate.h"

namespace zorb::shell {
namespace {

using crashreport::Breadcrumb;
using Lines = std::vector<std::string>;

TEST(AppDelegateTest, LaunchStartsCrashReportsThenAnalyticsThenMessaging) {
  crashreport::CrashReporter crash;
  messaging::MessagingClient messaging;
  Lines order;
  LaunchServices services;
  services.crashReporter = &crash;
  services.messaging = &messaging;
  // Samples both clients at the moment analytics starts. A single line reading crash reports on
  // and messaging off therefore proves the whole order.
  services.startAnalytics = [&] {
    order.push_back(std::string("analytics, crash reports ") + (crash.started() ? "on" : "off") + ", messaging " +
                    (messaging.apiKeyAndAppId() ? "on" : "off"));
  };
  AppDelegate app(services, {.crashReportDSN = "https://key@crash.example/1",
                             .messagingApiKey = "key-from-settings",
                             .messagingAppId = "app-id"});
  EXPECT_TRUE(app.didFinishLaunching());
  EXPECT_EQ(order, Lines{"analytics, crash reports on, messaging off"});
  auto options = crash.options();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->environment, "production");
  EXPECT_FALSE(options->enableNetworkBreadcrumbs);
  EXPECT_TRUE(options->enableAppHangTracking);
  EXPECT_EQ(messaging.apiKeyAndAppId(), std::pair(std::string("key-from-settings"), std::string("app-id")));
  EXPECT_TRUE(messaging.isUnidentifiedUserLoggedIn());
  EXPECT_EQ(AppDelegate::configurationForConnectingSceneSession(), "Default Configuration");
}

TEST(AppDelegateTest, WithoutMessagingSettingsNothingIsConfigured) {
  messaging::MessagingClient messaging;
  // The settings are empty and the crash reporter is not supplied; launch must still report
  // success.
  AppDelegate app({.messaging = &messaging}, {});
  EXPECT_TRUE(app.didFinishLaunching());
  EXPECT_FALSE(messaging.apiKeyAndAppId());
  EXPECT_FALSE(messaging.isUnidentifiedUserLoggedIn());
}

TEST(AppDelegateTest, BreadcrumbFilterDropsNavigationAndNoisyCategories) {
  // Either field alone is enough to drop a breadcrumb: a navigation type without a category, or a
  // device.event category without a type. Matching is case-sensitive, so Navigation with Touch is
  // kept, and so is a breadcrumb with neither field.
  const struct {
    std::optional<std::string> type;
    std::optional<std::string> category;
    bool kept;
  } cases[] = {
      {"navigation", "http", false},    {"navigation", std::nullopt, false}, {"default", "touch", false},
      {"default", "ui.lifecycle", false}, {"default", "console", true},     {std::nullopt, "device.event", false},
      {std::nullopt, "console", true},  {"Navigation", "Touch", true},       {std::nullopt, std::nullopt, true},
  };
  crashreport::CrashReporter crash;
  // The delegate is a temporary that is gone after this statement, so the filter it installs must
  // work without it.
  AppDelegate({.crashReporter = &crash}, {}).didFinishLaunching();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.value_or("-") + "/" + c.category.value_or("-"));
    EXPECT_EQ(AppDelegate::filterBreadcrumb({c.type, c.category, "m"}).has_value(), c.kept);
  }
  // The same rules now act inside the reporter: of two breadcrumbs added, only the console one is
  // stored.
  crash.addBreadcrumb({"navigation", std::nullopt, "dropped"});
  crash.addBreadcrumb({"default", "console", "kept"});
  ASSERT_EQ(crash.breadcrumbs().size(), 1u);
  EXPECT_EQ(crash.breadcrumbs()[0].message, "kept");
}

}  // namespace
}  // namespace zorb::shell
