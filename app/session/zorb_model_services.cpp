// The session model's smaller services: the kids-mode PIN, the age gate's
// standard options, conversation creation and titling, and the car-account link.
#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/kids_mode_pin.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/url_components.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session {

using runtime::Task;

void SessionHost::print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

ShowAgeVerificationOptions ShowAgeVerificationOptions::standard(SessionHost& host) {
  ShowAgeVerificationOptions o;
  o.minimumAge = host.parameterInt("settings", "minimum_age", 13);
  o.kickUserOutOnFail = true;
  o.errorTitle = "Verification failed";
  o.errorMessage = "Based on the information you provided, you cannot use Zorb";
  o.shownEvent = "age_verification_shown";
  o.passedEvent = "age_verification_passed";
  o.failedEvent = "age_verification_failed";
  return o;
}

std::optional<std::string> ZorbModel::setKidsModePin(const std::string& pin) {
  config_.loop->assertCurrent();
  Result<std::string> verifier = makeKidsModePinVerifier(pin, config_.kidsModePinIterations);
  Result<void> stored = verifier ? config_.keychain->setString(kKidsModePinKey, *verifier) : Result<void>(verifier.error());
  if (!stored) {
    config_.host->print("Could not set kids mode pin: " + stored.error().describe());
    return std::nullopt;
  }
  return pin;
}

void ZorbModel::removeKidsModePin() {
  config_.loop->assertCurrent();
  if (Result<void> removed = config_.keychain->remove(kKidsModePinKey); !removed) {
    config_.host->print(removed.error().describe());
  }
}

bool ZorbModel::hasKidsModePin() { return config_.keychain->getString(kKidsModePinKey).ok(); }

bool ZorbModel::verifyKidsModePin(const std::string& pin) {
  Result<std::string> stored = config_.keychain->getString(kKidsModePinKey);
  if (!stored) return false;
  const PinMatch match = kidsModePinMatches(pin, *stored);
  // A PIN an older version kept in the clear is replaced by its verifier.
  if (match == PinMatch::yesStoredInTheClear) (void)setKidsModePin(pin);
  return match != PinMatch::no;
}

Task<SessionOutcome<models::UserProfile>> ZorbModel::getUser() {
  config_.loop->assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->account().getUser();
  backend::CallOutcome<models::UserProfile> outcome = co_await std::move(call);
  if (!outcome.ok()) {
    co_return SessionOutcome<models::UserProfile>(outcome.error());
  }
  co_return std::move(outcome).value();
}

Task<SessionOutcome<Done>> ZorbModel::setBirthDate(int year) {
  config_.loop->assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->account().setBirthDate(year);
  backend::CallOutcome<Done> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<Done>(outcome.error());
  co_return Done{};
}

Task<SessionOutcome<std::string>> ZorbModel::createConversation(std::string systemPromptName, bool temporary) {
  config_.loop->assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->conversations().createConversation(std::move(systemPromptName), temporary);
  backend::CallOutcome<std::string> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<std::string>(outcome.error());
  co_return std::move(outcome).value();
}

Task<SessionOutcome<std::string>> ZorbModel::generateTitle(std::string conversationID, std::string leafResponseID) {
  config_.loop->assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->conversations().generateTitle(std::move(conversationID), std::move(leafResponseID));
  backend::CallOutcome<std::string> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<std::string>(outcome.error());
  co_return std::move(outcome).value();
}

void ZorbModel::openPendingAccountLink() {
  config_.loop->assertCurrent();
  SessionHost& host = *config_.host;
  const PendingAccountLink link = host.pendingAccountLink();
  if (!link.environment || !link.redirectID) return;
  host.setPendingAccountLink({});  // a link is used at most once
  const std::optional<Credentials> current = credentials.value();
  const AuthedCredentials* signedIn = current ? current->authedCredentials() : nullptr;
  if (!signedIn) return;
  auto components = foundation::UrlComponents::parse(*link.environment);
  if (!components) return;
  components->setQueryItems(std::vector<foundation::UrlQueryItem>{
      {"client", "orda"}, {"token", signedIn->sessionCookie}, {"request_id", *link.redirectID}});
  Result<std::string> url = components->string();
  if (!url) return;
  std::weak_ptr<ZorbModel> weak = weak_from_this();
  config_.loop->async([weak, url = *url] {
    auto model = weak.lock();
    if (!model) return;
    auto root = model->host().rootViewController();
    ui::Window* window = root ? root->window() : nullptr;
    // Universal links only: the partner's app, when installed, takes it;
    // otherwise the chat's own web view shows it.
    auto fallBack = [weak, url](bool opened) {
      if (opened) return;
      if (auto m = weak.lock()) m->host().showInChatWebView(url);
    };
    if (window) {
      window->system().openURL(url, fallBack);
    } else {
      fallBack(false);
    }
  });
}

}  // namespace zorb::session
