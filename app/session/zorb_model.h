// ZorbModel: the session model. Decides who the user is and keeps that
// current: it owns the API backend every remote call runs through, the
// keychain, the anonymous-account manager and the sign-in managers, and
// publishes the session on subjects that screens and managers follow: the
// credentials (whose headers the backend sends), the state that picks the
// root screen, the sign-in options and the provider whose sign-in runs, the
// recoverable status that sends the user to a recovery screen, and a few
// requests to the user interface (age gate, push permission, reload).
//
// Created once by the app, which keeps it and hands it to what needs it
// (there is no process-wide instance).
// Start-up, the anonymous session, status fetches with backend restarts and
// the connection retry are in zorb_model.cpp; keychain persistence and
// logout in zorb_model_credentials.cpp; the age gate and the account link
// in zorb_model_services.cpp. Its parts hold the rest: the sign-in flows
// (`signIn()`), the status checks and their verdicts (`statusChecks()`),
// the kids-mode PIN (`kidsModePin()`) and the plain remote calls
// (`calls()`).
//
// Lives on the main loop: call it there; its subjects send there and its
// tasks run there (remote calls do not block the loop). Tasks it starts hold
// it and are never cancelled by it. Secrets never reach the log.
//
//   auto model = ZorbModel::create(std::move(config));
//   auto sub = (*model)->zorbState.sink([](const std::optional<ZorbState>& s) { show(s); });
//   (*model)->loadStoredSession();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/user_profile.h"
#include "app/session/apple_authentication_manager.h"
#include "app/session/auth_option.h"
#include "app/session/auth_status_text.h"
#include "app/session/credentials.h"
#include "app/session/kids_mode_pin_store.h"
#include "app/session/orda_authentication_manager.h"
#include "app/session/session_calls.h"
#include "app/session/session_error.h"
#include "app/session/session_host.h"
#include "app/session/session_status_checks.h"
#include "app/session/show_age_verification_options.h"
#include "app/session/sign_in_method.h"
#include "app/session/zorb_sign_in.h"
#include "app/session/zorb_state.h"
#include "platform/googlesignin/google_sign_in.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

// The backend is held and handed out by pointer only: the units that call it
// include api/backend/zorb_backend.h themselves.
namespace zorb::backend {
class ZorbBackend;
}  // namespace zorb::backend

namespace zorb::session {

class AuthlessManager;

inline constexpr std::string_view kAuthedCredentialsKey = "authedCredentialsKey";
// Present while the anonymous account is the session in use: set when its
// credentials are installed, removed when signed-in credentials are and at
// logout, so that the next start resumes an anonymous session but not one
// the user left by signing in or out.
inline constexpr std::string_view kAnonymousSessionKey = "anonymousSessionInUse";

// The tries to set up the anonymous account since the model was made: how
// many have begun, and the last one that failed, named by its number, so
// that whoever starts a try can tell its outcome from an earlier one's.
struct AuthlessSetup {
  struct Failure {
    int attempt = 0;     // 1 for the first try
    std::string reason;  // the error's description
    bool operator==(const Failure&) const = default;
  };
  int tries = 0;
  // None before any failure and once a later try succeeds.
  std::optional<Failure> failure;
  bool operator==(const AuthlessSetup&) const = default;
};

struct ZorbModelConfig {
  runtime::MainLoop* loop = nullptr;
  // Makes an API backend; at creation and at each restart.
  std::function<Result<std::shared_ptr<backend::ZorbBackend>>()> makeBackend;
  // The app's own keychain service (one per bundle identifier).
  std::shared_ptr<keychain::Keychain> keychain;
  std::shared_ptr<SessionHost> host;
  std::shared_ptr<authservices::AuthorizationService> appleSignIn;
  std::shared_ptr<authservices::WebAuthenticationSessionFactory> webAuthentication;
  std::shared_ptr<googlesignin::GoogleSignIn> googleSignIn;
  // The accounts site's origin with its scheme ("https://accounts.example").
  std::string accountsHost;
  // The social network's web origin that serves the native start page.
  std::string vaneWebHost = "https://vane.com";
  // PBKDF2 rounds of a newly stored kids-mode PIN.
  int kidsModePinIterations = 600000;
};

class ZorbModel : public std::enable_shared_from_this<ZorbModel> {
 public:
  // Builds the model with a new backend (whose failure is this one's) and
  // installs the Apple credential handler.
  static Result<std::shared_ptr<ZorbModel>> create(ZorbModelConfig config);

  ~ZorbModel();
  ZorbModel(const ZorbModel&) = delete;
  ZorbModel& operator=(const ZorbModel&) = delete;

  // --- Subjects ---------------------------------------------------------------
  runtime::CurrentValueSubject<std::optional<Credentials>> credentials{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ZorbState>> zorbState{std::nullopt};
  runtime::PassthroughSubject<std::optional<ShowAgeVerificationOptions>> showAgeVerification;
  runtime::CurrentValueSubject<bool> showNotificationsRequest{false};
  runtime::CurrentValueSubject<AuthOptionSet> authOptions{AuthOptionSet{}};
  runtime::CurrentValueSubject<std::optional<AuthProvider>> currentLoadingAuthProvider{std::nullopt};
  runtime::CurrentValueSubject<std::optional<RecoverableAuthStatus>> recoverableAuthStatus{std::nullopt};
  // The anonymous account's set-up tries: counted as each begins, the
  // failure sent as a try fails and cleared as one succeeds.
  runtime::CurrentValueSubject<AuthlessSetup> authlessSetup{AuthlessSetup{}};
  runtime::PassthroughSubject<bool> reloadData;

  // --- Fields -------------------------------------------------------------------
  const std::shared_ptr<backend::ZorbBackend>& backend() const { return backend_; }
  const std::shared_ptr<keychain::Keychain>& keychain() const { return config_.keychain; }
  // Made on first use with the backend of that moment, which it keeps.
  AuthlessManager& authlessManager();

  // --- Parts ----------------------------------------------------------------------
  // The sign-in flows and their managers.
  ZorbSignIn& signIn() { return signIn_; }
  // The status checks and what each verdict leads to.
  SessionStatusChecks& statusChecks() { return statusChecks_; }
  KidsModePinStore& kidsModePin() { return kidsModePin_; }
  // The profile, birth-year and conversation calls.
  SessionCalls& calls() { return calls_; }

  // --- Start-up, anonymous session, status and restarts --------------------------
  // Stored signed-in credentials: publish them and check them. Else, when
  // the anonymous account was the session in use at the last run: state
  // `authless` and its credentials set up again (`showAuthless`, which falls
  // back to the sign-in screen). Else the sign-in screen. Then asks about
  // the push permission. An item that does not decode is set aside in the
  // keychain (named in a warning) and counts as none.
  void loadStoredSession();
  // Ends once the session `loadStoredSession` found is usable: the status
  // check of stored signed-in credentials has acted on its verdict, or the
  // anonymous session is set up (or has fallen back to the sign-in screen);
  // at once when nothing runs. For a caller that must know before it goes on.
  runtime::Task<void> storedSessionChecked();
  // The sign-in screen: state `login`, no options, and the native
  // social-network option being prepared.
  void showLogin();
  // Sets up anonymous credentials, or falls back to `login`; never fails.
  runtime::Task<void> showAuthless();
  // Obtains anonymous credentials and installs them.
  runtime::Task<SessionOutcome<Done>> setUpAuthlessCredentials();
  // The backend's view of the session; an unreachable backend is restarted
  // up to `numberOfRetryAttemptsLeft` times. Never fails.
  runtime::Task<AuthStatus> fetchAuthStatus(int numberOfRetryAttemptsLeft);
  // Replaces the backend (with credentials only), keeping the headers.
  void restartBackend();
  // The retry of the "No internet connection" notice.
  runtime::Task<void> retryConnection();
  runtime::Task<void> requestNotificationsIfNeeded(bool force);

  // --- Persistence and logout -----------------------------------------------------
  std::optional<Credentials> readAuthedCredentials();
  void saveAuthedCredentials(const AuthedCredentials& credentials);
  void removeCredentials();
  runtime::Task<void> logout();

  // --- Other services ----------------------------------------------------------------
  void openPendingAccountLink();

  SessionHost& host() { return *config_.host; }
  runtime::MainLoop& loop() { return *config_.loop; }

 private:
  friend class ZorbSignIn;
  friend class SessionStatusChecks;

  ZorbModel(ZorbModelConfig config, std::shared_ptr<backend::ZorbBackend> backend);

  void log(std::string_view line, telemetry::LogLevel level) { config_.host->log(line, level); }
  void event(const std::string& name);
  void event(const std::string& name, const foundation::Json& properties);
  // Publishes credentials and hands their headers to the backend.
  void installCredentials(Credentials credentials);
  // Sets or removes kAnonymousSessionKey; a failure is logged only.
  void rememberAnonymousSession(bool inUse);
  // Whether the last run's session was the stored anonymous account.
  bool anonymousSessionStored() const;
  // Runs `check`, then ends the waits of storedSessionChecked().
  void checkStoredSession(runtime::Task<void> check);
  // Starts `task` on the main loop, unowned.
  void start(runtime::Task<void> task);
  // The alert "Error" with `message` and "Ok", over the root view controller.
  void presentErrorAlert(const std::string& message);
  // Presents over the root view controller; false when there is none.
  bool presentOverRoot(std::shared_ptr<ui::ViewController> controller);
  std::shared_ptr<ZorbModel> self() { return shared_from_this(); }

  ZorbModelConfig config_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::unique_ptr<AuthlessManager> authless_;
  ZorbSignIn signIn_{*this};
  SessionStatusChecks statusChecks_{*this};
  KidsModePinStore kidsModePin_{*config_.loop, *config_.keychain, *config_.host, config_.kidsModePinIterations};
  SessionCalls calls_{*this};
  bool checkingStoredSession_ = false;
  std::vector<runtime::Completion<bool>> storedSessionWaiters_;
};

}  // namespace zorb::session
