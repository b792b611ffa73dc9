/*
 * Maps image-feed failures to toasts and analytics without keeping state. A websocket failure may
 * give no toast, while a server error always gives one toast and at least one event.
 */
#include "app/imagegen/engine/lumora_error_toasts.h"

namespace zorb::imagegen {

using websocket::WebSocketError;

std::optional<LumoraToastMessage> LumoraErrorToasts::forWebSocketError(const std::optional<WebSocketError>& error) {
  if (!error) return std::nullopt;
  // The limit can show up as a close code or as the HTTP status of a refused upgrade, so each
  // field counts only with its own kind.
  const bool tooMany = (error->kind == WebSocketError::Kind::protocol && error->closeCode == 429) ||
                       (error->kind == WebSocketError::Kind::upgrade && error->httpStatus == 429);
  if (tooMany) return LumoraToastMessage{.message = kTooManyRequests};
  // An upgrade failure with a status other than 429, such as 503, falls through to no toast.
  if (error->kind == WebSocketError::Kind::upgrade && !error->httpStatus) {
    return LumoraToastMessage{.message = kServiceUnavailable};
  }
  return std::nullopt;
}

LumoraErrorToasts::ServerErrorOutcome LumoraErrorToasts::forServerError(const std::string& code,
                                                                        const std::string& message,
                                                                        const std::optional<std::string>& jobId,
                                                                        const std::optional<std::string>& requestId) {
  ServerErrorOutcome outcome;
  // Recorded first for every code; absent ids stay in the map as null.
  outcome.events.push_back({"image_feed_websocket_server_error",
                            {{"code", code}, {"message", message}, {"job_id", jobId}, {"request_id", requestId}}});
  if (code == "image_query_rejected") {
    outcome.events.push_back({"image_feed_query_rejected", {}});
    outcome.toast.message = message;
  } else if (code == "rate_limit_exceeded") {
    outcome.events.push_back({"image_feed_rate_limited", {}});
    outcome.toast.kind = LumoraToastMessage::Kind::rateLimitImage;
    outcome.toast.message = kImageLimitReached;
  } else {
    outcome.toast.message = message;
  }
  return outcome;
}

}  // namespace zorb::imagegen
