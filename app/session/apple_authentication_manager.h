// AppleAuthenticationManager: one Sign in with Apple at a time: starts the
// system sheet with the full-name and e-mail scopes and hands an Apple ID
// credential the user chose to `callback`.
//
// A saved password picked instead is logged with its user name only
// ("Unhandled password credential: "), other credential kinds are ignored,
// and a cancelled or failed sheet produces nothing at all. The manager does
// not talk to the backend.
//
// Lives on the main loop. Made with `std::make_shared` (the sheet holds it
// weakly as its delegate); the session model owns it for its whole life.
//
//   manager->callback = [weak](const AppleIdCredential& c) { ... };
//   manager->startSignIn();
#pragma once

#include <functional>
#include <memory>

#include "app/session/session_log.h"
#include "platform/authservices/apple_id_authorization.h"

namespace zorb::session {

class AppleAuthenticationManager : public authservices::AuthorizationControllerDelegate,
                                   public std::enable_shared_from_this<AppleAuthenticationManager> {
 public:
  AppleAuthenticationManager(std::shared_ptr<authservices::AuthorizationService> service, SessionLog log)
      : service_(std::move(service)), log_(std::move(log)) {}

  // Receives the credential of each successful sign-in; stays set.
  std::function<void(const authservices::AppleIdCredential&)> callback;

  // Starts a request with a new sheet and returns at once.
  void startSignIn();

  void didCompleteWithAuthorization(const authservices::AuthorizationCredential& credential) override;

 private:
  std::shared_ptr<authservices::AuthorizationService> service_;
  SessionLog log_;
};

}  // namespace zorb::session
