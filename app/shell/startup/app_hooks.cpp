#include "app/shell/startup/app_hooks.h"

#include <chrono>

#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_text.h"

namespace zorb::shell {

AppHooks::AppHooks(featureflags::FeatureFlagClient* flags, ViewModel* viewModel, std::FILE* logFile)
    : flags_(flags), viewModel_(viewModel), logFile_(logFile) {}

void AppHooks::log(std::string_view line, telemetry::LogLevel level) const {
  if (!logFile_) return;
  const std::string text = telemetry::formatLogLine(line, level, std::chrono::system_clock::now());
  std::lock_guard lock(logMutex_);
  std::fprintf(logFile_, "%s\n", text.c_str());
  std::fflush(logFile_);
}

void AppHooks::event(const std::string& name, const foundation::Json& properties) const {
  if (!flags_) return;
  std::map<std::string, std::string> metadata;
  if (properties.is_object()) {
    for (const auto& [key, value] : properties.items()) {
      metadata[key] = value.is_string() ? value.get<std::string>() : foundation::printedJson(value);
    }
  }
  flags_->logEvent(name, 1, std::move(metadata));
}

bool AppHooks::checkGate(const std::string& name) const { return flags_ && flags_->checkGate(name); }

foundation::Json AppHooks::dynamicConfig(const std::string& name) const {
  if (!flags_) return foundation::Json::object();
  return foundation::orderedJson(flags_->getDynamicConfig(name).value);
}

std::int64_t AppSessionHost::parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) {
  if (!hooks_->flags()) return fallback;
  return hooks_->flags()->getParameterStore(store).getInt(key, fallback);
}

runtime::Task<void> AppSessionHost::nextFeatureFlagUpdate() {
  // The flags load once at launch, before any sign-in asks.
  co_return;
}

runtime::Task<bool> AppSessionHost::shouldRequestNotificationPermission(bool force) {
  auto* notifications = hooks_->notifications ? hooks_->notifications() : nullptr;
  co_return notifications && notifications->shouldRequestPermission(force);
}

void AppSessionHost::syncStoredPushToken() {
  if (auto* notifications = hooks_->notifications ? hooks_->notifications() : nullptr) notifications->syncStoredToken();
}

void AppSessionHost::resetUserOnLogout() {
  if (auto users = UserManager::shared()) users->resetOnLogout();
}

session::PendingAccountLink AppSessionHost::pendingAccountLink() {
  return {hooks_->viewModel()->voltaraEnvironment.value(), hooks_->viewModel()->voltaraRedirectID.value()};
}

void AppSessionHost::setPendingAccountLink(session::PendingAccountLink link) {
  hooks_->viewModel()->voltaraEnvironment.send(link.environment);
  hooks_->viewModel()->voltaraRedirectID.send(link.redirectID);
}

std::optional<foundation::Json> AppBackendContext::dynamicConfig(const std::string& name) {
  foundation::Json value = hooks_->dynamicConfig(name);
  if (value.is_object() && value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> AppBackendContext::currentSignInMethod() {
  auto model = session::ZorbModel::shared();
  auto credentials = model ? model->credentials.value() : std::nullopt;
  const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr;
  return signedIn ? signedIn->signInMethod : std::nullopt;
}

}  // namespace zorb::shell
