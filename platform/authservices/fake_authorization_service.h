// FakeAuthorizationService: the Sign in with Apple sheet for tests and the
// headless app. It records every request and lets the caller play the user:
// choose a credential, or cancel.
//
// Lives on the main loop (like the sheet); the report reaches the delegate
// during `complete` or `fail`.
//
//   FakeAuthorizationService apple;
//   model->showAppleSignIn();
//   apple.complete(0, AppleIdCredential{.user = "001.a", .identityToken = "jwt"});
#pragma once

#include <cstddef>
#include <vector>

#include "platform/authservices/apple_id_authorization.h"

namespace zorb::authservices {

class FakeAuthorizationService : public AuthorizationService {
 public:
  struct Performed {
    std::vector<AppleIdRequest> requests;
    std::weak_ptr<AuthorizationControllerDelegate> delegate;
    bool finished = false;
  };

  void performRequests(std::vector<AppleIdRequest> requests,
                       std::weak_ptr<AuthorizationControllerDelegate> delegate) override {
    performed_.push_back({std::move(requests), std::move(delegate), false});
  }

  const std::vector<Performed>& performed() const { return performed_; }

  // The user picks `credential` on sheet number `index`; false when there is
  // no such sheet or it has already ended.
  bool complete(std::size_t index, const AuthorizationCredential& credential) {
    auto delegate = finish(index);
    if (!delegate) return false;
    delegate->didCompleteWithAuthorization(credential);
    return true;
  }

  // Sheet number `index` ends with an error (by default: the user cancelled).
  bool fail(std::size_t index,
            const Error& error = Error(std::string(kAuthorizationErrorDomain), "The operation couldn't be completed.",
                                       kAuthorizationCanceled)) {
    auto delegate = finish(index);
    if (!delegate) return false;
    delegate->didCompleteWithError(error);
    return true;
  }

 private:
  std::shared_ptr<AuthorizationControllerDelegate> finish(std::size_t index) {
    if (index >= performed_.size() || performed_[index].finished) return nullptr;
    performed_[index].finished = true;
    return performed_[index].delegate.lock();
  }

  std::vector<Performed> performed_;
};

}  // namespace zorb::authservices
