#include "app/session/screens/push_notifications_permissions_view.h"

#include <chrono>

#include "app/session/screens/screen_lifetime.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

void event(ZorbModel& model, const std::string& name, foundation::Json properties = foundation::Json::object()) {
  model.host().logEvent(name, properties);
}

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

runtime::Task<void> requestPermission(std::shared_ptr<ZorbModel> model,
                                      std::shared_ptr<NotificationsManager> notifications) {
  auto& center = notifications->notificationCenter();
  Result<bool> answer = co_await center.requestAuthorization({.alert = true, .sound = true, .badge = true});
  if (!answer.ok()) {
    // Without an answer there is nothing to register or report; the request
    // still ends, so the sign-in screen comes back.
    model->host().log("Notification authorization request failed: " + answer.error().describe(), LogLevel::error);
    model->showNotificationsRequest.send(false);
    co_return;
  }
  notifications->refreshStatus();
  center.registerForRemoteNotifications();
  event(*model, "notifications_status_changed",
        foundation::Json{{"status", usernotifications::authorizationStatusName(notifications->status.value())}});
  model->showNotificationsRequest.send(false);
}

}  // namespace

ui::Node PushNotificationsPermissionsView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    auto isAlertPresented = ctx.state<bool>(false);
    const auto alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;
    std::shared_ptr<NotificationsManager> notifications = context->notifications;

    // Either answer closes the alert: the app-wide flag goes down at once,
    // as the view goes away with the request before it sees its own state
    // change.
    auto allow = [model, notifications, isAlertPresented] {
      event(*model, "notifications_request_allow");
      notifications->isAlertPresented = false;
      isAlertPresented.set(false);
      runtime::spawnDetached(model->loop(), requestPermission(model, notifications));
    };
    auto dontAllow = [model, notifications] {
      event(*model, "notifications_request_dont_allow");
      notifications->isAlertPresented = false;
      notifications->setDisallowTimeStamp(secondsSince1970());
      model->showNotificationsRequest.send(false);
    };

    return ZStack({ColorNode(ui::Color::black().opacity(0.1)).allowsHitTesting(false).ignoresSafeArea()})
        .accessibilityIdentifier("pushPermission")
        .alert("Enable Notifications for Zorb", isAlertPresented.binding(),
               {ui::AlertButton{"Don't Allow", ui::AlertButton::Role::none, dontAllow},
                ui::AlertButton{"Allow", ui::AlertButton::Role::none, allow}},
               "Get notified when Zorb completes your requests.")
        .onAppear([model, notifications, isAlertPresented, alive] {
          model->loop().asyncAfter(std::chrono::milliseconds(100), [notifications, isAlertPresented, alive] {
            if (alive.expired()) return;
            notifications->isAlertPresented = true;
            isAlertPresented.set(true);
          });
          event(*model, "notifications_request_shown");
        })
        .onChange<bool>(isAlertPresented.get(), [notifications](const bool&, const bool& presented) {
          notifications->isAlertPresented = presented;
        });
  });
}

}  // namespace zorb::session::screens
