/*
 * Checks what a failed call turns into: analytics properties, text for the user, a description for
 * the log, and the answer to whether the connection was at fault. The errors are built by hand as
 * RPC errors, sign-in errors or plain strings, the forms a BackendError takes here, so no server
 * is needed.
 */
#include "api/backend/backend_error.h"
#include "platform/foundation/json_document.h"

#include <gtest/gtest.h>

namespace zorb::backend {
namespace {

using foundation::Json;
using rpc::Code;
using rpc::RpcError;

// A tag in the message is split off: "boom [WKE=abc] more" gives the tag value "abc" and the user
// text "boom ". The text is cut where the tag begins, so " more" is lost and the space before the
// tag stays.
TEST(BackendErrorTest, AnalyticsPropertiesOfRpcErrors) {
  static const struct {
    Code code;
    // No message and an empty text are kept apart: the first is reported as null, while a message
    // that is only a tag is reported as "".
    std::optional<const char*> message;
    bool clientError;
    Json userMessage;
    Json wke;
    Json kind;
  } cases[] = {
      {Code::canceled, std::nullopt, true, nullptr, nullptr, nullptr},
      {Code::unavailable, "not connected: connection refused", true, "not connected: connection refused",
       nullptr, nullptr},
      // Only the exact letter case counts as the client's own failure.
      {Code::unavailable, "Not Connected", false, "Not Connected", nullptr, nullptr},
      {Code::unavailable, std::nullopt, false, nullptr, nullptr, nullptr},
      {Code::internal, "boom [WKE=abc] more", false, "boom ", "abc", nullptr},
      {Code::internal, "[WKE=abc]", false, "", "abc", nullptr},
      // A classified message shows its kind's sentence, tag or not.
      {Code::permissionDenied, "deleted-user [WKE=d1]", false, "This account has been deleted.", "d1",
       "deletedUser"},
      {Code::notFound, "[WKE=]", false, "", nullptr, nullptr},  // empty tag value does not match
  };
  for (const auto& c : cases) {
    RpcError e(c.code, c.message ? std::optional<std::string>(*c.message) : std::nullopt);
    Json p = rpcErrorProperties(e);
    SCOPED_TRACE(e.description());
    EXPECT_EQ(p["errorCode"], rpc::codeNumber(c.code));
    EXPECT_EQ(p["errorType"], std::string(rpc::codeName(c.code)));
    EXPECT_EQ(p["isClientError"], c.clientError);
    EXPECT_EQ(p["errorMessage"], c.userMessage);
    EXPECT_EQ(p["errorWKE"], c.wke);
    EXPECT_EQ(p["errorMessageType"], c.kind);
    EXPECT_EQ(p.size(), 6u);  // every key present, null or not
    // The connection check must agree with the analytics flag in each row, so a change to one rule
    // needs the same change to the other.
    EXPECT_EQ(isConnectionError(BackendError(e)), c.clientError);
  }
}

TEST(BackendErrorTest, ReadableAndDisplayTexts) {
  RpcError offline(Code::unavailable, "client is not connected");
  // The same error has two texts: the readable one is the sentence of its kind, the display one
  // keeps the raw message behind the code's name.
  EXPECT_EQ(readableDescription(offline), "Internet connection appears to be offline.");
  EXPECT_EQ(displayMessage(offline), "unavailable: client is not connected");
  EXPECT_TRUE(isUnavailableConnectError(offline));

  // For an unknown code the message "x" is hidden behind a fixed text; an internal error without a
  // message shows a name for its code.
  EXPECT_EQ(displayMessage(RpcError(Code::unknown, "x")), "Connection Failed.");
  EXPECT_EQ(displayMessage(RpcError(Code::internal)), "internalError");
  EXPECT_EQ(readableRpcErrorMessage(RpcError(Code::internal, "bad thing [WKE=1]")), "bad thing ");
  // Without a message the error's own description stands in.
  EXPECT_EQ(readableRpcErrorMessage(RpcError(Code::aborted)), "RpcError(code: aborted)");

  EXPECT_EQ(readableDescription(models::ZorbAuthError::invalidResponse),
            "Received an invalid response. Please try again.");
  // Not getting the Google identity token counts as a connection failure, while the unknown
  // sign-in error does not.
  EXPECT_TRUE(isConnectionError(models::ZorbAuthError::couldNotGetGoogleIdentityToken));
  EXPECT_FALSE(isConnectionError(models::ZorbAuthError::unknown));
  EXPECT_EQ(readableDescription(std::string("Could not fetch user profile")), "Could not fetch user profile");
  // A plain string carries no RPC code, so it cannot be an unavailable error whatever it says.
  EXPECT_FALSE(isUnavailableConnectError(std::string("x")));
}

// Failures around the reply share one sentence and failures around the request another. The last
// row holds a known phrase, but after "the server", and must pass unchanged, so searching for the
// phrase anywhere in the message would break it.
TEST(BackendErrorTest, TheRpcLayersOwnFailuresReadAsSentences) {
  static const struct {
    const char* message;
    const char* user;
  } cases[] = {
      {"failed to decode response message of type zorb_api.AddResponseResponse (3 bytes)", "Failed to get response."},
      {"the reply to a unary call carried more than one message", "Failed to get response."},
      {"response frame changed into a malformed frame", "Failed to get response."},
      {"failed to encode request message of type zorb_api.AddResponseRequest", "Failed to send request."},
      {"an interceptor dropped the call without continuing it", "Failed to send request."},
      // A server's own sentence still reaches the user as written.
      {"Something went wrong [WKE=quota]", "Something went wrong "},
      {"the server failed to decode response message", "the server failed to decode response message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RpcError e(Code::internal, std::string(c.message));
    EXPECT_EQ(rpcUserFacingMessage(e), std::optional<std::string>(c.user));
    EXPECT_EQ(readableDescription(e), c.user);
    // The detail stays in the text for the log.
    EXPECT_NE(redactedRpcErrorDescription(e).find(c.message), std::string::npos);
  }
}

TEST(BackendErrorTest, DescriptionsNeverCarryCookies) {
  RpcError e(Code::unauthenticated);
  // The cookie headers come in two letter cases, so the filter must ignore case. The trace id has
  // to survive, so leaving out all metadata would fail as well.
  e.metadata = {{"set-cookie", {"session=s3cr3t"}}, {"Cookie", {"a=b"}}, {"x-trace-id", {"t1"}}};
  const std::string text = defaultDescription(e);
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(text.find("a=b"), std::string::npos);
  EXPECT_NE(text.find("x-trace-id: [t1]"), std::string::npos);
  EXPECT_EQ(readableDescription(e).find("s3cr3t"), std::string::npos);
}

}  // namespace
}  // namespace zorb::backend
