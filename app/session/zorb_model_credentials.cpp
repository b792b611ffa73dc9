// The session model's keychain persistence of signed-in credentials and
// its logout.
#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::session {

using runtime::Task;
using telemetry::LogLevel;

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

Task<void> ZorbModel::logout() {
  config_.loop->assertCurrent();
  signIn_.setNativeVaneoauth2Cookie(std::nullopt);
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
