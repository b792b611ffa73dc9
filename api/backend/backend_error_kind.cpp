/*
 * Classifies failure messages by searching them for fixed phrases. One constant table holds the
 * key, phrases and user sentence of each kind, and the enumerator's value is the row's index.
 * Detection lowercases the message once, then tries the rows from the top against a lowercased
 * copy of the phrases, and the first full match wins. Row order is therefore part of the
 * behaviour, and the enum, the table and kBackendErrorKindCount have to change together.
 */
#include "api/backend/backend_error_kind.h"

#include <array>
#include <string>
#include <vector>

#include "platform/foundation/unicode_text.h"

namespace zorb::backend {
namespace {

// One row of the table. It has room for three patterns, and patternCount says how many are in use.
// The count must be at least 1: with 0, errorKindMatches has nothing to fail on and would accept
// every message, hiding all rows below.
struct KindInfo {
  std::string_view key;
  std::array<std::string_view, 3> patterns;
  std::size_t patternCount;
  std::string_view userMessage;
};

// Sentences shared by several kinds. A sentence therefore does not identify its kind; compare the
// kind or its key instead.
constexpr std::string_view kFailedToSend = "Failed to send request.";
constexpr std::string_view kNetworkError = "Network connection error";
constexpr std::string_view kTimedOut = "The request timed out.";
constexpr std::string_view kFailedToGet = "Failed to get response.";

// In detection order; the index is the enumerator's value.
constexpr std::array<KindInfo, kBackendErrorKindCount> kKinds{{
    {"conversationNotFound", {"conversation", "not found"}, 2, "Conversation not found."},
    {"serviceNotAvailableInYourCountry", {"service", "not available", "region"}, 3,
     "This service is not available in your region."},
    {"blockedDueToAbusiveTrafficPatterns", {"blocked", "abusive", "traffic"}, 3,
     "Blocked due to abusive traffic patterns."},
    {"userEmailNotVerified", {"email", "address", "not verified"}, 3,
     "Your email address is not verified."},
    {"emailDomainRejected", {"account:email-domain-rejected"}, 1,
     "This email domain is not allowed. Please use a different email address."},
    {"failedToAuthenticateWithVane", {"failed", "authenticate", "vane"}, 3,
     "Failed to authenticate with Vane."},
    {"failedToExchangeOAuthToken", {"failed", "exchanged", "oauth"}, 3,
     "Failed to exchange OAuth token."},
    {"unconfirmedEmail", {"unconfirmed-email"}, 1, "Your email address is not confirmed."},
    {"deletedUser", {"deleted-user"}, 1, "This account has been deleted."},
    {"secondFactorNeeded", {"second-factor-needed"}, 1,
     "Please set up a second authentication method in your account settings to proceed."},
    {"receivedMessageWithInvalidCompression", {"received message with invalid compression flag"}, 1,
     "The file you are trying to upload is invalid."},
    {"userExceedsTheirStorageAllowance", {"User exceeds their storage allowance"}, 1,
     "Exceeded file upload limit."},
    {"authContextExpired", {"Auth context expired"}, 1, "Your login session has timed out."},
    {"timeout", {"timed out"}, 1, kTimedOut},
    {"userUnauthenticated", {"No credentials presented"}, 1, "You are not authenticated."},
    {"contentModerated", {"content", "moderated"}, 2, "Content has been moderated."},
    {"failedContentModeration", {"failed-content-moderation"}, 1, "Failed to moderate content."},
    {"cannotFindResponse", {"Cannot find response"}, 1, "Cannot find the previous response."},
    {"notConnected", {"client is not connected"}, 1, "Internet connection appears to be offline."},
    {"canceledByClient", {"canceled by client"}, 1,
     "The request has been canceled because of network issues."},
    {"badStreamStateTransition", {"BadStreamStateTransition"}, 1,
     "There was an issue with the data connection."},
    {"streamClosed", {"StreamClosed"}, 1, "Connection to the server has been lost."},
    {"failedToLookUpSessionID", {"failed to look up session id"}, 1, "Failed to look up session ID."},
    {"sessionExpired", {"session expired"}, 1, "Your session has expired."},
    {"failedToParseSessionCookie", {"failed to parse session cookie"}, 1, "Failed to fetch session."},
    {"taskUsageLimitReached", {"task usage limit reached"}, 1, "Task usage limit reached."},
    {"failedToSendRequest", {"failed to send request"}, 1, kFailedToSend},
    {"unknownContentType", {"unexpected content-type"}, 1, kFailedToSend},
    {"unknownRPC", {"RPC response missing status"}, 1, kFailedToSend},
    {"unknownErrorCode", {"error code:"}, 1, kFailedToSend},
    {"unknownH2Protocol", {"h2 protocol error"}, 1, kFailedToSend},
    {"unknownError", {"Unknown error"}, 1, kFailedToSend},
    {"unknownFailedToProcess", {"Failed to process request"}, 1, kFailedToSend},
    {"unknownTransport", {"transport error"}, 1, kFailedToSend},
    {"unknownDoctype", {"!DOCTYPE html"}, 1, kFailedToSend},
    {"unknownEmptyError", {"empty error message from source"}, 1, kFailedToSend},
    {"unhandledHtmlOutputError", {"<html>"}, 1, "Failed to process request."},
    {"rpcResponseMissingStatus", {"RPC response missing status"}, 1, kNetworkError},
    {"failedToRespond", {"Failed to respond"}, 1, kNetworkError},
    {"operationCouldntBeCompleted", {"The operation couldn\u2019t be completed"}, 1, kNetworkError},
    {"failedToReadResponse", {"Failed to read response"}, 1, kNetworkError},
    {"cloudflareTimeout", {"error code: 524"}, 1, kTimedOut},
    {"cloudflareRequestNotCompleted", {"error code: 520"}, 1, kTimedOut},
    {"failedToParseConversation", {"failed to parse conversation"}, 1, "Failed to parse conversation."},
    {"unexpectedDatabaseError", {"unexpected", "database", "error"}, 3, kFailedToGet},
    {"internalServerError", {"internal error"}, 1, kFailedToGet},
}};

// Indexes without a range check, so kind must be a declared enumerator. A row inserted at a
// different place than its enumerator would give the kinds after it the wrong key, phrases and
// sentence. If the count is raised without adding a row, the array's last row is zero-filled and
// has no patterns.
const KindInfo& info(BackendErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// The patterns lowercased once, in table order.
const std::vector<std::vector<std::string>>& loweredPatterns() {
  // Built on first use; the language lets one thread initialise a local static while others wait,
  // and afterwards the table is only read, so no lock is needed. Lowercasing is required because
  // stored phrases such as "StreamClosed" have capitals and would not be found in a lowercased
  // message.
  static const auto table = [] {
    std::vector<std::vector<std::string>> t;
    for (const KindInfo& k : kKinds) {
      std::vector<std::string> row;
      for (std::size_t i = 0; i < k.patternCount; ++i) row.push_back(foundation::lowercased(k.patterns[i]));
      t.push_back(std::move(row));
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string_view errorKindKey(BackendErrorKind kind) { return info(kind).key; }

std::string_view errorKindUserMessage(BackendErrorKind kind) { return info(kind).userMessage; }

std::span<const std::string_view> errorKindPatterns(BackendErrorKind kind) {
  const KindInfo& i = info(kind);
  // The span covers the used slots only and points into the constant table, so it stays valid for
  // the whole run of the program.
  return {i.patterns.data(), i.patternCount};
}

// Expects text that is already lowercase; "Timed Out" passed as it is would not match "timed out".
// Patterns are plain substrings and may occur in any order: "not found: conversation 7" matches
// conversationNotFound just as "conversation not found" does.
bool errorKindMatches(BackendErrorKind kind, std::string_view lowercasedMessage) {
  for (const std::string& pattern : loweredPatterns()[static_cast<std::size_t>(kind)]) {
    if (lowercasedMessage.find(pattern) == std::string_view::npos) return false;
  }
  return true;
}

std::optional<BackendErrorKind> detectBackendErrorKind(std::string_view message) {
  const std::string lower = foundation::lowercased(message);
  // Earlier rows take precedence when several match. "transport error: timed out" contains the
  // phrases of both timeout (index 13) and unknownTransport (index 33), and is reported as
  // timeout. Before adding or moving a row, check which messages the rows above it already claim.
  for (int i = 0; i < kBackendErrorKindCount; ++i) {
    auto kind = static_cast<BackendErrorKind>(i);
    if (errorKindMatches(kind, lower)) return kind;
  }
  // No match is an ordinary result, and an empty message ends here too. rpcUserFacingMessage then
  // falls back to the message's own text.
  return std::nullopt;
}

}  // namespace zorb::backend
