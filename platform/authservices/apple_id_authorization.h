// The system's Sign in with Apple sheet, as an interface the app talks to,
// with the values it hands back.
//
// `AuthorizationService::performRequests` shows the sheet for Apple ID
// requests and later reports to the delegate exactly once: the credential the
// user chose (an Apple ID credential, a saved password, or another kind), or
// an error when the user cancelled or the request failed. The delegate is held
// weakly, as the platform does; a delegate gone by then hears nothing.
//
// Threading: the service reports on the main loop. Implementations: the
// platform's in an app build, `FakeAuthorizationService` here.
//
//   request.requestedScopes = {AppleIdScope::fullName, AppleIdScope::email};
//   service->performRequests({request}, weakDelegate);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::authservices {

enum class AppleIdScope { fullName, email };

struct AppleIdRequest {
  std::vector<AppleIdScope> requestedScopes;
};

struct PersonNameComponents {
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
};

// What the sheet returns for a Sign in with Apple.
struct AppleIdCredential {
  std::string user;                              // the stable user identifier
  std::optional<std::string> identityToken;      // JWT bytes
  std::optional<std::string> authorizationCode;  // bytes
  std::optional<std::string> email;              // first sign-in only
  std::optional<PersonNameComponents> fullName;  // first sign-in only
};

// A password saved in the keychain that the user picked instead.
struct PasswordCredential {
  std::string user;
  std::string password;
};

// Any other kind of credential.
struct OtherCredential {
  std::string kind;
};

using AuthorizationCredential = std::variant<AppleIdCredential, PasswordCredential, OtherCredential>;

inline constexpr std::string_view kAuthorizationErrorDomain = "com.apple.AuthenticationServices.AuthorizationError";
enum AuthorizationErrorCode : int { kAuthorizationUnknown = 1000, kAuthorizationCanceled = 1001, kAuthorizationFailed = 1004 };

class AuthorizationControllerDelegate {
 public:
  virtual ~AuthorizationControllerDelegate() = default;
  virtual void didCompleteWithAuthorization(const AuthorizationCredential& credential) = 0;
  // Cancelled or failed; ignored unless overridden.
  virtual void didCompleteWithError(const Error& /*error*/) {}
};

class AuthorizationService {
 public:
  virtual ~AuthorizationService() = default;
  virtual void performRequests(std::vector<AppleIdRequest> requests,
                               std::weak_ptr<AuthorizationControllerDelegate> delegate) = 0;
};

}  // namespace zorb::authservices
