/*
 * Routes log lines, analytics events and flag reads to the services the app owns, and stops
 * reaching them once the app goes. Events go to the analytics logger after `setAnalytics` has run,
 * moving to its loop first when needed; until then they fall back to the flag client. `appMutex_`
 * covers the flag client, logger and loop, and `logMutex_` the log file, while the view model and
 * the stored lookup functions are unguarded and belong to the main loop. The session host and
 * backend context share the hooks and answer with false, null, empty or the fallback when a
 * service is absent.
 */
#include "app/shell/startup/app_hooks.h"

#include <algorithm>
#include <chrono>

#include "app/chat/chat_view_model.h"
#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_text.h"

namespace zorb::shell {

AppHooks::AppHooks(featureflags::FeatureFlagClient* flags, ViewModel* viewModel, std::FILE* logFile)
    : flags_(flags), viewModel_(viewModel), logFile_(logFile) {}

void AppHooks::log(std::string_view line, telemetry::LogLevel level) const {
  if (!telemetry::logLineIsPrinted(level)) return;
  const std::string text = telemetry::formatLogLine(line, level, std::chrono::system_clock::now());
  // Filtering and formatting need no shared state, so they run before the lock; the time in a line
  // is when it was formatted, not when it was written. Holding the lock through the flush means
  // `stopLogging` cannot return in the middle of a write.
  std::lock_guard lock(logMutex_);
  if (!logFile_) return;
  std::fprintf(logFile_, "%s\n", text.c_str());
  std::fflush(logFile_);
}

void AppHooks::event(const std::string& name, const foundation::Json& properties) const {
  event(name, properties, telemetry::allTrackers());
}

void AppHooks::event(const std::string& name, const foundation::Json& properties,
                     const telemetry::Trackers& trackers) const {
  // Flat text copy of the properties: strings go in bare, without JSON quotes, and other values as
  // printed JSON. Properties that are not an object give no metadata, but the event is still sent.
  std::map<std::string, std::string> metadata;
  if (properties.is_object()) {
    for (const auto& [key, value] : properties.items()) {
      metadata[key] = value.is_string() ? value.get<std::string>() : foundation::printedJson(value);
    }
  }
  std::unique_lock lock(appMutex_);
  if (analytics_) {
    if (!loop_->isCurrent()) {
      // Handed to the main loop; dropped there if the app has gone by then.
      std::weak_ptr<const AppHooks> weak = weak_from_this();
      // The posted call starts this method over on the loop, so it reads `analytics_` afresh. If
      // `appGone` ran in between, both the logger and the flag client are null and the event is
      // dropped.
      loop_->post([weak, name, properties, trackers] {
        if (auto self = weak.lock()) self->event(name, properties, trackers);
      });
      return;
    }
    telemetry::AnalyticsProperties texts;
    for (auto& [key, value] : metadata) texts[key] = telemetry::AnalyticsValue(std::move(value));
    // The pointer is copied and the lock released before the call because `std::mutex` is not
    // recursive: a logger reading a gate through these hooks would otherwise deadlock.
    telemetry::ZorbAnalytics* analytics = analytics_;
    lock.unlock();
    // Main loop: the logger cannot go while this runs, as the app lets go
    // of it there.
    analytics->logEvent(name, std::nullopt, texts, trackers);
    return;
  }
  // Fallback before the logger is started: the flag client takes the event only if `trackers`
  // include its own destination. The lock stays held during the call, so `appGone` waits for it.
  if (flags_ && std::find(trackers.begin(), trackers.end(), telemetry::AllowedTracker::statsig) != trackers.end()) {
    flags_->logEvent(name, 1, std::move(metadata));
  }
}

void AppHooks::event(const std::string& name, std::optional<double> value,
                     const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers) const {
  std::unique_lock lock(appMutex_);
  if (analytics_) {
    if (!loop_->isCurrent()) {
      std::weak_ptr<const AppHooks> weak = weak_from_this();
      loop_->post([weak, name, value, properties, trackers] {
        if (auto self = weak.lock()) self->event(name, value, properties, trackers);
      });
      return;
    }
    telemetry::ZorbAnalytics* analytics = analytics_;
    lock.unlock();
    analytics->logEvent(name, value, properties, trackers);
    return;
  }
  if (flags_ && std::find(trackers.begin(), trackers.end(), telemetry::AllowedTracker::statsig) != trackers.end()) {
    std::map<std::string, std::string> metadata;
    if (properties) {
      for (const auto& [key, property] : *properties) {
        // Properties without a value are left out rather than sent as empty text.
        if (property) metadata[key] = telemetry::describeAnalyticsValue(*property);
      }
    }
    // An event without a value counts as 1; one with 2.5 passes 2.5.
    flags_->logEvent(name, value.value_or(1), std::move(metadata));
  }
}

// Unlike `event`, this and the four timer methods below do not move to the loop, so callers must
// already be there. That also keeps the copied pointer good after the unlock, as the app lets go
// of the logger on the same loop.
void AppHooks::firstTokenTime(telemetry::QueryType queryType, const std::string& responseID) const {
  std::unique_lock lock(appMutex_);
  telemetry::ZorbAnalytics* analytics = analytics_;
  lock.unlock();
  if (analytics) analytics->logFirstTokenTime(queryType, responseID);
}

void AppHooks::userActiveTime() const {
  std::unique_lock lock(appMutex_);
  telemetry::ZorbAnalytics* analytics = analytics_;
  lock.unlock();
  if (analytics) analytics->logUserActiveTime();
}

void AppHooks::lastTokenTime() const {
  std::unique_lock lock(appMutex_);
  telemetry::ZorbAnalytics* analytics = analytics_;
  lock.unlock();
  if (analytics) analytics->logLastTokenTime();
}

void AppHooks::inputTime(std::optional<bool> showingTypeaheads) const {
  std::unique_lock lock(appMutex_);
  telemetry::ZorbAnalytics* analytics = analytics_;
  lock.unlock();
  if (analytics) analytics->logInputTime(showingTypeaheads);
}

void AppHooks::turnSent() const {
  std::unique_lock lock(appMutex_);
  telemetry::ZorbAnalytics* analytics = analytics_;
  lock.unlock();
  if (analytics) analytics->turnSent();
}

void AppHooks::setAnalytics(telemetry::ZorbAnalytics* analytics, runtime::MainLoop* loop) {
  std::lock_guard lock(appMutex_);
  // Keeps the rule that a non-null `analytics_` comes with a non-null `loop_`; `event` uses the
  // loop without checking it.
  analytics_ = loop ? analytics : nullptr;
  loop_ = loop;
}

bool AppHooks::checkGate(const std::string& name) const {
  std::lock_guard lock(appMutex_);
  // The client is called under the lock, here and in the two reads below, so it cannot be let go
  // of during a read on another thread.
  return flags_ && flags_->checkGate(name);
}

foundation::Json AppHooks::dynamicConfig(const std::string& name) const {
  std::lock_guard lock(appMutex_);
  // Without a client the result is an empty object, which `AppBackendContext::dynamicConfig` turns
  // into no config.
  if (!flags_) return foundation::Json::object();
  return foundation::orderedJson(flags_->getDynamicConfig(name).value);
}

std::int64_t AppHooks::parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) const {
  std::lock_guard lock(appMutex_);
  if (!flags_) return fallback;
  return flags_->getParameterStore(store).getInt(key, fallback);
}

// Asks the stored function on every call instead of keeping a pointer, so a manager made later is
// found without setting it again.
NotificationsManager* AppHooks::notifications() const { return notifications_ ? notifications_() : nullptr; }

void AppHooks::setNotifications(std::function<NotificationsManager*()> notifications) {
  notifications_ = std::move(notifications);
}

std::shared_ptr<chat::UserManager> AppHooks::userManager() const { return users_ ? users_() : nullptr; }

void AppHooks::setUserManager(std::function<std::shared_ptr<chat::UserManager>()> users) { users_ = std::move(users); }

std::shared_ptr<chat::ChatViewModel> AppHooks::primaryChat() const { return primaryChat_ ? primaryChat_() : nullptr; }

void AppHooks::setPrimaryChat(std::function<std::shared_ptr<chat::ChatViewModel>()> chat) {
  primaryChat_ = std::move(chat);
}

// Clears the pointers other threads use under the lock, which waits for flag calls in progress;
// the rest is touched on the main loop only. Logging goes on until `stopLogging`, so lines written
// during shutdown still come out.
void AppHooks::appGone() {
  {
    std::lock_guard lock(appMutex_);
    flags_ = nullptr;
    analytics_ = nullptr;
  }
  viewModel_ = nullptr;
  notifications_ = nullptr;
  users_ = nullptr;
  primaryChat_ = nullptr;
}

void AppHooks::stopLogging() {
  std::lock_guard lock(logMutex_);
  logFile_ = nullptr;
}

std::int64_t AppSessionHost::parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) {
  return hooks_->parameterInt(store, key, fallback);
}

runtime::Task<void> AppSessionHost::nextFeatureFlagUpdate() {
  // The flags load once at launch, before any sign-in asks.
  co_return;
}

runtime::Task<bool> AppSessionHost::shouldRequestNotificationPermission(bool force) {
  NotificationsManager* notifications = hooks_->notifications();
  co_return notifications && notifications->shouldRequestPermission(force);
}

void AppSessionHost::syncStoredPushToken() {
  if (NotificationsManager* notifications = hooks_->notifications()) notifications->syncStoredToken();
}

void AppSessionHost::resetUserOnLogout() {
  if (auto users = hooks_->userManager()) users->resetOnLogout();
}

// True means the address was sent to the chat view model, not that a page was shown; false means
// there was no chat to send it to.
bool AppSessionHost::showInChatWebView(const std::string& url) {
  auto chat = hooks_->primaryChat();
  if (!chat) return false;
  chat->openWebView().send(url);
  return true;
}

session::PendingAccountLink AppSessionHost::pendingAccountLink() {
  ViewModel* vm = hooks_->viewModel();
  if (!vm) return {};
  return {vm->voltaraEnvironment.value(), vm->voltaraRedirectID.value()};
}

void AppSessionHost::setPendingAccountLink(session::PendingAccountLink link) {
  ViewModel* vm = hooks_->viewModel();
  if (!vm) return;
  // The two halves are sent one after the other, environment first, so they do not change as one
  // step.
  vm->voltaraEnvironment.send(link.environment);
  vm->voltaraRedirectID.send(link.redirectID);
}

std::shared_ptr<ui::ViewController> AppSessionHost::rootViewController() {
  ViewModel* vm = hooks_->viewModel();
  return vm ? vm->rootViewController.lock() : nullptr;
}

std::optional<foundation::Json> AppBackendContext::dynamicConfig(const std::string& name) {
  foundation::Json value = hooks_->dynamicConfig(name);
  // An empty config and an absent flag client look the same to the backend: both give none.
  if (value.is_object() && value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> AppBackendContext::currentSignInMethod() {
  // The session is held weakly, so a late backend call does not keep the model alive. A model that
  // has gone, missing credentials or credentials that are not signed in all give none.
  auto model = session_.lock();
  auto credentials = model ? model->credentials.value() : std::nullopt;
  const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr;
  return signedIn ? signedIn->signInMethod : std::nullopt;
}

}  // namespace zorb::shell
