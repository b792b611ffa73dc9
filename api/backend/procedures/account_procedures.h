// AccountProcedures: the backend's account procedures: the profile and its
// edits, the birth year, the profile picture, deletion and restoration of the
// account, and second-factor verification.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   CallOutcome<models::UserProfile> profile = co_await backend->account().getUser();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "app/models/mfa_device.h"
#include "app/models/user_profile.h"
#include "platform/runtime/task.h"

namespace auth_frontend {
class AuthFrontendClient;
}  // namespace auth_frontend

namespace zorb::backend {

class BackendChannel;
class BackendContext;

class AccountProcedures {
 public:
  explicit AccountProcedures(std::shared_ptr<BackendChannel> channel);

  // Fails with "Could not fetch user profile" for a record without a user
  // id; the profile's sign-in method is the current credentials'
  // (`BackendContext::currentSignInMethod`).
  runtime::Task<CallOutcome<models::UserProfile>> getUser();
  // Changes exactly the names given (an empty text counts as given).
  runtime::Task<CallOutcome<Done>> editUser(std::optional<std::string> givenName,
                                            std::optional<std::string> familyName);
  // Stores the year as 2 January of that year, 00:00 local time.
  runtime::Task<CallOutcome<Done>> setBirthDate(int year);
  // The new picture's asset key.
  runtime::Task<CallOutcome<std::string>> updateProfileImage(std::string imageBytes);
  runtime::Task<CallOutcome<Done>> softDeleteUser();
  runtime::Task<CallOutcome<Done>> restoreDeletedUser();
  // Second-factor verification: the user's devices in the server's order;
  // the security-key challenge (empty for a one-time-password device or none);
  // the answer, an OTP or the security key's JSON.
  runtime::Task<CallOutcome<std::vector<models::MfaDevice>>> listMfaDevices();
  runtime::Task<CallOutcome<std::string>> startMfaVerification(std::string multiFactorDeviceID, std::string domain);
  runtime::Task<CallOutcome<Done>> finishMfaVerification(std::string otp, std::string publicKeyJson,
                                                         std::string domain);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<auth_frontend::AuthFrontendClient> authFrontend_;
};

}  // namespace zorb::backend
