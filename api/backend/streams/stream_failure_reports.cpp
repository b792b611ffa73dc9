/*
 * Turns a failed chat stream into log lines plus one analytics event, and a cancelled one into a
 * log line alone, so cancellations add no error event here.
 */
#include "api/backend/streams/stream_failure_reports.h"

#include "api/backend/call_events.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend {

using foundation::Json;

void reportAddResponseFailure(BackendContext& context, const std::string& firstLabel,
                              const std::string& secondLabel, const BackendError& error) {
  const std::string description = defaultDescription(error);
  // The two labels reach only this line; the event below carries just the error texts.
  context.logLine("Stream error! " + firstLabel + ", " + secondLabel, foundation::LogLevel::important);
  context.logLine("grpc_add_response_error: " + description, foundation::LogLevel::error);
  context.logEvent("grpc_add_response_error",
                   Json{{"error", description}, {"readableDescription", readableDescription(error)}},
                   {EventDestination::statsig, EventDestination::chronosphere});
}

void reportProcedureStreamFailure(BackendContext& context, const std::string& logPrefix,
                                  const std::string& eventName, const BackendError& error) {
  const std::string description = defaultDescription(error);
  context.logLine(logPrefix + description, foundation::LogLevel::error);
  // Null when the error holds something other than an RPC error; the name then falls back to
  // "_error".
  const auto* rpcError = std::get_if<rpc::RpcError>(&error);
  // For example, "read_response" becomes "read_response_client_error" when `isClientRpcError`
  // accepts the error, otherwise "read_response_error".
  const std::string name = eventName + (rpcError && isClientRpcError(*rpcError) ? "_client_error" : "_error");
  auto connected = context.isNetworkConnected();
  // An unknown connection state is sent as JSON null, which keeps it distinct from false.
  Json properties{{"isNetworkConnected", connected ? Json(*connected) : Json(nullptr)},
                  {"error", description},
                  {"readableDescription", readableDescription(error)}};
  // Destinations are looked up by the suffixed name, the same one the event is sent under.
  context.logEvent(name, properties, eventDestinations(context, name));
}

void noteAddResponseCancelled(BackendContext& context, const std::string& firstLabel,
                              const std::string& secondLabel) {
  context.logLine("Stream canceled! " + firstLabel + ", " + secondLabel, foundation::LogLevel::important);
}

}  // namespace zorb::backend
