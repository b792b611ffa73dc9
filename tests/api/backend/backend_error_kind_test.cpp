/*
 * Pins how a failure message is sorted into a kind, and the fixed texts and keys that kinds carry.
 * The first two tests pass messages to detectBackendErrorKind and compare what comes back; the
 * last reads the kinds' tables directly.
 */
#include "api/backend/backend_error_kind.h"

#include <gtest/gtest.h>

namespace zorb::backend {
namespace {

TEST(BackendErrorKindTest, DetectsTheFirstKindWhosePatternsAllOccurInAnyCase) {
  // Kinds are tried in order, so a message that fits several shows which comes first. "error code:
  // 524" alone gives unknownErrorCode, but with "timed out" in front of it the result is timeout.
  // Moving a kind can therefore change the answer for messages that already matched.
  static const struct {
    const char* message;
    const char* key;  // nullptr: no kind
  } cases[] = {
      {"Conversation abc NOT FOUND", "conversationNotFound"},
      {"not found: conversation", "conversationNotFound"},  // any order
      {"service is not available in your region", "serviceNotAvailableInYourCountry"},
      {"service is not available", nullptr},  // one pattern missing
      {"ACCOUNT:EMAIL-DOMAIN-REJECTED", "emailDomainRejected"},
      {"error: unconfirmed-email [WKE=x]", "unconfirmedEmail"},
      {"deleted-user", "deletedUser"},
      {"Second-Factor-Needed", "secondFactorNeeded"},
      {"auth context expired", "authContextExpired"},
      // "timed out" comes before the Cloudflare codes and "content moderated".
      {"upstream timed out: error code: 524", "timeout"},
      {"error code: 524", "unknownErrorCode"},
      {"the content was moderated", "contentModerated"},
      {"unavailable: client is not connected", "notConnected"},
      {"RPC response missing status", "unknownRPC"},  // earlier of two equal patterns
      {"<HTML><body>502</body>", "unhandledHtmlOutputError"},
      {"The operation couldn\u2019t be completed.", "operationCouldntBeCompleted"},
      {"The operation couldn't be completed.", nullptr},  // plain apostrophe
      {"unexpected database error", "unexpectedDatabaseError"},
      {"internal error", "internalServerError"},
      {"", nullptr},
      {"all good", nullptr},
  };
  for (const auto& c : cases) {
    auto kind = detectBackendErrorKind(c.message);
    // A null key expects no kind at all, which is a different result from a catch-all kind.
    if (!c.key) {
      EXPECT_FALSE(kind.has_value()) << c.message;
    } else {
      // The assertion ends the test before an empty result could be dereferenced below; rows after
      // it then do not run.
      ASSERT_TRUE(kind.has_value()) << c.message;
      EXPECT_EQ(errorKindKey(*kind), c.key) << c.message;
    }
  }
}

TEST(BackendErrorKindTest, LowercasesNonAsciiTextBeforeMatching) {
  // Full Unicode lowercasing: the capital Ä in the message does not hide the match.
  auto kind = detectBackendErrorKind("ÄRGER: CONTENT MODERATED");
  ASSERT_TRUE(kind);
  EXPECT_EQ(*kind, BackendErrorKind::contentModerated);
}

// The expected texts are written out here and not taken from the table, so an accidental edit of a
// sentence or key fails.
TEST(BackendErrorKindTest, UserMessagesAndKeysStayFixed) {
  EXPECT_EQ(errorKindUserMessage(BackendErrorKind::notConnected), "Internet connection appears to be offline.");
  EXPECT_EQ(errorKindUserMessage(BackendErrorKind::failedToRespond), "Network connection error");
  EXPECT_EQ(errorKindUserMessage(BackendErrorKind::cloudflareTimeout), "The request timed out.");
  EXPECT_EQ(errorKindKey(BackendErrorKind::internalServerError), "internalServerError");
  // A message must hold all three patterns to be of this kind, so losing one would widen what it
  // matches.
  EXPECT_EQ(errorKindPatterns(BackendErrorKind::blockedDueToAbusiveTrafficPatterns).size(), 3u);
}

}  // namespace
}  // namespace zorb::backend
