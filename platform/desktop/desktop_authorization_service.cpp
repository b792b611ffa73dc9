/*
 * Turns each request into one account sheet, and the sheet's answer into one call on the delegate.
 * An address goes through `credentialFor` and completes with a credential, while no address
 * completes with the cancelled error. The sheet's callback carries the delegate and the requests,
 * so the service itself keeps only the current sheet and its parent.
 */
#include "platform/desktop/desktop_authorization_service.h"

#include <algorithm>

namespace zorb::desktop {

using authservices::AppleIdCredential;
using authservices::AppleIdRequest;
using authservices::AppleIdScope;

AppleIdCredential DesktopAuthorizationService::credentialFor(const std::string& address,
                                                             const std::vector<AppleIdRequest>& requests) {
  AppleIdCredential credential{.user = address, .identityToken = address};
  const bool email = std::any_of(requests.begin(), requests.end(), [](const AppleIdRequest& r) {
    return std::find(r.requestedScopes.begin(), r.requestedScopes.end(), AppleIdScope::email) != r.requestedScopes.end();
  });
  if (email) credential.email = address;
  return credential;
}

void DesktopAuthorizationService::performRequests(std::vector<AppleIdRequest> requests,
                                                  std::weak_ptr<authservices::AuthorizationControllerDelegate> delegate) {
  // A sheet already shown ends as cancelled; its answer comes first.
  if (sheet_) sheet_->close();
  sheet_ = DesktopAccountSheet::show(
      parent_, {.title = kTitle, .prompt = "Use your Apple ID to sign in to Zorb.", .placeholder = "Apple ID"},
      [delegate = std::move(delegate), requests = std::move(requests)](std::optional<std::string> address) {
        // Held weakly, so a delegate that went while the sheet was up hears nothing.
        auto listener = delegate.lock();
        if (!listener) return;
        if (!address) {
          listener->didCompleteWithError(Error(std::string(authservices::kAuthorizationErrorDomain),
                                               "The operation couldn't be completed.",
                                               authservices::kAuthorizationCanceled));
          return;
        }
        listener->didCompleteWithAuthorization(credentialFor(*address, requests));
      });
}

}  // namespace zorb::desktop
