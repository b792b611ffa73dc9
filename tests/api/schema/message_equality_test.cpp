// Value equality and hashing rules shared by every wire message.
#include "api/schema/message_equality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>

#include "api/schema/message_coding.h"
#include "wire_test_support.h"
#include "auth_mgmt/org_connectors.pb.h"
#include "prod_auth/credentials.pb.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_extras.pb.h"

namespace zorb::api {
namespace {

using testing::bytesFromHex;

// Each pair must compare unequal; the messages are built fresh per case.
TEST(MessageEquality, PresenceOrderAndCaseMakeValuesDiffer) {
  // Each row holds two setters rather than two messages, so the loop can build any side again from
  // scratch. A setter that does nothing stands for a chunk with no field set, which is how absence
  // is set against presence with a default value.
  const struct {
    const char* name;
    std::function<void(zorb_api::AddResponseResponse&)> left, right;
  } cases[] = {
      {"optional unset vs set to 0", [](auto&) {}, [](auto& c) { c.set_side_by_side_index(0); }},
      {"no case vs empty token", [](auto&) {}, [](auto& c) { c.set_token(""); }},
      {"two cases with the same payload type",
       [](auto& c) { c.mutable_web_search_results(); },
       [](auto& c) { c.mutable_cited_web_search_results(); }},
      {"message field absent vs present and empty", [](auto&) {}, [](auto& c) { c.mutable_streaming_metadata(); }},
      {"list order",
       [](auto& c) {
         auto* m = c.mutable_memory_references();
         m->add_references()->set_summary("a");
         m->add_references()->set_summary("b");
       },
       [](auto& c) {
         auto* m = c.mutable_memory_references();
         m->add_references()->set_summary("b");
         m->add_references()->set_summary("a");
       }},
      {"unrecognised enum numbers",
       [](auto& c) { c.mutable_effort_decision()->set_effort(static_cast<zorb_api::EffortDecision::Effort>(7)); },
       [](auto& c) { c.mutable_effort_decision()->set_effort(static_cast<zorb_api::EffortDecision::Effort>(8)); }},
  };
  // Inequality is checked in both directions because a comparison that walks only the fields set
  // on its first argument could miss one set only on the second. In the first row a has nothing
  // set and b has an index of 0.
  for (const auto& c : cases) {
    zorb_api::AddResponseResponse a, b;
    c.left(a);
    c.right(b);
    EXPECT_FALSE(messagesEqual(a, b)) << c.name;
    EXPECT_FALSE(messagesEqual(b, a)) << c.name;
    // A second message from the same setter must be equal and hash alike. Without this, a
    // comparison that always answered false would pass the whole table.
    zorb_api::AddResponseResponse a2;
    c.left(a2);
    EXPECT_TRUE(messagesEqual(a, a2)) << c.name;
    EXPECT_EQ(messageHash(a), messageHash(a2)) << c.name;
  }
}

TEST(MessageEquality, UnknownFieldsCountInArrivalOrder) {
  // 48 is 9 * 8 + 0, so 48 01 is field 9 as a varint with value 1, and 50 02 is field 10 with
  // value 2. Both inputs carry the same two fields and differ only in their order.
  auto ab = decode<zorb_api::FinalMetadata>(bytesFromHex("48 01 50 02"));
  auto ba = decode<zorb_api::FinalMetadata>(bytesFromHex("50 02 48 01"));
  auto none = decode<zorb_api::FinalMetadata>("");
  ASSERT_TRUE(ab && ba && none);
  EXPECT_FALSE(messagesEqual(*ab, *ba));
  EXPECT_FALSE(messagesEqual(*ab, *none));
  auto again = decode<zorb_api::FinalMetadata>(bytesFromHex("48 01 50 02"));
  EXPECT_TRUE(messagesEqual(*ab, *again));
  EXPECT_EQ(messageHash(*ab), messageHash(*again));
}

TEST(MessageEquality, MessagesOfDifferentTypesAreNeverEqual) {
  zorb_api::ListResponsesRequest a;
  zorb_api::ListResponseNodesRequest b;
  EXPECT_FALSE(messagesEqual(a, b));
  a.set_conversation_id("c");
  b.set_conversation_id("c");
  // Both types encode this id to the same bytes, so a comparison of encodings alone would call the
  // messages equal. The type has to take part.
  EXPECT_EQ(encodeMessage(a), encodeMessage(b));
  EXPECT_FALSE(messagesEqual(a, b));
}

TEST(MessageEquality, TextComparesUnderCanonicalEquivalence) {
  zorb_api::Disclaimer precomposed, decomposed, other;
  precomposed.set_message("caf\xc3\xa9");   // U+00E9
  decomposed.set_message("cafe\xcc\x81");   // e + U+0301
  other.set_message("cafe");
  // The two spellings differ in length, five bytes against six, so neither the comparison nor the
  // hash may work on raw string bytes. Equal messages with different hashes would break lookup in
  // a hash set.
  EXPECT_TRUE(messagesEqual(precomposed, decomposed));
  EXPECT_EQ(messageHash(precomposed), messageHash(decomposed));
  EXPECT_FALSE(messagesEqual(precomposed, other));

  // Bytes stay bytes.
  zorb_api::ReadResponseResponse b1, b2;
  // The same two byte sequences in a bytes field must stay different, so the rule for text has to
  // depend on the field's type and not on whether the content happens to be valid UTF-8.
  b1.set_audio_chunk("caf\xc3\xa9");
  b2.set_audio_chunk("cafe\xcc\x81");
  EXPECT_FALSE(messagesEqual(b1, b2));
}

TEST(MessageEquality, FloatsFollowIeeeRules) {
  zorb_api::ProgressReport nan, zero, negativeZero;
  nan.set_percentage(std::numeric_limits<float>::quiet_NaN());
  zero.set_percentage(0.0f);
  negativeZero.set_percentage(-0.0f);
  zorb_api::ProgressReport nanCopy = nan;
  // Equality is not reflexive here: a message holding NaN differs even from an exact copy of
  // itself.
  EXPECT_FALSE(messagesEqual(nan, nanCopy));
  EXPECT_TRUE(messagesEqual(zero, negativeZero));
  EXPECT_EQ(messageHash(zero), messageHash(negativeZero));

  // Without presence, -0.0 is still written on the wire while 0.0 is not.
  auth_mgmt::ValidatePasswordResponse implicitZero, implicitNegativeZero;
  // Equality cannot be decided from encoded bytes in this case either: one message encodes to
  // nothing, the other to a tag and four bytes, yet they must be equal and hash alike.
  implicitZero.set_max_strength(0.0f);
  implicitNegativeZero.set_max_strength(-0.0f);
  EXPECT_TRUE(messagesEqual(implicitZero, implicitNegativeZero));
  EXPECT_EQ(messageHash(implicitZero), messageHash(implicitNegativeZero));
}

TEST(MessageEquality, NestedDifferencesAndHashSets) {
  zorb_api::VanePost a;
  a.mutable_quote()->mutable_parent()->set_text("x");
  zorb_api::VanePost b = a;
  EXPECT_TRUE(messagesEqual(a, b));
  // The change sits two messages down in a copy, so this also shows that copying is deep: if b
  // shared its quote with a, both would now read "y" and compare equal.
  b.mutable_quote()->mutable_parent()->set_text("y");
  EXPECT_FALSE(messagesEqual(a, b));

  // Four inserts leave three entries: unset, false and true are distinct values, and the second
  // insert of off finds the first. That needs the hash and the equality functor to agree.
  std::unordered_set<zorb_api::ToolOverrides, MessageHash, MessageEqual> seen;
  zorb_api::ToolOverrides unset, off, on;
  off.set_web_search(false);
  on.set_web_search(true);
  seen.insert(unset);
  seen.insert(off);
  seen.insert(on);
  seen.insert(off);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(MessageEquality, MapsCompareAsSetsOfEntries) {
  prod_auth::AuthenticateRequest a, b, c;
  (*a.mutable_http_headers())["host"] = "h";
  (*a.mutable_http_headers())["user-agent"] = "u";
  (*b.mutable_http_headers())["user-agent"] = "u";
  (*b.mutable_http_headers())["host"] = "h";
  (*c.mutable_http_headers())["host"] = "other";
  (*c.mutable_http_headers())["user-agent"] = "u";
  EXPECT_TRUE(messagesEqual(a, b));
  // The hash must not depend on the order in which entries were inserted or are iterated, since
  // equal maps can differ in both.
  EXPECT_EQ(messageHash(a), messageHash(b));
  EXPECT_FALSE(messagesEqual(a, c));
}

}  // namespace
}  // namespace zorb::api
