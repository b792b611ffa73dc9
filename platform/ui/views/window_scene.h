// The ways into the app that arrive with a window scene: the URLs it was
// asked to open, the user activities it continues (a web page handed over
// by the system, a universal link) and the notification the user tapped to
// launch it. The platform hands them to the scene delegate at connection
// and while the app runs.
//
// Plain values; any thread.
//
//   SceneConnectionOptions options;
//   options.urlContexts.push_back({"orda-zorb://voice-mode"});
//   options.userActivities.push_back({kBrowsingWebActivityType, "https://zorb.example/chat/1"});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_document.h"

namespace zorb::ui {

// The activity type of a web page handed over to the app (universal links).
inline constexpr const char* kBrowsingWebActivityType = "NSUserActivityTypeBrowsingWeb";

struct UserActivity {
  std::string activityType;
  std::optional<std::string> webpageURL;
};

struct OpenURLContext {
  std::string url;
};

enum class SceneKind { window, externalDisplay, other };

struct SceneConnectionOptions {
  SceneKind kind = SceneKind::window;
  std::vector<OpenURLContext> urlContexts;
  std::vector<UserActivity> userActivities;
  // The user info of the notification whose tap launched the app.
  std::optional<foundation::Json> notificationResponse;
};

}  // namespace zorb::ui
