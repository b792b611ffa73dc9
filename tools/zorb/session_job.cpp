#include "tools/zorb/session_job.h"
#include "platform/foundation/json_document.h"

#include <cstdio>
#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// The app log, on standard output: log lines quote what servers sent.
void appLog(std::string_view line, LogLevel level) { telemetry::logMessage(TerminalText(stderr).shown(line), level); }

// The backend's view of the app: the app log, no analytics destinations or
// remote flags in the headless program.
class ConsoleBackendContext : public backend::BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<backend::EventDestination>&) override {}
  void logLine(std::string_view line, LogLevel level) override { appLog(line, level); }
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> dynamicConfig(const std::string&) override { return std::nullopt; }
  std::optional<bool> isNetworkConnected() override { return std::nullopt; }
  void sendRecoverableAuthStatus(backend::RecoverableAuthStatus) override {}
  void setIsReachable() override {}
  std::optional<std::string> currentSignInMethod() override {
    auto model = session::ZorbModel::shared();
    auto credentials = model ? model->credentials.value() : std::nullopt;
    const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr;
    return signedIn ? signedIn->signInMethod : std::nullopt;
  }
};

class ConsoleSessionHost : public session::SessionHost {
 public:
  explicit ConsoleSessionHost(std::shared_ptr<ui::ViewController> root) : root_(std::move(root)) {}
  void log(std::string_view line, LogLevel level) override { appLog(line, level); }
  void logEvent(const std::string&, const foundation::Json&) override {}
  bool checkGate(const std::string&) override { return false; }
  std::int64_t parameterInt(const std::string&, const std::string&, std::int64_t fallback) override {
    return fallback;
  }
  runtime::Task<void> nextFeatureFlagUpdate() override { co_return; }
  std::shared_ptr<ui::ViewController> rootViewController() override { return root_; }
  runtime::Task<bool> shouldRequestNotificationPermission(bool) override { co_return false; }

 private:
  std::shared_ptr<ui::ViewController> root_;
};

// Everything the job keeps alive until it ends.
struct SessionJob {
  SessionJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<devbackend::DevBackend> localBackend;
  std::unique_ptr<ui::MainLoopTimeline> timeline;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google = std::make_shared<googlesignin::FakeGoogleSignIn>();
  std::shared_ptr<session::ZorbModel> model;
};

int failSession(const std::string& what) {
  TerminalText(stderr).print("zorb: session: " + what + "\n");
  return 1;
}

void saySession(const std::string& line) { TerminalText(stdout).print(line + "\n"); }

// Confirms the session-expired alert when it is up, as the user would; the
// reason it gave, or none when no such alert is up.
std::optional<std::string> confirmSessionExpiredAlert(SessionJob& job) {
  ui::SystemRecorder& system = job.window->system();
  for (std::size_t i = 0; i < system.alerts.size(); ++i) {
    if (system.alerts[i].title != "Please log in again") continue;
    std::string reason = system.alerts[i].message;
    if (system.chooseAlertAction(i, "Log In")) return reason;
  }
  return std::nullopt;
}

int reportRejection(const std::string& reason) {
  return failSession("the server rejected the session" + (reason.empty() ? std::string() : " (" + reason + ")") +
              "; signed out, the next run starts as a new user would");
}

// Ends a session a call was refused with: the app's own path for each kind
// of credentials (see the header).
runtime::Task<int> endRejectedSession(std::shared_ptr<SessionJob> job, backend::BackendError error) {
  session::ZorbModel& model = *job->model;
  const std::optional<session::Credentials> current = model.credentials.value();
  if (current && current->authlessCredentials()) {
    co_await model.authlessManager().setAsideRejectedAccount(current->authlessCredentials()->anonUserID);
    co_await model.logout();
    co_return reportRejection(backend::readableDescription(error));
  }
  model.checkAuthedStatusAndKickIfNecessary(session::AuthStatus::rejected(error));
  const std::optional<std::string> reason = confirmSessionExpiredAlert(*job);
  // Without the alert (one is up already, unseen) the credentials go all the same.
  if (!reason) model.removeCredentials();
  co_return reportRejection(reason.value_or(backend::readableDescription(error)));
}

runtime::Task<int> signOut(std::shared_ptr<SessionJob> job) {
  session::ZorbModel& model = *job->model;
  const bool stored = model.readAuthedCredentials().has_value();
  co_await model.logout();
  saySession(stored ? "session: signed out" : "session: signed out (no signed-in session was stored)");
  co_return 0;
}

runtime::Task<int> signIn(std::shared_ptr<SessionJob> job) {
  session::ZorbModel& model = *job->model;
  model.loadStoredSession();
  if (auto stored = model.credentials.value()) {
    // The stored session is used only once the server has had its say.
    co_await model.storedSessionChecked();
    if (std::optional<std::string> reason = confirmSessionExpiredAlert(*job)) co_return reportRejection(*reason);
    const auto* signedIn = stored->authedCredentials();
    saySession("session: signed in with " + signedIn->signInMethod.value_or("unknown") + " (stored)");
    co_return 0;
  }
  if (job->options.googleIdToken) {
    // The headless Google sheet: the user at once picks the account.
    auto google = job->google;
    auto token = *job->options.googleIdToken;
    auto task = model.signInWithGoogle();
    job->model->loop().async([google, token] { google->finish(0, {.userID = token, .idToken = token, .description = token}); });
    session::SessionOutcome<session::Done> outcome = co_await std::move(task);
    if (const auto* error = session::failureOf(outcome)) co_return failSession(session::describe(*error));
    if (!model.credentials.value()) co_return failSession("the Google sign-in ended without credentials");
    saySession("session: signed in with google");
    co_return 0;
  }
  model.zorbState.send(session::ZorbState::authless());
  session::SessionOutcome<session::Done> outcome = co_await model.setUpAuthlessCredentials();
  if (const auto* error = session::failureOf(outcome)) co_return failSession(session::describe(*error));
  saySession("session: anonymous account " + model.credentials.value()->authlessCredentials()->anonUserID);
  co_return 0;
}

runtime::Task<void> run(std::shared_ptr<SessionJob> job) {
  // Each awaited task is named first: g++ 12 destroys temporaries of a
  // conditional co_await expression twice.
  runtime::Task<int> first = job->options.signOut ? signOut(job) : signIn(job);
  int status = co_await std::move(first);
  std::fflush(stdout);
  if (status == 0 && !job->options.signOut && job->options.afterSignIn) {
    runtime::Task<AfterSignIn> work = job->options.afterSignIn(job->model);
    AfterSignIn after = co_await std::move(work);
    status = after.status;
    if (after.rejectedBy) {
      runtime::Task<int> ending = endRejectedSession(job, *after.rejectedBy);
      status = co_await std::move(ending);
    }
  }
  std::fflush(stdout);
  job->done(status);
}

}  // namespace

bool isSessionRejection(const backend::BackendError& error) {
  const auto* rpcError = std::get_if<rpc::RpcError>(&error);
  return rpcError && rpcError->code == rpc::Code::unauthenticated;
}

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, SessionJobOptions options,
                     std::function<void(int)> done) {
  auto job = std::make_shared<SessionJob>();
  job->options = std::move(options);
  job->done = std::move(done);

  std::string host = "http://127.0.0.1";
  std::string port;
  if (job->options.backend) {
    host = job->options.backend->base();
    port = std::to_string(job->options.backend->port);
  } else {
    devbackend::DevBackend::Options local;
    local.seedConversations = job->options.seedConversations;
    local.longConversationTurns = job->options.longConversationTurns;
    if (job->options.tokenInterval) local.tokenInterval = *job->options.tokenInterval;
    job->localBackend = std::make_unique<devbackend::DevBackend>(local);
    if (!job->localBackend->start()) return job->done(failSession("the development backend did not start"));
    port = std::to_string(job->localBackend->port());
  }

  auto keychain = keychain::Keychain::open(home.root(), std::filesystem::path("Keychain") / "com.zorbapp");
  if (!keychain) return job->done(failSession(keychain.error().describe()));

  job->timeline = std::make_unique<ui::MainLoopTimeline>(loop);
  job->window = ui::Window::make({390, 844}, {47, 0, 34, 0}, *job->timeline);
  auto root = std::make_shared<ui::ViewController>();
  job->window->setRootViewController(root);

  auto context = std::make_shared<ConsoleBackendContext>();
  session::ZorbModelConfig config;
  config.loop = &loop;
  config.makeBackend = [context, host, port]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    return std::make_shared<backend::ZorbBackend>(backend::ZorbBackendConfig{.host = host, .portText = port},
                                                  context);
  };
  config.keychain = *keychain;
  config.host = std::make_shared<ConsoleSessionHost>(root);
  config.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  config.webAuthentication = std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  config.googleSignIn = job->google;
  auto model = session::ZorbModel::create(std::move(config));
  if (!model) return job->done(failSession(model.error().describe()));
  job->model = *model;
  runtime::spawnDetached(loop, run(job));
}

}  // namespace zorb::tools
