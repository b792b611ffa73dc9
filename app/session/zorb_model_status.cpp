// The session model's keychain persistence of signed-in credentials, its
// status checks and what each status leads to, the refresh and logout.
#include <chrono>
#include <ctime>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"
#include "platform/ui/views/alert_controller.h"

namespace zorb::session {

using runtime::Task;
using telemetry::LogLevel;

namespace {

// The current date as the platform describes dates: "2025-01-31 14:05:09 +0000".
std::string describeNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
  return text;
}

}  // namespace

std::optional<Credentials> ZorbModel::readAuthedCredentials() {
  Result<std::string> data = config_.keychain->getData(kAuthedCredentialsKey);
  if (!data) {
    // A missing item is the normal signed-out state; anything else is named.
    if (data.error().code() != keychain::kItemNotFound) {
      log("Stored credentials unreadable, starting signed out: " + data.error().describe(), LogLevel::warning);
    }
    return std::nullopt;
  }
  Result<AuthedCredentials> stored = foundation::JsonDecoder().decode<AuthedCredentials>(*data);
  if (stored && !stored->sessionCookie.empty()) return Credentials::authed(std::move(*stored));
  // Kept for inspection, and out of the way of the next sign-in's save.
  const std::string why = stored ? std::string("its session cookie is empty") : stored.error().describe();
  Result<std::filesystem::path> aside = config_.keychain->setAside(kAuthedCredentialsKey);
  log("Keychain item \"" + std::string(kAuthedCredentialsKey) + "\" does not decode (" + why + "); " +
          (aside ? "kept aside as " + aside->string() : "could not set it aside: " + aside.error().describe()) +
          ", starting signed out",
      LogLevel::warning);
  return std::nullopt;
}

void ZorbModel::saveAuthedCredentials(const AuthedCredentials& c) {
  config_.loop->assertCurrent();
  if (c.sessionCookie.empty()) {
    log("Error saving authed credentials", LogLevel::warning);
    return;
  }
  Result<std::string> json = foundation::JsonEncoder().encode(c);
  if (!json || !config_.keychain->setData(kAuthedCredentialsKey, *json)) {
    log("Error saving authed credentials", LogLevel::warning);
  }
}

void ZorbModel::removeCredentials() {
  config_.loop->assertCurrent();
  if (std::optional<Credentials> current = credentials.value()) {
    std::map<std::string, std::string> names;
    for (auto& [name, value] : current->headerPairs()) names.emplace(name, std::string());
    backend_->removeHeaders(names);
  }
  credentials.send(std::nullopt);
  if (Result<void> removed = config_.keychain->remove(kAuthedCredentialsKey); !removed) {
    log("Could not remove authed credentials key from keychain: " + removed.error().describe(), LogLevel::info);
  }
}

Task<void> ZorbModel::showFixAuthStatusViewIfNecessary() {
  config_.loop->assertCurrent();
  AuthStatus status = co_await fetchAuthStatus(2);
  if (status.kind != AuthStatus::Kind::recoverable || !status.recoverable) co_return;
  log("showFixAuthStatusViewIfNecessary: " + std::string(describe(*status.recoverable)), LogLevel::info);
  recoverableAuthStatus.send(*status.recoverable);
}

Task<void> ZorbModel::checkAuthlessStatusAndKickIfNecessary() {
  config_.loop->assertCurrent();
  AuthStatus status = co_await fetchAuthStatus(2);
  log("[Check authless] received auth status: " + describe(status), LogLevel::success);
  switch (status.kind) {
    case AuthStatus::Kind::rejected: {
      log("Authless rejected: " + (status.error ? backend::defaultDescription(*status.error) : std::string()),
          LogLevel::info);
      // The stored account is the one rejected: the new anonymous set-up
      // must not sign with it again. It is set aside before the
      // credentials go, so whoever sees them gone finds it aside too.
      const std::optional<Credentials> current = credentials.value();
      const AuthlessCredentials* rejected = current ? current->authlessCredentials() : nullptr;
      std::string rejectedID = rejected ? rejected->anonUserID : std::string();
      if (!rejectedID.empty()) co_await authlessManager().setAsideRejectedAccount(rejectedID);
      removeCredentials();
      zorbState.send(ZorbState::authless());
      start([](std::shared_ptr<ZorbModel> model) -> Task<void> { co_await model->showAuthless(); }(self()));
      break;
    }
    case AuthStatus::Kind::recoverable: {
      const RecoverableAuthStatus s = status.recoverable.value_or(RecoverableAuthStatus::disconnected);
      log("checkAuthlessStatusAndKickIfNecessary: " + std::string(describe(s)), LogLevel::info);
      recoverableAuthStatus.send(s);
      break;
    }
    case AuthStatus::Kind::accepted:
      break;
  }
}

Task<void> ZorbModel::checkAuthedStatus() {
  config_.loop->assertCurrent();
  AuthStatus status = co_await fetchAuthStatus(2);
  checkAuthedStatusAndKickIfNecessary(status);
}

void ZorbModel::checkAuthedStatusAndKickIfNecessary(const AuthStatus& status) {
  config_.loop->assertCurrent();
  log("[Check authed] received auth status: " + describe(status), LogLevel::success);
  if (status.kind == AuthStatus::Kind::recoverable) {
    const RecoverableAuthStatus s = status.recoverable.value_or(RecoverableAuthStatus::disconnected);
    log("checkAuthedStatusAndKickIfNecessary: " + std::string(describe(s)), LogLevel::info);
    recoverableAuthStatus.send(s);
    return;
  }
  if (status.kind != AuthStatus::Kind::rejected) return;

  const std::string reason = status.error ? backend::readableDescription(*status.error) : std::string();
  log("Authed rejected: " + (status.error ? backend::defaultDescription(*status.error) : std::string()),
      LogLevel::info);
  if (showingSessionExpiredAlert_) return;  // one alert at a time
  showingSessionExpiredAlert_ = true;
  auto alert = ui::AlertController::make("Please log in again", reason);
  std::weak_ptr<ZorbModel> weak = weak_from_this();
  alert->addAction({"Log In", ui::AlertActionStyle::defaultStyle, [weak] {
                      auto model = weak.lock();
                      if (!model) return;
                      model->showingSessionExpiredAlert_ = false;
                      model->removeCredentials();
                      model->showLogin();
                    }});
  // With nowhere to show the alert the flag goes down again, so the next
  // check can tell the user once a screen exists.
  if (!presentOverRoot(alert)) showingSessionExpiredAlert_ = false;
}

void ZorbModel::refreshAuthStatus() {
  config_.loop->assertCurrent();
  if (!credentials.value()) {
    log("No credentials yet, skipping refresh auth status", LogLevel::info);
    return;
  }
  log("Refreshing auth status at " + describeNow(), LogLevel::info);
  const std::optional<ZorbState> state = zorbState.value();
  if (!state) return;
  if (state->kind == ZorbState::Kind::authless) {
    start([](std::shared_ptr<ZorbModel> model) -> Task<void> {
      co_await model->checkAuthlessStatusAndKickIfNecessary();
    }(self()));
  } else if (state->kind == ZorbState::Kind::authed) {
    start([](std::shared_ptr<ZorbModel> model) -> Task<void> { co_await model->checkAuthedStatus(); }(self()));
  }
}

Task<void> ZorbModel::logout() {
  config_.loop->assertCurrent();
  nativeVaneOauth2Cookie_.reset();
  recoverableAuthStatus.send(std::nullopt);
  removeCredentials();
  SessionHost& host = *config_.host;
  host.closeVoiceModeAndSidebars();
  host.resetUserOnLogout();
  host.resetAssets();
  if (!host.checkGate("ios_enable_chat_control_menu")) host.clearModelSelectorNamespace();
  rememberAnonymousSession(false);
  showLogin();
  co_return;
}

}  // namespace zorb::session
