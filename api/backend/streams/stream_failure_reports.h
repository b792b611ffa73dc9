// The reports written when a chat stream completes with an error: the add
// response stream's (always to the feature-flag service and telemetry only,
// never with a client suffix), and the reconnect and read-aloud streams'
// (named by procedure with the client-or-server suffix, destinations by the
// analytics config).
//
// Threading: any thread.
//
//   reportAddResponseFailure(ctx, "chat", "send", error);
#pragma once

#include <string>

#include "api/backend/backend_context.h"
#include "api/backend/backend_error.h"

namespace zorb::backend {

void reportAddResponseFailure(BackendContext& context, const std::string& firstLabel,
                              const std::string& secondLabel, const BackendError& error);

// `logPrefix` is "grpc_reconnect_error: " or "grpc_read_response: ";
// `eventName` is "reconnect_response" or "read_response".
void reportProcedureStreamFailure(BackendContext& context, const std::string& logPrefix,
                                  const std::string& eventName, const BackendError& error);

// The add-response pump's note when its reader was cancelled.
void noteAddResponseCancelled(BackendContext& context, const std::string& firstLabel,
                              const std::string& secondLabel);

}  // namespace zorb::backend
