// The account procedures: the profile and its edits, the birth
// year, the profile picture, deletion and restoration of the account, and
// second-factor verification.
#include "api/backend/procedures/account_procedures.h"

#include <ctime>

#include "api/backend/backend_channel.h"
#include "api/backend/birth_date.h"
#include "api/backend/conversions/mfa_device_conversion.h"
#include "api/backend/conversions/user_profile_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "auth_mgmt/account_user.pb.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "google/protobuf/empty.pb.h"

namespace zorb::backend {

using google::protobuf::Empty;

// The epoch seconds of local midnight on 2 January of `year`. mktime reads the fields in the
// device's zone, so 1990 gives 631238400 in UTC but 631206000 in a zone nine hours ahead.
std::int64_t birthDateSeconds(int year) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = 0;
  // The spare day keeps the year intact when the instant is read back further west. Midnight on 2
  // January at UTC+9 is 10:00 on 1 January at UTC-5, so `userProfileFromWire` still finds the same
  // year; midnight on 1 January would read there as the year before.
  local.tm_mday = 2;
  local.tm_isdst = -1;  // whatever the zone's rule is on that day
  const std::time_t t = std::mktime(&local);
  // Minus one is mktime's sign of failure. It can't be a real result here, since the 2 January
  // nearest the epoch, that of 1970, is still hours after it in every zone.
  if (t == static_cast<std::time_t>(-1)) return 0;
  return static_cast<std::int64_t>(t);
}

namespace {

// For calls whose reply has no content: `convertCall` deals with a failed reply before it runs a
// converter, so reaching this point already means success.
CallOutcome<Done> acknowledgedEmpty(const Empty&) { return ok(Done{}); }

}  // namespace

// The later initialisers read `channel_` because the parameter has been moved from. Members are
// initialised in the order the class declares them, so `channel_` must stay declared first.
AccountProcedures::AccountProcedures(std::shared_ptr<BackendChannel> channel)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      authFrontend_(std::make_shared<auth_frontend::AuthFrontendClient>(channel_->protocolClient())) {}

runtime::Task<CallOutcome<models::UserProfile>> AccountProcedures::getUser() {
  // The lambda captures copies of the shared pointers and not `this`, so it needs nothing from
  // this object once the method has returned. The other methods here do the same.
  auto client = authFrontend_;
  auto ctx = context_;
  return channel_->tracked<models::UserProfile>("get_user", [client, ctx](const rpc::Headers& h) {
    return convertCall<models::UserProfile>(
        client->getUser(Empty(), h), [ctx](const prod_auth::User& user) -> CallOutcome<models::UserProfile> {
          // An empty id ends the call here, before the context is asked for the sign-in method.
          // That method is read when the reply is converted, not when the request is sent.
          if (user.user_id().empty()) return failure<models::UserProfile>(std::string("Could not fetch user profile"));
          auto profile = userProfileFromWire(user, ctx->currentSignInMethod());
          if (!profile.ok()) return failure<models::UserProfile>(profile.error().message());
          return ok(std::move(profile).value());
        });
  });
}

runtime::Task<CallOutcome<Done>> AccountProcedures::editUser(std::optional<std::string> givenName,
                                                       std::optional<std::string> familyName) {
  auto client = authFrontend_;
  return channel_->tracked<Done>("edit_user", [client, givenName, familyName](const rpc::Headers& h) {
    auth_mgmt::EditUserRequest request;
    auto* user = request.mutable_user();
    auto* mask = request.mutable_field_mask();  // present even when empty
    // The mask path is added for any given name, even an empty one. A given name of "" without a
    // family name sends the single path "given_name"; with neither name, the request still goes
    // out with an empty mask.
    if (givenName) {
      user->set_given_name(*givenName);
      mask->add_paths("given_name");
    }
    if (familyName) {
      user->set_family_name(*familyName);
      mask->add_paths("family_name");
    }
    // The user record in the reply is dropped, so showing the stored names takes another
    // `getUser`.
    return convertCall<Done>(client->editUser(request, h), [](const prod_auth::User&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<Done>> AccountProcedures::setBirthDate(int year) {
  auto client = authFrontend_;
  return channel_->tracked<Done>("set_birth_date", [client, year](const rpc::Headers& h) {
    auth_mgmt::SetBirthDateRequest request;
    request.mutable_birth_date()->set_seconds(birthDateSeconds(year));
    request.mutable_birth_date()->set_nanos(0);
    return convertCall<Done>(client->setBirthDate(request, h), acknowledgedEmpty);
  });
}

runtime::Task<CallOutcome<std::string>> AccountProcedures::updateProfileImage(std::string imageBytes) {
  auto client = authFrontend_;
  return channel_->tracked<std::string>("update_profile_image", [client, imageBytes](const rpc::Headers& h) {
    auth_mgmt::UpdateProfileImageRequest request;
    request.set_profile_image(imageBytes);
    return convertCall<std::string>(client->updateProfileImage(request, h),
                                    [](const auth_mgmt::UpdateProfileImageResponse& r) { return ok(r.asset_key()); });
  });
}

// The tracked name is "delete_user_account", unlike the method's; use that text when looking for
// this call among the tracked ones.
runtime::Task<CallOutcome<Done>> AccountProcedures::softDeleteUser() {
  auto client = authFrontend_;
  return channel_->tracked<Done>("delete_user_account", [client](const rpc::Headers& h) {
    return convertCall<Done>(client->softDeleteUser(Empty(), h), acknowledgedEmpty);
  });
}

runtime::Task<CallOutcome<Done>> AccountProcedures::restoreDeletedUser() {
  auto client = authFrontend_;
  return channel_->tracked<Done>("restore_deleted_user", [client](const rpc::Headers& h) {
    return convertCall<Done>(client->restoreDeletedUser(Empty(), h), acknowledgedEmpty);
  });
}

runtime::Task<CallOutcome<std::vector<models::MfaDevice>>> AccountProcedures::listMfaDevices() {
  auto client = authFrontend_;
  using Devices = std::vector<models::MfaDevice>;
  return channel_->tracked<Devices>("list_mfa_devices", [client](const rpc::Headers& h) {
    return convertCall<Devices>(client->listMfaDevices(Empty(), h), [](const auth_mgmt::ListMfaDevicesResponse& r) {
      // A reply without devices is a success with an empty list, not a failure.
      Devices devices;
      for (const auto& device : r.devices()) devices.push_back(mfaDeviceFromWire(device));
      return ok(std::move(devices));
    });
  });
}

runtime::Task<CallOutcome<std::string>> AccountProcedures::startMfaVerification(std::string multiFactorDeviceID,
                                                                          std::string domain) {
  auto client = authFrontend_;
  return channel_->tracked<std::string>("start_mfa_verification", [client, multiFactorDeviceID, domain](const rpc::Headers& h) {
    auth_mgmt::StartMfaVerificationRequest request;
    request.set_multi_factor_device_id(multiFactorDeviceID);
    request.set_domain(domain);
    return convertCall<std::string>(
        client->startMfaVerification(request, h), [](const auth_mgmt::StartMfaVerificationResponse& r) {
          // A one-time-password challenge carries nothing to hand on.
          if (r.challenge_case() == auth_mgmt::StartMfaVerificationResponse::kWebAuthnChallenge) {
            return ok(r.web_authn_challenge());
          }
          // Also reached when the reply sets no challenge at all. Both cases are successes, so the
          // caller can tell them from a security key only by the empty text.
          return ok(std::string());
        });
  });
}

// Completes what `startMfaVerification` began. Both answers are sent as given, so a caller with a
// one-time password passes an empty `publicKeyJson`, and the other way round. The request carries
// no device id.
runtime::Task<CallOutcome<Done>> AccountProcedures::finishMfaVerification(std::string otp, std::string publicKeyJson,
                                                                    std::string domain) {
  auto client = authFrontend_;
  return channel_->tracked<Done>("finish_mfa_verification", [client, otp, publicKeyJson, domain](const rpc::Headers& h) {
    auth_mgmt::FinishMfaVerificationRequest request;
    request.set_otp(otp);
    request.set_public_key_json(publicKeyJson);
    request.set_domain(domain);
    return convertCall<Done>(client->finishMfaVerification(request, h), acknowledgedEmpty);
  });
}

}  // namespace zorb::backend
