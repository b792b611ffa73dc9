// Wire forms of the companion-session, explore, media, voice-room token and
// voice storage messages.
#include "tests/api/schema/services/wire_test_support.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/explore.pb.h"
#include "zorb_api/livekit.pb.h"
#include "zorb_api/media.pb.h"
#include "zorb_api_v2/voice_storage.pb.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

namespace {

// Pins the binary and JSON forms of the companion, explore, media, token and voice storage
// messages. The first test builds messages through their setters and compares the encoded hex, the
// second decodes hex and encodes it again, the third asks decoded messages which fields are set,
// and the last compares JSON text. The tests share no state; each goes through the helpers of
// namespace wire. In the expected hex a tag is field number times 8 plus wire type, so 22 is field
// 4, length-delimited.
TEST(MediaCompanionsSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"default companion message", wire::Hex(zorb_api::CompanionMessage()), ""},
      {"empty response id is written",
       [] {
         // An empty string still leaves tag and length here because this field tracks presence:
         // setting it counts, whatever the value. "22 00" is field 4 with length 0.
         zorb_api::CompanionMessage m;
         m.set_response_id("");
         return wire::Hex(m);
       }(),
       "22 00"},
      {"role companion",
       [] {
         zorb_api::CompanionMessage m;
         m.set_role(zorb_api::CompanionMessage::COMPANION);
         return wire::Hex(m);
       }(),
       "08 01"},
      {"negative timestamp takes ten bytes",
       [] {
         // A negative value is encoded as a 64-bit two's complement varint. At 7 bits a byte, 64
         // bits need ten bytes: nine FF and a final 01, after the tag 18.
         zorb_api::CompanionMessage m;
         m.set_timestamp(-1);
         return wire::Hex(m);
       }(),
       "18 FF FF FF FF FF FF FF FF FF 01"},
      {"limit 0 is written",
       [] {
         zorb_api::GetLatestConversationSummariesRequest r;
         r.set_limit(0);
         return wire::Hex(r);
       }(),
       "10 00"},
      {"default image post", wire::Hex(zorb_api::ImagePost()), ""},
      {"zero create time is written",
       [] {
         // mutable_create_time() alone makes the submessage present, so field 11 appears with
         // length 0 (11 * 8 + 2 = 0x5A). The prompt type is set to its zero value and leaves no
         // bytes, as that field has no presence of its own.
         zorb_api::ImagePost p;
         p.mutable_create_time();
         p.set_prompt_type(zorb_api::PROMPT_TYPE_INVALID);
         return wire::Hex(p);
       }(),
       "5A 00"},
      {"item with nothing selected", wire::Hex(zorb_api::ExploreItem()), ""},
      {"explore limit 0 not written",
       [] {
         // The counterpart of the conversation summaries limit above: this limit is a plain field,
         // so 0 cannot be told from unset and nothing is written.
         zorb_api::GetExploreItemsRequest r;
         r.set_limit(0);
         return wire::Hex(r);
       }(),
       ""},
      {"empty media post", wire::Hex(zorb_api::MediaPost()), ""},
      {"like_status false is written",
       [] {
         zorb_api::UserInteractionStatus s;
         s.set_like_status(false);
         return wire::Hex(s);
       }(),
       "08 00"},
      {"zero resolution set on a post",
       [] {
         // Field 16 is the first whose tag needs two bytes: 16 * 8 + 2 = 130, the varint 82 01.
         // The part after the bar is a Resolution encoded alone. It is empty, which shows that the
         // 00 is the length written by the enclosing post.
         zorb_api::MediaPost p;
         p.mutable_resolution();
         return wire::Hex(p) + "|" + wire::Hex(zorb_api::Resolution());
       }(),
       "82 01 00|"},
      {"feed's first page",
       [] {
         // The bytes read as limit 20 (08 14), then a two-byte filter holding source 1 (1A 02 08
         // 01), then a single false flag (28 00). Two flags are set to false, but one of them has
         // no presence and leaves nothing.
         zorb_api::ListMediaPostsRequest r;
         r.set_limit(20);
         r.mutable_filter()->set_source(zorb_api::MEDIA_POST_SOURCE_PUBLIC);
         r.set_is_kids_mode(false);
         r.set_is_nsfw_enabled(false);
         return wire::Hex(r);
       }(),
       "08 14 1A 02 08 01 28 00"},
      {"limit 0 is written in a listing",
       [] {
         zorb_api::ListMediaPostsRequest r;
         r.set_limit(0);
         return wire::Hex(r);
       }(),
       "08 00"},
      {"filter media type INVALID is written",
       [] {
         zorb_api::ListMediaPostsFilter f;
         f.set_media_type(zorb_api::MEDIA_POST_TYPE_INVALID);
         return wire::Hex(f);
       }(),
       "18 00"},
      {"post link request",
       [] {
         zorb_api::CreatePostLinkRequest r;
         r.set_post_id("abc");
         r.set_source("copy_link");
         r.set_platform("ios");
         return wire::Hex(r);
       }(),
       "0A 03 61 62 63 12 09 63 6F 70 79 5F 6C 69 6E 6B 1A 03 69 6F 73"},
      {"new token request", wire::Hex(zorb_api::CreateTokenRequest()), ""},
      {"agent dispatch false",
       [] {
         zorb_api::CreateTokenRequest r;
         r.set_request_agent_dispatch(false);
         return wire::Hex(r);
       }(),
       "20 00"},
      {"empty agent name",
       [] {
         zorb_api::CreateTokenRequest r;
         r.set_agent_name("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"url set then cleared",
       [] {
         // Clearing drops the presence along with the value, so the result equals a request that
         // never had a URL, unlike the empty agent name above, which is written.
         zorb_api::CreateTokenRequest r;
         r.set_livekit_url("wss://x");
         r.clear_livekit_url();
         return wire::Hex(r);
       }(),
       ""},
      {"empty token response", wire::Hex(zorb_api::CreateTokenResponse()), ""},
      {"voice blob",
       [] {
         zorb_api_v2::VoiceBlob b;
         // The length is passed explicitly, so the bytes are taken as counted and not up to a
         // terminating zero.
         b.set_blob(std::string("\x01\x02\x03", 3));
         return wire::Hex(b);
       }(),
       "0A 03 01 02 03"},
  };
  // The lambdas in the table have already run by now, so a row holds finished hex. EXPECT lets the
  // later rows run after a mismatch, and the label tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(MediaCompanionsSchema, DecodingKeepsUnknownFieldsAndUnrecognisedEnumValues) {
  // Known fields come back in field order and unknown ones after them, which is why "48 02 08 05"
  // turns into "08 05 48 02". In the row with two image posts, the second is merged into the
  // first: field 2 goes from "a" to "b", while the repeated field 7 collects "x" and "y", giving 9
  // bytes. The bytes FF FE pass in a bytes field but make the parse fail in a string field.
  const wire::ReencodeCase cases[] = {
      {"role 7 held", zorb_api::CompanionMessage::default_instance(), "08 07", "08 07"},
      {"unknown 9 after field 1", zorb_api::EndCompanionSessionResponse::default_instance(), "48 02 08 05",
       "08 05 48 02"},
      {"prompt type 7 held", zorb_api::ImagePost::default_instance(), "30 07", "30 07"},
      {"image post twice merges, tags joined", zorb_api::ExploreItem::default_instance(),
       "0A 06 12 01 61 3A 01 78 0A 06 12 01 62 3A 01 79", "0A 09 12 01 62 3A 01 78 3A 01 79"},
      {"image post field 12 after field 11", zorb_api::ImagePost::default_instance(), "60 01 5A 00", "5A 00 60 01"},
      {"media type 7 held", zorb_api::MediaPost::default_instance(), "28 07", "28 07"},
      {"nested posts keep their order", zorb_api::MediaPost::default_instance(),
       "62 08 0A 01 61 52 03 0A 01 63 62 03 0A 01 62", "62 08 0A 01 61 52 03 0A 01 63 62 03 0A 01 62"},
      {"like response keeps unexpected fields", zorb_api::LikeMediaPostResponse::default_instance(), "08 01",
       "08 01"},
      {"unknown 9 after field 5 of a token request", zorb_api::CreateTokenRequest::default_instance(),
       "48 01 2A 00", "2A 00 48 01"},
      {"blob with invalid UTF-8", zorb_api_v2::VoiceBlob::default_instance(), "0A 02 FF FE", "0A 02 FF FE"},
      {"invalid UTF-8 in a string fails", zorb_api::CreateTokenResponse::default_instance(), "0A 02 FF FE",
       "decode failed"},
  };
  // The runtime logs the invalid UTF-8 it refuses; the failed decode is what counts.
  google::protobuf::LogSilencer quiet;
  wire::ExpectReencodes(cases);
}

TEST(MediaCompanionsSchema, PresenceReadsBack) {
  auto summaries = wire::Decode<zorb_api::GetLatestConversationSummariesRequest>("10 00");
  // Stops the test before an empty optional is dereferenced. The decodes of empty input below need
  // no such check to succeed, since a message without required fields parses from zero bytes.
  ASSERT_TRUE(summaries);
  EXPECT_TRUE(summaries->has_limit());
  EXPECT_NE(wire::Hex(*summaries), wire::Hex(zorb_api::GetLatestConversationSummariesRequest()));

  auto item_response = wire::Decode<zorb_api::GetExploreItemResponse>("");
  EXPECT_FALSE(item_response->has_item());
  EXPECT_EQ(item_response->item().item_case(), zorb_api::ExploreItem::ITEM_NOT_SET);
  // Reading an unselected member returns the default instance and does not select it, so callers
  // have to look at item_case() to learn whether an item is there.
  EXPECT_EQ(item_response->item().image_post().id(), "");

  auto post = wire::Decode<zorb_api::MediaPost>("82 01 00");
  EXPECT_TRUE(post->has_resolution());
  EXPECT_FALSE(post->has_original_post());
  // The getter of an absent submessage yields a default post, not null. An empty id therefore
  // doesn't prove absence; has_original_post() does.
  EXPECT_EQ(post->original_post().id(), "");

  auto filter = wire::Decode<zorb_api::ListMediaPostsFilter>("18 00");
  EXPECT_TRUE(filter->has_media_type());

  auto token = wire::Decode<zorb_api::CreateTokenRequest>("");
  EXPECT_FALSE(token->has_request_agent_dispatch());
  EXPECT_FALSE(token->has_livekit_url());
}

TEST(MediaCompanionsSchema, JsonUsesCamelNames) {
  zorb_api::MediaPost post;
  post.set_media_url("u");
  post.set_media_type(zorb_api::MEDIA_POST_TYPE_VIDEO);
  // The text is compared exactly, so the order of the keys matters: mediaType comes first although
  // the URL was set first.
  EXPECT_EQ(wire::Json(post), R"({"mediaType":"MEDIA_POST_TYPE_VIDEO","mediaUrl":"u"})");
  auto by_proto = wire::FromJson<zorb_api::MediaPost>(R"({"user_id":"a"})");
  ASSERT_TRUE(by_proto);
  EXPECT_EQ(by_proto->user_id(), "a");

  zorb_api_v2::VoiceBlob blob;
  // Bytes fields become padded standard base64 in JSON. The eight bits of FF split into 111111 and
  // 110000, that is 63 and 48, giving "/w" and two padding signs.
  blob.set_blob(std::string("\xFF", 1));
  EXPECT_EQ(wire::Json(blob), R"({"blob":"/w=="})");
}

}  // namespace
