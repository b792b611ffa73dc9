/*
 * Reports the start and the failure of a backend call as one analytics event and one log line
 * each, through the BackendContext. Both paths gather the call's own properties, choose
 * destinations by the full event name, then lay the own properties over the network state, so
 * later values win. A failure that reveals an unconfirmed e-mail or a deleted account also sends
 * that status to the session. The tracked variants only adapt a nullable pointer to the optional
 * used here.
 */
#include "api/backend/call_events.h"

#include <algorithm>

#include "app/models/analytics_config.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend {

using foundation::Json;

// The two fixed destinations apply in every case; mixpanel joins only if the config exists, turns
// network tracking on and does not exclude the event. Exclusion compares the full name with its
// suffix, so excluding "delete_memory_start" leaves "delete_memory_error" unaffected.
std::vector<EventDestination> eventDestinations(BackendContext& context, const std::string& fullName) {
  const std::vector<EventDestination> fixed{EventDestination::statsig, EventDestination::chronosphere};
  std::optional<models::AnalyticsConfig> config;
  if (auto value = context.dynamicConfig(kAnalyticsConfigName)) {
    config = models::AnalyticsConfig::fromDynamicConfig(*value, [&context](int level, std::string_view line) {
      context.logLine(line, static_cast<foundation::LogLevel>(level));
    });
  }
  if (!config) {
    context.logLine("FALLING BACK to empty analytics config", foundation::LogLevel::warning);
    return fixed;
  }
  if (!config->trackNetworkWithMixpanel) return fixed;
  const auto& excluded = config->excludedEvents;
  if (std::find(excluded.begin(), excluded.end(), fullName) != excluded.end()) return fixed;
  return {EventDestination::mixpanel, EventDestination::statsig, EventDestination::chronosphere};
}

Json requestIdProperty(const rpc::Headers& headers) {
  auto it = headers.find(kRequestIdHeader);
  // A missing id is recorded as an explicit null, so the property is present in every event.
  if (it == headers.end() || it->second.empty()) return Json(nullptr);
  return Json(it->second.front());
}

namespace {

Json networkProperty(BackendContext& context) {
  auto connected = context.isNetworkConnected();
  return connected ? Json(*connected) : Json(nullptr);
}

// Source values replace those in target under the same key, which makes the order of merges
// matter. A source that is not an object adds nothing.
void mergeInto(Json& target, const Json& source) {
  if (!source.is_object()) return;
  for (auto it = source.begin(); it != source.end(); ++it) target[it.key()] = it.value();
}

std::optional<std::string> firstNonEmpty(const rpc::Headers& metadata, const char* name) {
  auto it = metadata.find(name);
  // A header that is present with an empty value list is treated like an absent one.
  if (it == metadata.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

}  // namespace

void recordCallStart(BackendContext& context, const std::string& eventName,
                     const rpc::Headers& headers, const std::optional<Json>& extra) {
  Json own = extra && extra->is_object() ? *extra : Json::object();
  // Set after extra is copied, so an entry of the same name in extra cannot replace the request id
  // of a start event.
  own[kRequestIdHeader] = requestIdProperty(headers);
  const std::string startName = eventName + "_start";
  auto destinations = eventDestinations(context, startName);
  Json properties = Json::object();
  properties["isNetworkConnected"] = networkProperty(context);
  mergeInto(properties, own);
  context.logEvent(startName, properties, destinations);
  context.logLine(startName, foundation::LogLevel::network);
}

void reportCallFailure(BackendContext& context, const std::string& eventName,
                       const rpc::Headers& headers, const std::optional<Json>& extra,
                       const BackendError& error, bool taskIsCancelled) {
  Json own = Json::object();
  own["error"] = defaultDescription(error);
  own["readableDescription"] = readableDescription(error);
  own[kRequestIdHeader] = requestIdProperty(headers);
  std::string suffix = "_error";
  if (auto* rpcError = std::get_if<rpc::RpcError>(&error)) {
    mergeInto(own, rpcErrorProperties(*rpcError));
    // Separates failures on the client's side: a canceled "delete_memory" is recorded as
    // "delete_memory_client_error". The suffix is settled before the destinations are looked up
    // because it is part of the name checked for exclusion.
    if (isClientRpcError(*rpcError)) suffix = "_client_error";
    if (auto ray = firstNonEmpty(rpcError->metadata, "cf-ray")) own["cf-ray"] = *ray;
    if (auto trace = firstNonEmpty(rpcError->metadata, "x-trace-id")) own["x-trace-id"] = *trace;
    // Only these two kinds reach the session model, and they do so before the failure is logged.
    // Other kinds are just recorded.
    if (auto kind = rpcErrorKind(*rpcError)) {
      if (*kind == BackendErrorKind::unconfirmedEmail) {
        context.sendRecoverableAuthStatus(RecoverableAuthStatus::unconfirmedEmail);
      } else if (*kind == BackendErrorKind::deletedUser) {
        context.sendRecoverableAuthStatus(RecoverableAuthStatus::deletedUser);
      }
    }
  }
  own["task_is_cancelled"] = taskIsCancelled;
  // Merged last, so here extra wins over everything gathered above: an "errorCode" in extra
  // replaces the RPC error's.
  if (extra) mergeInto(own, *extra);

  context.logLine(eventName + suffix + ", task_is_cancelled: " + (taskIsCancelled ? "true" : "false") +
                      " " + readableDescription(error),
                  foundation::LogLevel::error);
  const std::string fullName = eventName + suffix;
  auto destinations = eventDestinations(context, fullName);
  Json properties = Json::object();
  properties["isNetworkConnected"] = networkProperty(context);
  mergeInto(properties, own);
  context.logEvent(fullName, properties, destinations);
}

void recordTrackedCallStart(BackendContext& context, const std::string& eventName, const rpc::Headers& headers,
                            const Json* extra) {
  // A null pointer means no extra properties; otherwise the JSON is copied, and the caller's
  // object is left unchanged.
  recordCallStart(context, eventName, headers, extra ? std::optional<Json>(*extra) : std::nullopt);
}

void reportTrackedCallFailure(BackendContext& context, const std::string& eventName, const rpc::Headers& headers,
                              const Json* extra, const BackendError& error, bool taskIsCancelled) {
  reportCallFailure(context, eventName, headers, extra ? std::optional<Json>(*extra) : std::nullopt, error,
                    taskIsCancelled);
}

}  // namespace zorb::backend
