// The analytics events and log lines around one remote call: the start event,
// and the failure report with its client-or-server suffix.
//
// `recordCallStart` runs before a call; `reportCallFailure` after a call that
// failed. Neither changes the failure: callers hand the very same error on.
// Secrets never leave through these events: the session cookie and
// "set-cookie" values that a failed call's metadata may carry are not copied.
//
// Threading: any thread; state lives in the context only.
//
//   recordCallStart(ctx, "get_user", headers, std::nullopt);
//   ... call fails with e ...
//   reportCallFailure(ctx, "get_user", headers, std::nullopt, e, /*taskIsCancelled=*/false);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/backend/backend_context.h"
#include "api/backend/backend_error.h"
#include "platform/foundation/json_fwd.h"
#include "platform/rpc/headers.h"

namespace zorb::backend {

inline constexpr const char* kRequestIdHeader = "x-orda-request-id";
inline constexpr const char* kAnalyticsConfigName = "ios_analytics_config";

// The destinations of an event named `fullName` under the dynamic config
// "ios_analytics_config"; a missing or undecodable config writes
// "FALLING BACK to empty analytics config" and keeps product analytics out.
std::vector<EventDestination> eventDestinations(BackendContext& context, const std::string& fullName);

// The first value of the request-id header, or JSON null.
foundation::Json requestIdProperty(const rpc::Headers& headers);

// Records "<event>_start" and writes it as a network log line.
void recordCallStart(BackendContext& context, const std::string& eventName,
                     const rpc::Headers& headers, const std::optional<foundation::Json>& extra);

// Records "<event>_client_error" or "<event>_error" with the failure's
// properties, writes the error log line, and sends the recoverable session
// status the message reveals (unconfirmed e-mail, deleted user).
void reportCallFailure(BackendContext& context, const std::string& eventName,
                       const rpc::Headers& headers, const std::optional<foundation::Json>& extra,
                       const BackendError& error, bool taskIsCancelled);

// The same two with the extra properties by pointer (null for none), for
// the tracked-call template, which holds them without the JSON library's
// definitions.
void recordTrackedCallStart(BackendContext& context, const std::string& eventName,
                            const rpc::Headers& headers, const foundation::Json* extra);
void reportTrackedCallFailure(BackendContext& context, const std::string& eventName,
                              const rpc::Headers& headers, const foundation::Json* extra,
                              const BackendError& error, bool taskIsCancelled);

}  // namespace zorb::backend
