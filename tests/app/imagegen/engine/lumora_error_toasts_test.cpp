/*
 * Checks how failures of the image feed become messages for the user. Websocket errors map to an
 * optional toast, so that ordinary closes and network drops stay silent. Errors sent by the
 * service always give a toast here, together with the analytics events to record for them. The
 * cases are plain calls with literal inputs, and no connection or event loop is involved.
 */
#include "app/imagegen/engine/lumora_error_toasts.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

using websocket::WebSocketError;

TEST(LumoraErrorToastsTest, WebSocketFailuresToToasts) {
  static const struct {
    const char* name;
    std::optional<WebSocketError> error;
    // Empty means the failure must show nothing.
    std::optional<std::string> toast;
  } cases[] = {
      {"no error value", std::nullopt, std::nullopt},
      {"upgrade 429", WebSocketError::upgradeRefused(429, {}), LumoraErrorToasts::kTooManyRequests},
      {"protocol 429", WebSocketError::protocol(429, "busy"), LumoraErrorToasts::kTooManyRequests},
      {"unreadable upgrade", WebSocketError::invalidUpgradeReply("garbage"), LumoraErrorToasts::kServiceUnavailable},
      {"upgrade 503", WebSocketError::upgradeRefused(503, {}), std::nullopt},
      {"close 1000", WebSocketError::protocol(1000, "normal"), std::nullopt},
      {"network", WebSocketError::network(WebSocketError::NetworkKind::posix, 104, "reset"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto toast = LumoraErrorToasts::forWebSocketError(c.error);
    // Reducing the toast to its optional text lets one comparison cover a missing toast, an
    // unexpected one and a wrong message.
    EXPECT_EQ(toast ? std::optional<std::string>(toast->message) : std::nullopt, c.toast) << c.name;
    if (toast) {
      EXPECT_FALSE(toast->kind) << c.name;
    }
  }
}

TEST(LumoraErrorToastsTest, ServerErrorsByCode) {
  auto limited = LumoraErrorToasts::forServerError("rate_limit_exceeded", "slow down", std::nullopt, "r1");
  EXPECT_EQ(limited.toast.message, "Image limit reached.");
  EXPECT_EQ(limited.toast.kind, LumoraToastMessage::Kind::rateLimitImage);
  ASSERT_EQ(limited.events.size(), 2u);
  EXPECT_EQ(limited.events[0],
            (FeedAnalyticsEvent{"image_feed_websocket_server_error",
                                {{"code", "rate_limit_exceeded"}, {"message", "slow down"}, {"job_id", std::nullopt},
                                 {"request_id", "r1"}}}));
  // A known code adds its own event after the general server error event, so the order matters
  // here.
  EXPECT_EQ(limited.events[1].name, "image_feed_rate_limited");

  auto rejected = LumoraErrorToasts::forServerError("image_query_rejected", "not allowed", "j", std::nullopt);
  EXPECT_EQ(rejected.toast.message, "not allowed");
  EXPECT_FALSE(rejected.toast.kind);
  EXPECT_EQ(rejected.events.back().name, "image_feed_query_rejected");

  // Codes match by exact case: this spelling falls to the default, which shows the service's own
  // text and records just the general event.
  auto other = LumoraErrorToasts::forServerError("Rate_Limit_Exceeded", "odd", std::nullopt, std::nullopt);
  EXPECT_EQ(other.toast.message, "odd");
  EXPECT_FALSE(other.toast.kind);
  EXPECT_EQ(other.events.size(), 1u);
}

}  // namespace
}  // namespace zorb::imagegen
