// The status check of the current credentials and anonymous accounts.
#include "api/backend/procedures/sign_in_procedures.h"

#include "api/backend/backend_channel.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend {

using foundation::Json;

namespace {

const std::vector<EventDestination> kAllDestinations{
    EventDestination::mixpanel, EventDestination::statsig, EventDestination::chronosphere};

// The text field `fn` picks from the reply, which must not be empty: an
// empty one (a server answering with an empty OK) fails the call.
template <class From, class Fn>
runtime::Task<CallOutcome<std::string>> requiredText(rpc::UnaryTask<From> task, std::string_view procedure,
                                                     std::string_view field, Fn fn) {
  rpc::UnaryResult<From> r = co_await std::move(task);
  if (!r.ok()) co_return CallOutcome<std::string>(BackendError(r.error()));
  std::string text = fn(r.message());
  if (text.empty()) {
    co_return CallOutcome<std::string>(BackendError(rpc::RpcError(
        rpc::Code::internal, "the reply to " + std::string(procedure) + " left " + std::string(field) + " empty")));
  }
  co_return CallOutcome<std::string>(std::in_place, std::move(text));
}

// The status a failed check leads to; see the table in getAuthStatus.
AuthStatus statusForFailure(BackendContext& context, const BackendError& error) {
  const std::string description = defaultDescription(error);
  context.logLine("Check auth status: " + description, foundation::LogLevel::error);
  context.logEvent("auth_error", Json{{"error", description}, {"fullError", description}}, kAllDestinations);

  auto kickOut = [&] {
    context.logEvent("check_auth_status_message",
                     Json{{"message", "Kicking user out"}, {"error", readableDescription(error)}},
                     kAllDestinations);
    return AuthStatus::rejected(error);
  };

  const auto* rpcError = std::get_if<rpc::RpcError>(&error);
  if (!rpcError) {
    // Unreachable with the gRPC transport, which reports every failure as an
    // RPC error; kept so a future failure of another kind still signs out.
    context.logLine("Not a connect error: " + description, foundation::LogLevel::error);
    return kickOut();
  }
  switch (rpcError->code) {
    case rpc::Code::unknown:
    case rpc::Code::deadlineExceeded:
    case rpc::Code::unavailable:
    case rpc::Code::dataLoss:
      return AuthStatus::recoverableWith(RecoverableAuthState::disconnected);
    case rpc::Code::invalidArgument:
    case rpc::Code::unauthenticated: {
      const std::string readable = readableRpcErrorMessage(*rpcError);
      context.logLine("checkAuthStatus other (" + readable + "): failed. Returning `.rejected` for now.",
                      foundation::LogLevel::info);
      context.logEvent("check_auth_status_message", Json{{"message", "Other error. " + readable}},
                       kAllDestinations);
      return AuthStatus::rejected(error);
    }
    default:
      break;
  }
  switch (rpcErrorKind(*rpcError).value_or(BackendErrorKind::timeout)) {
    case BackendErrorKind::secondFactorNeeded:
      return AuthStatus::recoverableWith(RecoverableAuthState::needMFA);
    case BackendErrorKind::unconfirmedEmail:
      return AuthStatus::recoverableWith(RecoverableAuthState::unconfirmedEmail);
    case BackendErrorKind::deletedUser:
      return AuthStatus::recoverableWith(RecoverableAuthState::deletedUser);
    default:
      return kickOut();
  }
}

}  // namespace

SignInProcedures::SignInProcedures(std::shared_ptr<BackendChannel> channel, std::vector<DeclaredURLType> declaredURLTypes)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      authFrontend_(std::make_shared<auth_frontend::AuthFrontendClient>(channel_->protocolClient())),
      declaredURLTypes_(std::move(declaredURLTypes)) {}

runtime::Task<AuthStatus> SignInProcedures::getAuthStatus() {
  auto client = authFrontend_;
  // Named before awaiting: g++ 12 mishandles a lambda temporary inside a
  // co_await expression.
  auto task = channel_->tracked<google::protobuf::Empty>("get_auth_status", [client](const rpc::Headers& h) {
    return rpcCall(client->getAuthStatus(google::protobuf::Empty(), h));
  });
  CallOutcome<google::protobuf::Empty> outcome = co_await std::move(task);
  if (outcome.ok()) co_return AuthStatus::accepted();
  co_return statusForFailure(*context_, outcome.error());
}

runtime::Task<CallOutcome<std::string>> SignInProcedures::createAnonUser(std::string userPublicKey) {
  auto client = authFrontend_;
  return channel_->tracked<std::string>("create_anon_user", [client, key = std::move(userPublicKey)](const rpc::Headers& h) {
    auth_frontend::CreateAnonUserRequest request;
    request.set_user_public_key(key);
    return requiredText(client->createAnonUser(request, h), "create_anon_user", "anon_user_id",
                        [](const anon_user::CreateAnonUserResponse& r) { return r.anon_user_id(); });
  });
}

runtime::Task<CallOutcome<std::string>> SignInProcedures::createAnonUserChallenge(std::string anonUserID) {
  auto client = authFrontend_;
  return channel_->tracked<std::string>("create_anon_user_challenge", [client, id = std::move(anonUserID)](const rpc::Headers& h) {
    anon_user::CreateChallengeRequest request;
    request.set_anon_user_id(id);
    return requiredText(client->createAnonUserChallenge(request, h), "create_anon_user_challenge", "challenge",
                        [](const anon_user::CreateChallengeResponse& r) { return r.challenge(); });
  });
}

}  // namespace zorb::backend
