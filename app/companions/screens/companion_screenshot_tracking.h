// Screenshot tracking of the companion screens: each system screenshot
// taken while the tracked content is on screen and enabled reports
// "companion_screenshot_taken" with the context ("grid", "conversation")
// and, when there is one, the companion's id under "avatarId".
//
// The platform posts kUserDidTakeScreenshot on the default notification
// centre; the subscription lives while the content is in the tree.
// Declarative; built and run on the main loop.
//
//   Node grid = trackCompanionScreenshots(CompanionsGrid(...), std::nullopt, "grid", true, analytics);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/telemetry/analytics_value.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

inline constexpr std::string_view kUserDidTakeScreenshot = "UIApplicationUserDidTakeScreenshotNotification";

using CompanionAnalytics = std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)>;

// The event's properties: "avatarId" only when there is an id.
telemetry::AnalyticsProperties screenshotProperties(const std::optional<std::string>& avatarId,
                                                    const std::string& context);

ui::Node trackCompanionScreenshots(ui::Node content, std::optional<std::string> avatarId, std::string context,
                                   bool isEnabled, CompanionAnalytics analytics);

}  // namespace zorb::companions
