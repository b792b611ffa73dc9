// BackendError: any failure a backend operation reports, and the texts and
// analytics facts the app derives from it.
//
// A failure is an RPC error (every transport, status and decoding failure of a
// call arrives as one), a sign-in error, a sign-in refused because the e-mail
// address belongs to another account, or a bare message text that a few
// operations report ("Could not fetch user profile"). The functions here are
// the one place that turns a failure into user-facing words, a diagnostic
// text, an `Error` value and the analytics properties of an error event.
//
// Plain values and pure functions; usable from any thread.
//
//   BackendError e = rpc::RpcError(rpc::Code::unavailable, "client is not connected");
//   readableDescription(e);   // "Internet connection appears to be offline."
//   displayMessage(e);        // "unavailable: client is not connected"
//   isConnectionError(e);     // true: unavailable while not connected
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "api/backend/backend_error_kind.h"
#include "api/backend/sign_in_types.h"
#include "app/models/zorb_auth_error.h"
#include "platform/foundation/json_fwd.h"
#include "platform/rpc/rpc_error.h"
#include "platform/runtime/result.h"

namespace zorb::backend {

using BackendError = std::variant<rpc::RpcError, models::ZorbAuthError, std::string, AccountWithSameEmailExists>;

// The code's name as the app displays it, in lower camel case
// ("invalidArgument", "internalError").
std::string_view codeDisplayName(rpc::Code code);

// The display name, then ": " and the message when there is one.
std::string rpcErrorShortDescription(const rpc::RpcError& error);

// Canceled, or unavailable with a message containing "not connected" (case
// sensitive): failures on the client's side rather than the server's.
bool isClientRpcError(const rpc::RpcError& error);

// The kind of the error's message; none without a message.
std::optional<BackendErrorKind> rpcErrorKind(const rpc::RpcError& error);

// The sentence for the user: for a failure the RPC layer reports about the
// call itself (a reply that does not decode, a request that does not encode)
// a fixed sentence, the detail being for the log; the kind's message when the
// message classifies; else the message up to the first "[WKE"; none without a
// message.
std::optional<std::string> rpcUserFacingMessage(const rpc::RpcError& error);

// The value of the first "[WKE=value]" tag in the message; none without one.
std::optional<std::string> rpcErrorWke(const rpc::RpcError& error);

// The six analytics properties of an RPC error: "errorCode", "errorType",
// "errorMessage", "errorWKE", "errorMessageType", "isClientError". Every key is
// present; missing values are JSON null.
foundation::Json rpcErrorProperties(const rpc::RpcError& error);

// The error's description with the values of secret metadata ("cookie",
// "set-cookie", "authorization", "x-signature") replaced by "<redacted>", so
// session secrets stay out of logs.
std::string redactedRpcErrorDescription(const rpc::RpcError& error);

// The readable message of an RPC error: the user-facing message, or the
// error's own description when it has no message.
std::string readableRpcErrorMessage(const rpc::RpcError& error);

// Texts of any failure: for alerts, for logs, and for a failed reply.
std::string readableDescription(const BackendError& error);
std::string diagnosticDescription(const BackendError& error);
std::string displayMessage(const BackendError& error);

// Every field of the failure in one line (secrets redacted), for the "error"
// event property.
std::string defaultDescription(const BackendError& error);

// The failure as an error value, for callers that report a `Result<T>`:
// domain "backend", with the readable description as its message.
Error toError(const BackendError& error);

// An RPC error whose code is unavailable.
bool isUnavailableConnectError(const BackendError& error);

// RPC client errors, and the two sign-in errors that mean no token was
// obtained from the identity provider.
bool isConnectionError(const BackendError& error);

}  // namespace zorb::backend
