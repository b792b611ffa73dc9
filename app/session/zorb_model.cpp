// The session model's creation, start-up, anonymous session, status check
// with backend restarts, connection retry and push-permission request.
#include "app/session/zorb_model.h"

#include <utility>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/alert_controller.h"

namespace zorb::session {

using foundation::Json;
using runtime::Task;
using telemetry::LogLevel;

// The backend is made first, so a failure returns before any model exists. The Apple handler is
// installed here and not in the constructor because a weak pointer to the model can only be taken
// once a shared_ptr owns it.
Result<std::shared_ptr<ZorbModel>> ZorbModel::create(ZorbModelConfig config) {
  Result<std::shared_ptr<backend::ZorbBackend>> backend = config.makeBackend();
  if (!backend) return backend.error();
  std::shared_ptr<ZorbModel> model(new ZorbModel(std::move(config), std::move(*backend)));
  // The handler holds the model weakly: the model owns the manager.
  std::weak_ptr<ZorbModel> weak = model;
  model->signIn_.appleAuthenticationManager().callback = [weak](const authservices::AppleIdCredential& credential) {
    auto strong = weak.lock();
    if (!strong) return;
    // The coroutine takes what it needs as parameters and captures nothing: parameters are copied
    // into the coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    strong->start([](std::weak_ptr<ZorbModel> weak, authservices::AppleIdCredential credential) -> Task<void> {
      // Locked again because the task may first run after the handler's own strong pointer is
      // gone. From here the task keeps the model alive until the sign-in ends and any alert is
      // shown.
      auto model = weak.lock();
      if (!model) co_return;
      SessionOutcome<Done> outcome = co_await model->signIn().signInWithApple(std::move(credential));
      if (const SessionError* error = failureOf(outcome)) {
        model->log("Apple auth error: " + describe(*error), LogLevel::error);
        model->presentErrorAlert(readableDescription(*error));
      }
    }(weak, credential));
  };
  return model;
}

void ZorbModel::event(const std::string& name) { config_.host->logEvent(name, foundation::Json::object()); }

void ZorbModel::event(const std::string& name, const foundation::Json& properties) {
  config_.host->logEvent(name, properties);
}

ZorbModel::ZorbModel(ZorbModelConfig config, std::shared_ptr<backend::ZorbBackend> backend)
    : config_(std::move(config)), backend_(std::move(backend)) {}

// Defaulted here, not in the header, because destroying the unique_ptr to AuthlessManager needs
// the complete type, which the header only forward-declares.
ZorbModel::~ZorbModel() = default;

AuthlessManager& ZorbModel::authlessManager() {
  if (!authless_) {
    // The log callback captures its own pointer to the host, so it does not depend on the model's
    // lifetime.
    auto host = config_.host;
    authless_ = std::make_unique<AuthlessManager>(
        backend_, config_.keychain, [host](std::string_view line, LogLevel level) { host->log(line, level); },
        config_.loop->clock());
  }
  return *authless_;
}

void ZorbModel::start(Task<void> task) { runtime::spawnDetached(*config_.loop, std::move(task)); }

// The flag and the headers are read from `c` before it is moved into the subject. The headers also
// go to the backend before the credentials are published, so a subscriber that reacts with a
// remote call already sends the new ones.
void ZorbModel::installCredentials(Credentials c) {
  rememberAnonymousSession(c.authlessCredentials() != nullptr);
  backend_->setHeaders(c.headerPairs());
  credentials.send(std::move(c));
  log("Successfully set credentials", LogLevel::success);
}

bool ZorbModel::presentOverRoot(std::shared_ptr<ui::ViewController> controller) {
  auto root = config_.host->rootViewController();
  if (!root) return false;
  root->present(std::move(controller), true);
  return true;
}

// When there is no root view controller the alert is dropped, since the result of presentOverRoot
// is ignored; callers log the error separately.
void ZorbModel::presentErrorAlert(const std::string& message) {
  auto alert = ui::AlertController::make("Error", message);
  alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, {}});
  presentOverRoot(alert);
}

void ZorbModel::rememberAnonymousSession(bool inUse) {
  Result<void> changed = Result<void>();
  // Only the item's presence matters to anonymousSessionStored, not its text. On removal, an item
  // that was not there counts as success, because the wanted end state already holds.
  if (inUse) {
    changed = config_.keychain->setString(kAnonymousSessionKey, "1");
  } else if (Result<void> removed = config_.keychain->remove(kAnonymousSessionKey);
             !removed && removed.error().code() != keychain::kItemNotFound) {
    changed = removed;
  }
  if (!changed) {
    log("Could not record whether the anonymous session is in use: " + changed.error().describe(), LogLevel::info);
  }
}

bool ZorbModel::anonymousSessionStored() const {
  // Both items must be readable: an account left in the keychain without the in-use flag does not
  // resume, and neither does a flag without its account.
  return config_.keychain->getString(kAnonymousSessionKey).ok() && config_.keychain->getData(kAuthlessAccountKey).ok();
}

void ZorbModel::checkStoredSession(Task<void> check) {
  // Set before the task starts, so a caller that awaits storedSessionChecked right after
  // loadStoredSession waits even if the check has not begun to run.
  checkingStoredSession_ = true;
  start([](std::shared_ptr<ZorbModel> model, Task<void> check) -> Task<void> {
    co_await std::move(check);
    model->checkingStoredSession_ = false;
    // The flag is already cleared and the list emptied before the first waiter is called, so a
    // resumed caller that asks again returns at once and cannot alter the list being walked.
    for (auto& waiter : std::exchange(model->storedSessionWaiters_, {})) waiter(true);
  }(self(), std::move(check)));
}

void ZorbModel::loadStoredSession() {
  config_.loop->assertCurrent();
  // Signed-in credentials win over an anonymous session. They are installed before the `authed`
  // state goes out, so whoever follows the state finds them in place, and installing them also
  // removes the anonymous flag.
  if (std::optional<Credentials> stored = readAuthedCredentials()) {
    installCredentials(std::move(*stored));
    zorbState.send(ZorbState::authed());
    checkStoredSession(statusChecks_.checkAuthedStatus());
  } else if (anonymousSessionStored()) {
    // The anonymous account proves itself again with a fresh challenge.
    log("Resuming the anonymous session", LogLevel::info);
    zorbState.send(ZorbState::authless());
    checkStoredSession(showAuthless());
  } else {
    showLogin();
  }
  // A separate task, so the push-permission question does not wait for the status check started
  // above.
  start([](std::shared_ptr<ZorbModel> model) -> Task<void> {
    co_await model->requestNotificationsIfNeeded(false);
  }(self()));
}

Task<void> ZorbModel::storedSessionChecked() {
  config_.loop->assertCurrent();
  if (!checkingStoredSession_) co_return;
  std::shared_ptr<ZorbModel> model = self();
  // Named before awaiting: g++ 12 mishandles a lambda temporary inside a
  // co_await expression.
  auto wait = [model](runtime::Completion<bool> done) { model->storedSessionWaiters_.push_back(std::move(done)); };
  co_await runtime::awaitCompletion<bool>(std::move(wait));
}

void ZorbModel::showLogin() {
  config_.loop->assertCurrent();
  zorbState.send(ZorbState::login());
  // Options and cookie from an earlier visit are cleared before the preparation starts, so that
  // its results are not wiped by this reset.
  authOptions.send(AuthOptionSet{});
  signIn_.setNativeVaneoauth2Cookie(std::nullopt);
  start([](std::shared_ptr<ZorbModel> model) -> Task<void> {
    co_await model->signIn().prepareNativeVaneAuthOption();
  }(self()));
}

Task<void> ZorbModel::showAuthless() {
  config_.loop->assertCurrent();
  log("showAuthless", LogLevel::info);
  AuthlessSetup setup = authlessSetup.value();
  // The number is kept in a local because `tries` may have grown by the time the credentials
  // arrive.
  const int attempt = ++setup.tries;
  authlessSetup.send(setup);
  SessionOutcome<Done> outcome = co_await setUpAuthlessCredentials();
  // Tries may overlap: the outcome goes onto the count as it is now.
  setup = authlessSetup.value();
  if (const SessionError* error = failureOf(outcome)) {
    log("Show authless failed: " + describe(*error), LogLevel::error);
    setup.failure = AuthlessSetup::Failure{.attempt = attempt, .reason = describe(*error)};
    authlessSetup.send(setup);
    showLogin();
    co_return;
  }
  // Only a failure older than this try is cleared. If try 1 fails and try 2 succeeds, 1 < 2
  // removes it; if try 2 fails while try 1 is still running and then succeeds, 2 < 1 is false and
  // the newer failure stays.
  if (setup.failure && setup.failure->attempt < attempt) {
    setup.failure.reset();
    authlessSetup.send(setup);
  }
}

Task<SessionOutcome<Done>> ZorbModel::setUpAuthlessCredentials() {
  config_.loop->assertCurrent();
  const auto started = config_.loop->clock().now();
  log("[Authless] begin", LogLevel::info);
  SessionOutcome<AuthlessCredentials> fetched = co_await authlessManager().fetchCredentials();
  if (const SessionError* error = failureOf(fetched)) co_return SessionOutcome<Done>(*error);
  log("[Authless] received credentials in " + formatElapsed(config_.loop->clock().now() - started), LogLevel::info);
  installCredentials(Credentials::authless(std::move(fetched).value()));
  log("[Authless] completed no auth setup in " + formatElapsed(config_.loop->clock().now() - started),
      LogLevel::info);
  co_return Done{};
}

Task<AuthStatus> ZorbModel::fetchAuthStatus(int numberOfRetryAttemptsLeft) {
  config_.loop->assertCurrent();
  // With 2 attempts left the status is fetched at most three times: `left` is 2, then 1, then 0,
  // with a restart after the first two, whose events report 1 and 0. With 0 or less it is fetched
  // once and nothing is restarted.
  for (int left = numberOfRetryAttemptsLeft;; --left) {
    // The backend is held for the call: a restart may replace it meanwhile.
    std::shared_ptr<backend::ZorbBackend> backend = backend_;
    AuthStatus status = co_await backend->signIn().getAuthStatus();
    const bool disconnected = status.kind == AuthStatus::Kind::recoverable &&
                              status.recoverable == RecoverableAuthStatus::disconnected;
    if (!disconnected) co_return status;
    if (config_.host->checkGate("ios_restart_backend_disabled") || left <= 0) co_return status;
    log("Restarting backend...", LogLevel::important);
    event("restart_backend_start", Json{{"numberOfRetryAttemptsLeft", left - 1}});
    // This may leave the old backend in place, when there are no credentials or a new one cannot
    // be made; the attempt is still used up and the next round asks again.
    restartBackend();
  }
}

void ZorbModel::restartBackend() {
  config_.loop->assertCurrent();
  std::optional<Credentials> current = credentials.value();
  if (!current) return;
  // The replacement is made before the current backend is let go, so a failure leaves the session
  // with the one it had.
  Result<std::shared_ptr<backend::ZorbBackend>> fresh = config_.makeBackend();
  if (!fresh) {
    log("Failed to restart backend: " + fresh.error().describe(), LogLevel::error);
    event("restart_backend_fail", Json{{"error", fresh.error().describe()}});
    return;
  }
  backend_ = std::move(*fresh);
  backend_->setHeaders(current->headerPairs());
  log("Finished restarting backend...", LogLevel::info);
  event("restart_backend_success");
}

Task<void> ZorbModel::retryConnection() {
  config_.loop->assertCurrent();
  AuthStatus status = co_await fetchAuthStatus(2);
  // Any other verdict leaves the published status as it is and triggers no reload.
  if (status.kind != AuthStatus::Kind::accepted) co_return;
  // Only the `disconnected` status is cleared here; another recoverable status stays published,
  // though the reload below is still sent.
  if (recoverableAuthStatus.value() == RecoverableAuthStatus::disconnected) {
    log("[setIsReachable] set recoverableAuthStatus to nil", LogLevel::info);
    recoverableAuthStatus.send(std::nullopt);
  }
  reloadData.send(false);
}

Task<void> ZorbModel::requestNotificationsIfNeeded(bool force) {
  config_.loop->assertCurrent();
  bool allowed = true;
  const std::optional<ZorbState> state = zorbState.value();
  // A state not yet published is treated like `authed`. In the other states the gate is not
  // consulted and `allowed` stays true.
  if (!state || state->kind == ZorbState::Kind::authed) {
    // The gate is read only after this wait, so that it reflects the update. `force` overrides the
    // gate, but the host's answer below must still be yes.
    co_await config_.host->nextFeatureFlagUpdate();
    allowed = config_.host->checkGate("notifications_request_enabled") || force;
  }
  const bool ask = co_await config_.host->shouldRequestNotificationPermission(force);
  if (ask && allowed) showNotificationsRequest.send(true);
}

}  // namespace zorb::session
