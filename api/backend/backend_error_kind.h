// BackendErrorKind: the fixed classification of backend failure messages.
//
// Each kind has a stable key (compared by callers across the app and recorded
// in analytics), a list of patterns that must all occur in a message, and the
// sentence shown to the user. Detection lowercases the message and the
// patterns and returns the first kind, in declaration order, whose patterns
// all occur.
//
// Pure functions over constant tables; callable from any thread.
//
//   auto kind = detectBackendErrorKind("Auth context expired [WKE=x]");
//   errorKindKey(*kind);          // "authContextExpired"
//   errorKindUserMessage(*kind);  // "Your login session has timed out."
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zorb::backend {

enum class BackendErrorKind {
  conversationNotFound,
  serviceNotAvailableInYourCountry,
  blockedDueToAbusiveTrafficPatterns,
  userEmailNotVerified,
  emailDomainRejected,
  failedToAuthenticateWithVane,
  failedToExchangeOAuthToken,
  unconfirmedEmail,
  deletedUser,
  secondFactorNeeded,
  receivedMessageWithInvalidCompression,
  userExceedsTheirStorageAllowance,
  authContextExpired,
  timeout,
  userUnauthenticated,
  contentModerated,
  failedContentModeration,
  cannotFindResponse,
  notConnected,
  canceledByClient,
  badStreamStateTransition,
  streamClosed,
  failedToLookUpSessionID,
  sessionExpired,
  failedToParseSessionCookie,
  taskUsageLimitReached,
  failedToSendRequest,
  unknownContentType,
  unknownRPC,
  unknownErrorCode,
  unknownH2Protocol,
  unknownError,
  unknownFailedToProcess,
  unknownTransport,
  unknownDoctype,
  unknownEmptyError,
  unhandledHtmlOutputError,
  rpcResponseMissingStatus,
  failedToRespond,
  operationCouldntBeCompleted,
  failedToReadResponse,
  cloudflareTimeout,
  cloudflareRequestNotCompleted,
  failedToParseConversation,
  unexpectedDatabaseError,
  internalServerError,
};

inline constexpr int kBackendErrorKindCount = 46;

// The kind's key, equal to its case name ("deletedUser").
std::string_view errorKindKey(BackendErrorKind kind);

// The sentence shown to the user for this kind.
std::string_view errorKindUserMessage(BackendErrorKind kind);

// The patterns, as stored (with capitals); all must occur for a match.
std::span<const std::string_view> errorKindPatterns(BackendErrorKind kind);

// Whether every pattern of `kind`, lowercased, occurs in `lowercasedMessage`.
bool errorKindMatches(BackendErrorKind kind, std::string_view lowercasedMessage);

// The first kind whose patterns all occur in `message` (compared in lower
// case); none when no kind matches.
std::optional<BackendErrorKind> detectBackendErrorKind(std::string_view message);

}  // namespace zorb::backend
