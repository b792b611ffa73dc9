#include "app/session/session_status_checks.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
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

Task<void> SessionStatusChecks::showFixAuthStatusViewIfNecessary() {
  model_.loop().assertCurrent();
  AuthStatus status = co_await model_.fetchAuthStatus(2);
  if (status.kind != AuthStatus::Kind::recoverable || !status.recoverable) co_return;
  model_.log("showFixAuthStatusViewIfNecessary: " + std::string(describe(*status.recoverable)), LogLevel::info);
  model_.recoverableAuthStatus.send(*status.recoverable);
}

Task<void> SessionStatusChecks::checkAuthlessStatusAndKickIfNecessary() {
  model_.loop().assertCurrent();
  AuthStatus status = co_await model_.fetchAuthStatus(2);
  model_.log("[Check authless] received auth status: " + describe(status), LogLevel::success);
  switch (status.kind) {
    case AuthStatus::Kind::rejected: {
      model_.log("Authless rejected: " + (status.error ? backend::defaultDescription(*status.error) : std::string()),
          LogLevel::info);
      // The stored account is the one rejected: the new anonymous set-up
      // must not sign with it again. It is set aside before the
      // credentials go, so whoever sees them gone finds it aside too.
      const std::optional<Credentials> current = model_.credentials.value();
      const AuthlessCredentials* rejected = current ? current->authlessCredentials() : nullptr;
      std::string rejectedID = rejected ? rejected->anonUserID : std::string();
      if (!rejectedID.empty()) co_await model_.authlessManager().setAsideRejectedAccount(rejectedID);
      model_.removeCredentials();
      model_.zorbState.send(ZorbState::authless());
      model_.start(
          [](std::shared_ptr<ZorbModel> model) -> Task<void> { co_await model->showAuthless(); }(model_.self()));
      break;
    }
    case AuthStatus::Kind::recoverable: {
      const RecoverableAuthStatus s = status.recoverable.value_or(RecoverableAuthStatus::disconnected);
      model_.log("checkAuthlessStatusAndKickIfNecessary: " + std::string(describe(s)), LogLevel::info);
      model_.recoverableAuthStatus.send(s);
      break;
    }
    case AuthStatus::Kind::accepted:
      break;
  }
}

Task<void> SessionStatusChecks::checkAuthedStatus() {
  model_.loop().assertCurrent();
  AuthStatus status = co_await model_.fetchAuthStatus(2);
  checkAuthedStatusAndKickIfNecessary(status);
}

void SessionStatusChecks::checkAuthedStatusAndKickIfNecessary(const AuthStatus& status) {
  model_.loop().assertCurrent();
  model_.log("[Check authed] received auth status: " + describe(status), LogLevel::success);
  if (status.kind == AuthStatus::Kind::recoverable) {
    const RecoverableAuthStatus s = status.recoverable.value_or(RecoverableAuthStatus::disconnected);
    model_.log("checkAuthedStatusAndKickIfNecessary: " + std::string(describe(s)), LogLevel::info);
    model_.recoverableAuthStatus.send(s);
    return;
  }
  if (status.kind != AuthStatus::Kind::rejected) return;

  const std::string reason = status.error ? backend::readableDescription(*status.error) : std::string();
  model_.log("Authed rejected: " + (status.error ? backend::defaultDescription(*status.error) : std::string()),
      LogLevel::info);
  if (showingSessionExpiredAlert_) return;  // one alert at a time
  showingSessionExpiredAlert_ = true;
  auto alert = ui::AlertController::make("Please log in again", reason);
  std::weak_ptr<ZorbModel> weak = model_.weak_from_this();
  alert->addAction({"Log In", ui::AlertActionStyle::defaultStyle, [weak] {
                      auto model = weak.lock();
                      if (!model) return;
                      model->statusChecks().showingSessionExpiredAlert_ = false;
                      model->removeCredentials();
                      model->showLogin();
                    }});
  // With nowhere to show the alert the flag goes down again, so the next
  // check can tell the user once a screen exists.
  if (!model_.presentOverRoot(alert)) showingSessionExpiredAlert_ = false;
}

void SessionStatusChecks::refreshAuthStatus() {
  model_.loop().assertCurrent();
  if (!model_.credentials.value()) {
    model_.log("No credentials yet, skipping refresh auth status", LogLevel::info);
    return;
  }
  model_.log("Refreshing auth status at " + describeNow(), LogLevel::info);
  const std::optional<ZorbState> state = model_.zorbState.value();
  if (!state) return;
  if (state->kind == ZorbState::Kind::authless) {
    model_.start([](std::shared_ptr<ZorbModel> model) -> Task<void> {
      co_await model->statusChecks().checkAuthlessStatusAndKickIfNecessary();
    }(model_.self()));
  } else if (state->kind == ZorbState::Kind::authed) {
    model_.start([](std::shared_ptr<ZorbModel> model) -> Task<void> {
      co_await model->statusChecks().checkAuthedStatus();
    }(model_.self()));
  }
}

}  // namespace zorb::session
