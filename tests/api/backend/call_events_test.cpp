/*
 * Checks what is recorded around a backend call: analytics events and where they go, log lines,
 * and changes of session status. The tests call the recording functions directly with a
 * RecordingContext, then read back what it captured, so no call is really made. Expected names are
 * the call's name with a suffix for its start or for the sort of failure.
 */
#include "api/backend/call_events.h"

#include <gtest/gtest.h>

#include "api/backend/recorded_event.h"
#include "api/backend/recording_context.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend {
namespace {

using foundation::Json;
using rpc::Code;
using rpc::RpcError;
using testing::RecordingContext;

// The destinations used whatever the config says. Mixpanel is the one that can be added, and it
// comes first, as the vectors are compared in order.
const std::vector<EventDestination> kFixed{EventDestination::statsig, EventDestination::chronosphere};
const std::vector<EventDestination> kAll{EventDestination::mixpanel, EventDestination::statsig,
                                         EventDestination::chronosphere};

rpc::Headers withId() { return {{"User-Agent", {"ua"}}, {"x-orda-request-id", {"ID-1"}}}; }

TEST(CallEventsTest, StartEventCarriesRequestIdAndNetworkStateAndLogsAtNetworkLevel) {
  RecordingContext ctx;
  // An unknown network state must be written as null, not left out or taken for offline.
  ctx.networkConnected = std::nullopt;
  // The caller's properties hold a request id of their own, "mine", but the header's "ID-1" must
  // win, or the event could not be matched to its call.
  recordCallStart(ctx, "get_media_post", withId(), Json{{"post_id", "p1"}, {"x-orda-request-id", "mine"}});

  auto e = ctx.event("get_media_post_start");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties, (Json{{"isNetworkConnected", nullptr}, {"post_id", "p1"}, {"x-orda-request-id", "ID-1"}}));
  EXPECT_EQ(e->destinations, kFixed);
  auto lines = ctx.lines();
  // No config is set in this context, so the fallback warning is logged before the line of the
  // event itself.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "FALLING BACK to empty analytics config");
  EXPECT_EQ(lines[0].level, foundation::LogLevel::warning);
  EXPECT_EQ(lines[1].text, "get_media_post_start");
  EXPECT_EQ(lines[1].level, foundation::LogLevel::network);
}

TEST(CallEventsTest, DestinationsFollowTheAnalyticsConfig) {
  RecordingContext ctx;
  // With tracking on, get_user_start goes to all three destinations, while the excluded
  // get_user_error loses only Mixpanel.
  ctx.configs[kAnalyticsConfigName] =
      Json{{"trackNetworkWithMixpanel", true}, {"excludedEvents", {"get_user_error"}}, {"firstTokenThreshold", 0}};
  EXPECT_EQ(eventDestinations(ctx, "get_user_start"), kAll);
  EXPECT_EQ(eventDestinations(ctx, "get_user_error"), kFixed);
  ctx.configs[kAnalyticsConfigName]["trackNetworkWithMixpanel"] = false;
  EXPECT_EQ(eventDestinations(ctx, "get_user_start"), kFixed);
  // A config of the wrong type is treated as an empty one, so events still reach the fixed
  // destinations.
  ctx.configs[kAnalyticsConfigName] = Json("not an object");
  EXPECT_EQ(eventDestinations(ctx, "get_user_start"), kFixed);
  EXPECT_TRUE(ctx.hasLine("FALLING BACK to empty analytics config"));
}

TEST(CallEventsTest, FailureSuffixFollowsTheCodeAlone) {
  // A cancelled task does not turn a failure into the client's own: the unavailable row with the
  // flag set still ends in "_error". The flag shows only in the property and the log line.
  static const struct {
    BackendError error;
    bool cancelledTask;
    const char* name;
  } cases[] = {
      {RpcError(Code::canceled), false, "get_user_client_error"},
      {RpcError(Code::unavailable, "not connected: refused"), false, "get_user_client_error"},
      {RpcError(Code::unavailable, "NOT CONNECTED"), false, "get_user_error"},
      {RpcError(Code::unavailable), true, "get_user_error"},
      {std::string("Could not fetch user profile"), false, "get_user_error"},
  };
  for (const auto& c : cases) {
    RecordingContext ctx;
    reportCallFailure(ctx, "get_user", withId(), std::nullopt, c.error, c.cancelledTask);
    auto e = ctx.event(c.name);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->properties["task_is_cancelled"], c.cancelledTask);
    const std::string expectedLine = std::string(c.name) + ", task_is_cancelled: " +
                                     (c.cancelledTask ? "true" : "false") + " " + readableDescription(c.error);
    EXPECT_TRUE(ctx.hasLine(expectedLine)) << expectedLine;
  }
}

TEST(CallEventsTest, RpcFailureCarriesItsPropertiesTracingHeadersAndCallerKeys) {
  RecordingContext ctx;
  RpcError e(Code::internal, "boom [WKE=abc]");
  // A header without values, like cf-ray here, gives no property, and the cookie must appear in no
  // log line.
  e.metadata = {{"cf-ray", {}}, {"x-trace-id", {"trace-9"}}, {"set-cookie", {"session=secret"}}};
  reportCallFailure(ctx, "share_conversation", withId(), Json{{"error", "caller wins"}}, e, false);

  auto ev = ctx.event("share_conversation_error");
  ASSERT_TRUE(ev);
  const Json& p = ev->properties;
  // Here the caller's value replaces the one the report would write under "error", the reverse of
  // the rule for the request id.
  EXPECT_EQ(p["error"], "caller wins");
  EXPECT_EQ(p["errorWKE"], "abc");
  EXPECT_EQ(p["errorMessage"], "boom ");
  EXPECT_EQ(p["errorCode"], 13);
  EXPECT_EQ(p["x-trace-id"], "trace-9");
  EXPECT_FALSE(p.contains("cf-ray"));
  EXPECT_EQ(p["x-orda-request-id"], "ID-1");
  EXPECT_EQ(p["isNetworkConnected"], true);
  for (const auto& line : ctx.lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos);
  // An ordinary server failure must not change the state of the session.
  EXPECT_TRUE(ctx.statuses().empty());
}

TEST(CallEventsTest, NonRpcFailureHasOnlyTheBasicKeysAndNoRequestIdWithoutHeader) {
  RecordingContext ctx;
  reportCallFailure(ctx, "get_user", {}, std::nullopt, std::string("x"), false);
  auto ev = ctx.event("get_user_error");
  ASSERT_TRUE(ev);
  // The whole object is compared, so an added RPC key would fail. Without the header the request
  // id stays as a null key.
  EXPECT_EQ(ev->properties, (Json{{"isNetworkConnected", true}, {"error", "x"}, {"readableDescription", "x"},
                                  {"x-orda-request-id", nullptr}, {"task_is_cancelled", false}}));
}

// The rows share one code, permissionDenied, so the status can only come from the message.
// "session expired" matches no such kind and must set none.
TEST(CallEventsTest, SessionStatusesFromTheMessage) {
  static const struct {
    const char* message;
    std::optional<RecoverableAuthStatus> status;
  } cases[] = {
      {"UNCONFIRMED-EMAIL", RecoverableAuthStatus::unconfirmedEmail},
      {"deleted-user", RecoverableAuthStatus::deletedUser},
      {"session expired", std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingContext ctx;
    reportCallFailure(ctx, "get_user", {}, std::nullopt, RpcError(Code::permissionDenied, c.message), false);
    auto statuses = ctx.statuses();
    if (c.status) {
      // The exact count also catches a status that is reported twice.
      ASSERT_EQ(statuses.size(), 1u) << c.message;
      EXPECT_EQ(statuses[0], *c.status);
    } else {
      EXPECT_TRUE(statuses.empty()) << c.message;
    }
  }
}

}  // namespace
}  // namespace zorb::backend
