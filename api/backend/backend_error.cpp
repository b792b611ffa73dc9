/*
 * Turns a backend failure into texts, yes-or-no facts and analytics properties. The RPC helpers
 * come first and work on the optional message: fixed sentences for failures of the RPC layer, then
 * the kind table, then the raw text. The functions on BackendError pick the variant's alternative
 * and hand RPC errors to those helpers. Nothing here changes the error passed in or keeps state
 * between calls, apart from one pattern compiled on first use.
 */
#include "api/backend/backend_error.h"

#include <array>

#include "api/backend/header_lines.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/regular_expression.h"

namespace zorb::backend {

// The names are indexed by the code's number, so their order must follow the numbering 0 to 16. A
// number outside that range, such as 17, falls back to entry 2, "unknown".
std::string_view codeDisplayName(rpc::Code code) {
  static constexpr std::array<std::string_view, 17> kNames{
      "ok",        "canceled",         "unknown",    "invalidArgument", "deadlineExceeded",
      "notFound",  "alreadyExists",    "permissionDenied", "resourceExhausted",
      "failedPrecondition", "aborted", "outOfRange", "unimplemented",  "internalError",
      "unavailable", "dataLoss",       "unauthenticated"};
  const int n = rpc::codeNumber(code);
  return n >= 0 && n < 17 ? kNames[static_cast<std::size_t>(n)] : kNames[2];
}

std::string rpcErrorShortDescription(const rpc::RpcError& error) {
  std::string text(codeDisplayName(error.code));
  if (error.message) text += ": " + *error.message;
  return text;
}

bool isClientRpcError(const rpc::RpcError& error) {
  if (error.code == rpc::Code::canceled) return true;
  // The code alone is not enough: unavailable with "client is not connected" counts as a client
  // failure, while unavailable with another text, or with no message, does not.
  return error.code == rpc::Code::unavailable && error.message &&
         error.message->find("not connected") != std::string::npos;
}

std::optional<BackendErrorKind> rpcErrorKind(const rpc::RpcError& error) {
  if (!error.message) return std::nullopt;
  return detectBackendErrorKind(*error.message);
}

namespace {

// Failures the RPC layer reports about a call it could not carry out itself:
// a reply that does not decode, a frame an interceptor broke. Their texts name
// message types and byte counts, which belong in the log; the person who sent
// a message sees the sentence beside them.
struct ClientFailure {
  std::string_view opening;
  std::string_view sentence;
};

// Openings are compared as case-sensitive prefixes, so each must repeat the start of the RPC
// layer's text exactly. Whatever follows the opening, such as a type name or byte count, does not
// affect the match.
constexpr ClientFailure kClientFailures[] = {
    {"failed to decode response message", "Failed to get response."},
    {"the reply to a unary call carried more than one message", "Failed to get response."},
    {"response frame changed into a malformed frame", "Failed to get response."},
    {"failed to encode request message", "Failed to send request."},
    {"request frame changed into a malformed frame", "Failed to send request."},
    {"an interceptor dropped the call without continuing it", "Failed to send request."},
};

}  // namespace

std::optional<std::string> rpcUserFacingMessage(const rpc::RpcError& error) {
  if (!error.message) return std::nullopt;
  // Runs before kind detection so that the detail after an opening cannot choose the sentence:
  // "failed to decode response message: session expired" gives "Failed to get response.", not the
  // expired-session text.
  for (const ClientFailure& failure : kClientFailures) {
    if (error.message->starts_with(failure.opening)) return std::string(failure.sentence);
  }
  if (auto kind = detectBackendErrorKind(*error.message)) return std::string(errorKindUserMessage(*kind));
  // Without a tag, find returns npos and substr keeps the whole message. A message that begins
  // with the tag gives an empty text, which still counts as a message and is not the same as none.
  const std::size_t tag = error.message->find("[WKE");
  return error.message->substr(0, tag);
}

std::optional<std::string> rpcErrorWke(const rpc::RpcError& error) {
  if (!error.message) return std::nullopt;
  // Compiled once and shared by later calls. The group takes one or more characters up to the
  // closing bracket, so "[WKE=deleted-user]" yields "deleted-user" and "[WKE=]" does not match.
  static const auto pattern = foundation::RegularExpression::compile(R"(\[WKE=([^\]]+)\])");
  if (!pattern.ok()) return std::nullopt;
  auto match = pattern->firstMatch(*error.message);
  if (!match) return std::nullopt;
  const foundation::TextRange r = match->range(1);
  if (!r.found()) return std::nullopt;
  return foundation::substring(*error.message, r);
}

foundation::Json rpcErrorProperties(const rpc::RpcError& error) {
  using foundation::Json;
  Json p = Json::object();
  p["errorCode"] = rpc::codeNumber(error.code);
  p["errorType"] = std::string(rpc::codeName(error.code));
  auto userMessage = rpcUserFacingMessage(error);
  p["errorMessage"] = userMessage ? Json(*userMessage) : Json(nullptr);
  auto wke = rpcErrorWke(error);
  p["errorWKE"] = wke ? Json(*wke) : Json(nullptr);
  auto kind = rpcErrorKind(error);
  // The kind comes from the raw message, not from the sentence stored as errorMessage, so the two
  // are chosen independently.
  p["errorMessageType"] = kind ? Json(std::string(errorKindKey(*kind))) : Json(nullptr);
  p["isClientError"] = isClientRpcError(error);
  return p;
}

std::string redactedRpcErrorDescription(const rpc::RpcError& error) {
  // Masking happens on a copy because the caller still needs the real metadata; call reporting,
  // for one, reads "cf-ray" from it. Header names remain, so the text still shows which ones were
  // present.
  rpc::RpcError copy = error;
  for (auto& [name, values] : copy.metadata) {
    if (isSecretHeader(name)) {
      for (auto& v : values) v = "<redacted>";
    }
  }
  return copy.description();
}

std::string readableRpcErrorMessage(const rpc::RpcError& error) {
  if (auto m = rpcUserFacingMessage(error)) return *m;
  return redactedRpcErrorDescription(error);
}

namespace {
constexpr std::string_view kAccountExistsMessage = "Account with same email address already exists";
}  // namespace

// The final std::get throws if the variant holds anything but a string, so a new alternative of
// BackendError needs its own branch above it. The same holds for readableDescription.
std::string defaultDescription(const BackendError& error) {
  if (auto* rpcError = std::get_if<rpc::RpcError>(&error)) return redactedRpcErrorDescription(*rpcError);
  if (auto* auth = std::get_if<models::ZorbAuthError>(&error)) {
    return "ZorbAuthError(" + std::string(models::errorDescription(*auth)) + ")";
  }
  if (auto* exists = std::get_if<AccountWithSameEmailExists>(&error)) {
    // The data token is a credential and stays out of every text.
    return "AuthError.accountWithSameEmailExists(signInMethod: " +
           std::string(signInMethodRawValue(exists->signInMethod)) + ")";
  }
  return std::get<std::string>(error);
}

std::string readableDescription(const BackendError& error) {
  if (auto* rpcError = std::get_if<rpc::RpcError>(&error)) return readableRpcErrorMessage(*rpcError);
  if (auto* auth = std::get_if<models::ZorbAuthError>(&error)) {
    return std::string(models::errorDescription(*auth));
  }
  if (std::holds_alternative<AccountWithSameEmailExists>(error)) return std::string(kAccountExistsMessage);
  return std::get<std::string>(error);
}

std::string diagnosticDescription(const BackendError& error) { return readableDescription(error); }

// Only the readable text survives; the RPC code, metadata and kind cannot be recovered from the
// resulting Error.
Error toError(const BackendError& error) { return Error("backend", readableDescription(error)); }

std::string displayMessage(const BackendError& error) {
  if (auto* rpcError = std::get_if<rpc::RpcError>(&error)) {
    // Code unknown hides its message behind a fixed text. Other codes show the display name and
    // the raw message, without kind lookup, so notFound with "no such item" reads "notFound: no
    // such item".
    if (rpcError->code == rpc::Code::unknown) return "Connection Failed.";
    return rpcErrorShortDescription(*rpcError);
  }
  return readableDescription(error);
}

// Looks at the code only, so it also holds for unavailable errors that isConnectionError turns
// down for lack of "not connected".
bool isUnavailableConnectError(const BackendError& error) {
  auto* rpcError = std::get_if<rpc::RpcError>(&error);
  return rpcError && rpcError->code == rpc::Code::unavailable;
}

bool isConnectionError(const BackendError& error) {
  if (auto* rpcError = std::get_if<rpc::RpcError>(&error)) return isClientRpcError(*rpcError);
  if (auto* auth = std::get_if<models::ZorbAuthError>(&error)) {
    return *auth == models::ZorbAuthError::couldNotGetAppleIdentityToken ||
           *auth == models::ZorbAuthError::couldNotGetGoogleIdentityToken;
  }
  // A bare text or an existing-account refusal is not a connection error, whatever its wording.
  return false;
}

}  // namespace zorb::backend
