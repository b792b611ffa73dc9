// Wire forms of the chat messages that callers rely on: presence of optional
// fields, packed enumeration lists, field order, oneof decoding and the JSON
// rules of the streamed answer chunk.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/schema/message_coding.h"
#include "api/schema/message_equality.h"
#include "api/schema/message_json.h"
#include "wire_test_support.h"
#include "zorb_api/chat.pb.h"

namespace zorb::api {
namespace {

using testing::bytesFromHex;
using testing::hexFromBytes;

struct GoldenCase {
  const char* name;
  std::function<std::string()> encode;
  const char* hex;
};

TEST(ChatWire, EncodesTheDocumentedBytes) {
  const GoldenCase cases[] = {
      {"image_generation_count 0 is written",
       [] { zorb_api::AddResponseRequest r; r.set_image_generation_count(0); return encodeMessage(r); },
       "B0 01 00"},
      {"image_generation_count -1 takes ten bytes",
       [] { zorb_api::AddResponseRequest r; r.set_image_generation_count(-1); return encodeMessage(r); },
       "B0 01 FF FF FF FF FF FF FF FF FF 01"},
      {"skip_response_cache false is written",
       [] { zorb_api::AddResponseRequest r; r.set_skip_response_cache(false); return encodeMessage(r); },
       "A0 03 00"},
      {"model_mode at number 0 is written",
       [] { zorb_api::AddResponseRequest r; r.set_model_mode(model_config::ModelMode(0)); return encodeMessage(r); },
       "90 03 00"},
      {"empty tool_overrides and metadata are written",
       [] {
         zorb_api::AddResponseRequest r;
         r.mutable_tool_overrides();
         r.mutable_metadata();
         return encodeMessage(r);
       },
       "C2 01 00 9A 02 00"},
      {"empty parent_quoted_text is written, empty conversation_id is not",
       [] {
         zorb_api::AddResponseRequest r;
         r.set_conversation_id("");
         r.set_parent_quoted_text("");
         return encodeMessage(r);
       },
       "32 00"},
      {"file attachments keep an empty element in place",
       [] {
         zorb_api::AddResponseRequest r;
         r.add_file_attachments("a");
         r.add_file_attachments("");
         r.add_file_attachments("b");
         return encodeMessage(r);
       },
       "A2 01 01 61 A2 01 00 A2 01 01 62"},
      {"chunk writes 14, 15, 16 in number order",
       [] {
         zorb_api::AddResponseResponse c;
         c.mutable_final_metadata();
         c.set_side_by_side_index(0);
         c.set_is_thinking(true);
         return encodeMessage(c);
       },
       "70 00 7A 00 80 01 01"},
      {"empty token is a set case",
       [] { zorb_api::AddResponseResponse c; c.set_token(""); return encodeMessage(c); },
       "12 00"},
      {"empty streaming_metadata is written",
       [] { zorb_api::AddResponseResponse c; c.mutable_streaming_metadata(); return encodeMessage(c); },
       "EA 01 00"},
      {"is_thinking false alone writes nothing",
       [] { zorb_api::AddResponseResponse c; c.set_is_thinking(false); return encodeMessage(c); },
       ""},
      {"auth notification providers are packed",
       [] {
         zorb_api::AuthNotification n;
         n.add_providers(prod_auth::GOOGLE_DRIVE);
         n.add_providers(prod_auth::NOTION);
         return encodeMessage(n);
       },
       "0A 02 01 06"},
      {"filter_is_starred false is written",
       [] { zorb_api::ListConversationsRequest r; r.set_filter_is_starred(false); return encodeMessage(r); },
       "30 00"},
      {"view_count -1 takes ten bytes",
       [] { zorb_api::ShareLink s; s.set_view_count(-1); return encodeMessage(s); },
       "68 FF FF FF FF FF FF FF FF FF 01"},
      {"zero create_time is an empty message",
       [] { zorb_api::Conversation c; c.mutable_create_time(); c.set_title(""); return encodeMessage(c); },
       "1A 00"},
      {"side-by-side config with a default arrangement",
       [] {
         zorb_api::SideBySideConfig s;
         s.mutable_single_thinking_different_summary();
         return encodeMessage(s);
       },
       "0A 00"},
      {"effort set to its zero value is written",
       [] { zorb_api::UiLayout u; u.set_effort(zorb_api::UiLayout::UNSPECIFIED); return encodeMessage(u); },
       "18 00"},
      {"all five metrics at zero",
       [] {
         zorb_api::VanePostPublicMetrics m;
         m.set_view_count(0);
         m.set_like_count(0);
         m.set_reply_count(0);
         m.set_requill_count(0);
         m.set_quote_count(0);
         return encodeMessage(m);
       },
       "08 00 10 00 18 00 20 00 28 00"},
      {"percentage 0 is written as a float",
       [] { zorb_api::ProgressReport p; p.set_percentage(0); return encodeMessage(p); },
       "25 00 00 00 00"},
      {"image dimensions keep the full uint32 range",
       [] { zorb_api::ImageDimensions d; d.set_width(4294967295u); return encodeMessage(d); },
       "08 FF FF FF FF 0F"},
      {"writing title drops a held response",
       [] {
         zorb_api::ReconnectResponseResponse r;
         r.mutable_response()->set_token("x");
         r.mutable_title()->set_new_title("t");
         return encodeMessage(r);
       },
       "12 03 0A 01 74"},
      {"empty share_link_path is a set case",
       [] { zorb_api::GetConversationResponse r; r.set_share_link_path(""); return encodeMessage(r); },
       "12 00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexFromBytes(c.encode()), c.hex) << c.name;
  }
}

TEST(ChatWire, ExplicitPresenceSurvivesDecoding) {
  auto r = decode<zorb_api::AddResponseRequest>(bytesFromHex("B0 01 00 A0 03 00 90 03 09"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->has_image_generation_count());
  EXPECT_EQ(r->image_generation_count(), 0);
  EXPECT_TRUE(r->has_skip_response_cache());
  EXPECT_FALSE(r->skip_response_cache());
  EXPECT_EQ(static_cast<int>(r->model_mode()), 9);  // unrecognised mode kept
  EXPECT_FALSE(r->has_companion_id());
  EXPECT_EQ(hexFromBytes(encodeMessage(*r)), "B0 01 00 90 03 09 A0 03 00");  // by number

  zorb_api::AddResponseRequest unset;
  EXPECT_FALSE(messagesEqual(*r, unset));
}

TEST(ChatWire, PackedAndUnpackedEnumListsDecodeAlike) {
  auto packed = decode<zorb_api::AuthNotification>(bytesFromHex("0A 02 01 06"));
  auto unpacked = decode<zorb_api::AuthNotification>(bytesFromHex("08 01 08 06"));
  ASSERT_TRUE(packed && unpacked);
  ASSERT_EQ(unpacked->providers_size(), 2);
  EXPECT_EQ(unpacked->providers(1), prod_auth::NOTION);
  EXPECT_TRUE(messagesEqual(*packed, *unpacked));
}

TEST(ChatWire, UnknownAndReservedFieldsAreKeptAfterKnownOnes) {
  const struct {
    const char* name;
    std::function<Result<std::string>(const std::string&)> roundTrip;
    const char* in;
    const char* out;
  } cases[] = {
      {"reserved 26 of the request", [](const std::string& b) {
         return decode<zorb_api::AddResponseRequest>(b).map([](auto m) { return encodeMessage(m); });
       }, "D0 01 05 DA 03 01 63", "DA 03 01 63 D0 01 05"},
      {"number 9 of the chunk", [](const std::string& b) {
         return decode<zorb_api::AddResponseResponse>(b).map([](auto m) { return encodeMessage(m); });
       }, "48 07 A2 01 01 72", "A2 01 01 72 48 07"},
      {"wrong wire type for a known number", [](const std::string& b) {
         return decode<zorb_api::Conversation>(b).map([](auto m) { return encodeMessage(m); });
       }, "08 05 12 01 74", "12 01 74 08 05"},
      {"numbers 5 and 9 of a conversation", [](const std::string& b) {
         return decode<zorb_api::Conversation>(b).map([](auto m) { return encodeMessage(m); });
       }, "28 01 48 02 0A 01 63", "0A 01 63 28 01 48 02"},
  };
  for (const auto& c : cases) {
    auto out = c.roundTrip(bytesFromHex(c.in));
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(hexFromBytes(*out), c.out) << c.name;
  }
}

TEST(ChatWire, MalformedInputIsAnErrorAndLeavesTheTarget) {
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"truncated varint", "80"},
      {"length past the end", "12 05 68 69"},
      {"text that is not UTF-8", "12 02 C3 28"},
      {"invalid UTF-8 in a nested response", "1A 04 12 02 FF FE"},
      {"length above 2^31", "12 FF FF FF FF 0F 00"},
      {"field number 0", "00 01"},
      {"unterminated group", "0B"},
      {"nested payload that fails", "7A 02 0A 05"},
  };
  for (const auto& c : cases) {
    zorb_api::AddResponseResponse chunk;
    chunk.set_response_id("kept");
    auto r = decodeMessage(bytesFromHex(c.hex), chunk);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().domain(), kWireErrorDomain) << c.name;
    EXPECT_NE(r.error().message().find("zorb_api.AddResponseResponse"), std::string::npos) << c.name;
    EXPECT_EQ(chunk.response_id(), "kept") << c.name;
  }
}

TEST(ChatWire, BinaryOneofsKeepTheLastMemberAndMergeRepeats) {
  // web_search_results (8) then token (2): the token wins.
  auto chunk = decode<zorb_api::AddResponseResponse>(bytesFromHex("42 00 12 02 68 69"));
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->response_case(), zorb_api::AddResponseResponse::kToken);
  EXPECT_EQ(chunk->token(), "hi");

  // final_metadata twice: suggestions append, the later disclaimer wins.
  zorb_api::FinalMetadata first, second;
  first.add_follow_up_suggestions()->set_label("a");
  first.set_disclaimer("old");
  second.add_follow_up_suggestions()->set_label("b");
  second.set_disclaimer("new");
  zorb_api::AddResponseResponse c1, c2;
  *c1.mutable_final_metadata() = first;
  *c2.mutable_final_metadata() = second;
  auto merged = decode<zorb_api::AddResponseResponse>(encodeMessage(c1) + encodeMessage(c2));
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->final_metadata().follow_up_suggestions_size(), 2);
  EXPECT_EQ(merged->final_metadata().follow_up_suggestions(1).label(), "b");
  EXPECT_EQ(merged->final_metadata().disclaimer(), "new");

  // title (2) then response (1) of a rejoined stream: the response wins.
  auto rejoined = decode<zorb_api::ReconnectResponseResponse>(bytesFromHex("12 03 0A 01 74 0A 02 12 00"));
  ASSERT_TRUE(rejoined);
  EXPECT_EQ(rejoined->opt_case(), zorb_api::ReconnectResponseResponse::kResponse);
  EXPECT_EQ(rejoined->response().response_case(), zorb_api::AddResponseResponse::kToken);
}

TEST(ChatWire, ChunkJsonUsesJsonNamesAndRejectsTwoPayloads) {
  zorb_api::AddResponseResponse c;
  c.set_token("hello");
  c.set_message_step_id(0);
  c.set_response_id("r1");
  auto json = toJson(c);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"token":"hello","messageStepId":0,"responseId":"r1"})");

  auto twoPayloads = fromJson<zorb_api::AddResponseResponse>(R"({"token":"a","finalMetadata":{}})");
  ASSERT_FALSE(twoPayloads);
  EXPECT_EQ(twoPayloads.error().domain(), kJsonErrorDomain);

  auto protoNames = fromJson<zorb_api::AddResponseResponse>(R"({"is_soft_stop":true,"card_attachment":{"json_data":"{}"}})");
  ASSERT_TRUE(protoNames) << protoNames.error().describe();
  EXPECT_TRUE(protoNames->is_soft_stop());
  EXPECT_EQ(protoNames->card_attachment().json_data(), "{}");
}

TEST(ChatWire, RequestJsonWritesSetDefaultsAndStructAsObject) {
  zorb_api::AddResponseRequest r;
  r.set_image_generation_count(0);
  EXPECT_EQ(*toJson(r), R"({"imageGenerationCount":0})");

  auto withMetadata = fromJson<zorb_api::AddResponseRequest>(R"({"metadata":{"source":"composer"}})");
  ASSERT_TRUE(withMetadata);
  EXPECT_EQ(withMetadata->metadata().fields().at("source").string_value(), "composer");
  EXPECT_EQ(*toJson(*withMetadata), R"({"metadata":{"source":"composer"}})");
}

TEST(ChatWire, CopiesAreIndependentValues) {
  zorb_api::VanePost post;
  post.mutable_quote()->mutable_parent()->set_text("inner");
  zorb_api::VanePost copy = post;
  copy.mutable_quote()->mutable_parent()->set_text("changed");
  EXPECT_EQ(post.quote().parent().text(), "inner");
  EXPECT_FALSE(messagesEqual(post, copy));
  EXPECT_TRUE(post.has_quote());
  EXPECT_FALSE(post.has_parent());

  auto decoded = decode<zorb_api::VanePost>(encodeMessage(post));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(messagesEqual(*decoded, post));
}

}  // namespace
}  // namespace zorb::api
