/*
 * Turns screenshot notifications into analytics events for as long as a node is subscribed. The
 * function given to onReceive adds the observer and returns the function that undoes it.
 */
#include "app/companions/screens/companion_screenshot_tracking.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

telemetry::AnalyticsProperties screenshotProperties(const std::optional<std::string>& avatarId,
                                                    const std::string& context) {
  telemetry::AnalyticsProperties properties;
  if (avatarId) properties["avatarId"] = *avatarId;
  properties["context"] = context;
  return properties;
}

ui::Node trackCompanionScreenshots(ui::Node content, std::optional<std::string> avatarId, std::string context,
                                   bool isEnabled, CompanionAnalytics analytics) {
  // Content comes back unwrapped here, so the observer below can call `analytics` without checking
  // it.
  if (!isEnabled || !analytics) return content;
  return content.onReceive([avatarId, context, analytics]() -> std::function<void()> {
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto token = center.addObserver(kUserDidTakeScreenshot, [avatarId, context, analytics] {
      analytics("companion_screenshot_taken", screenshotProperties(avatarId, context));
    });
    // The token ties removal to this one observer; without it, screenshots would still be reported
    // after the content is gone.
    return [token] { foundation::NotificationCenter::defaultCenter().removeObserver(token); };
  });
}

}  // namespace zorb::companions
