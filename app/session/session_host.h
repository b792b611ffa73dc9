// SessionHost: what the session model needs of the rest of the app: the app
// log and analytics, feature flags and parameter stores, the root view
// controller (alerts and sign-in sheets are presented over it), and the
// app-wide managers it notifies (notifications, user, main screen, assets,
// chat) with the pending car-account link of the app-wide view model.
//
// The app implements it over its managers; tests record what happens. A
// manager the app has not created yet is simply not notified, which is what
// the default bodies of the optional hooks do.
//
// Threading: called on the main loop, except `log`, `logEvent`, `checkGate`
// and `parameterInt`, which may be called from any thread.
//
//   class AppSessionHost : public session::SessionHost { ... };
//   config.host = std::make_shared<AppSessionHost>(analytics, flags, viewModel);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/task.h"

namespace zorb::ui {
class ViewController;
}

namespace zorb::session {

// A car-account link waiting for the signed-in user: the partner's redirect
// URL and its request identifier.
struct PendingAccountLink {
  std::optional<std::string> environment;
  std::optional<std::string> redirectID;
};

class SessionHost {
 public:
  virtual ~SessionHost() = default;

  // One app log line.
  virtual void log(std::string_view line, telemetry::LogLevel level) = 0;
  // One analytics event, for all three destinations.
  virtual void logEvent(const std::string& name, const foundation::Json& properties) = 0;
  // A line on standard error, outside the app log.
  virtual void print(std::string_view line);

  virtual bool checkGate(const std::string& name) = 0;
  // The parameter as an integer, or `fallback` when the store or key is
  // missing or holds another type.
  virtual std::int64_t parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) = 0;
  // Ends at the next update of the remote feature flags (or when updates end).
  virtual runtime::Task<void> nextFeatureFlagUpdate() = 0;

  // The root view controller of the app's window; null before there is one.
  virtual std::shared_ptr<ui::ViewController> rootViewController() = 0;

  // The notifications manager: whether to ask for the push permission, and
  // sending the stored push token to the backend.
  virtual runtime::Task<bool> shouldRequestNotificationPermission(bool force) = 0;
  virtual void syncStoredPushToken() {}

  // Managers that may not exist yet.
  virtual void setVaneLoginHasWritePermissions() {}
  virtual void resetUserOnLogout() {}
  // Closes voice mode and any open sidebar.
  virtual void closeVoiceModeAndSidebars() {}
  virtual void resetAssets() {}
  virtual void clearModelSelectorNamespace() {}
  // Shows the URL in the chat's own web view; false when there is no chat.
  virtual bool showInChatWebView(const std::string& /*url*/) { return false; }

  // The app-wide view model's pending car-account link.
  virtual PendingAccountLink pendingAccountLink() { return {}; }
  virtual void setPendingAccountLink(PendingAccountLink /*link*/) {}
};

}  // namespace zorb::session
