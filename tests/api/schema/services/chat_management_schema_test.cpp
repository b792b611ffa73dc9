// Wire forms of the chat-management messages: titles, sharing, artifacts,
// cloning, the create-conversation-and-respond request, files, memory,
// migration, cloud drive, fast tools, surveys, starters and suggestions.
#include "tests/api/schema/services/wire_test_support.h"
#include "zorb_api/chat_extras.pb.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/highlights.pb.h"

#include <gtest/gtest.h>

namespace {

// The expected bytes fix both the field numbers and the presence behaviour, so renumbering a field
// or changing whether it tracks presence breaks a row here.
TEST(ChatManagementSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"star with starred false, no title",
       [] {
         zorb_api::UpdateConversationRequest r;
         r.set_conversation_id("c1");
         // The bytes are field 1 with the two characters of c1, then 18 00 for field 3. No tag 12
         // appears between them, so a reader can tell that the title was not sent.
         r.set_starred(false);
         return wire::Hex(r);
       }(),
       "0A 02 63 31 18 00"},
      {"title set then cleared",
       [] {
         zorb_api::UpdateConversationRequest r;
         // Clearing removes the presence mark along with the text. Setting the title to an empty
         // string instead would leave 12 00.
         r.set_title("t");
         r.clear_title();
         return wire::Hex(r);
       }(),
       ""},
      {"title request without a leaf",
       [] {
         zorb_api::GenerateTitleRequest r;
         r.set_conversation_id("c");
         // This id has no presence tracking, so an empty string encodes the same as never setting
         // it.
         r.set_leaf_response_id("");
         return wire::Hex(r);
       }(),
       "0A 01 63"},
      {"default share-link list request", wire::Hex(zorb_api::ListShareLinksRequest()), ""},
      {"order by view count",
       [] {
         zorb_api::ListShareLinksRequest r;
         r.set_order_by(zorb_api::LIST_SHARE_LINKS_ORDER_BY_VIEW_COUNT);
         return wire::Hex(r);
       }(),
       "30 02"},
      {"allow_indexing false and two team members",
       [] {
         zorb_api::ShareConversationRequest r;
         // Every element of a repeated string carries its own 1A tag and length, in the order
         // added. The false that follows is written as 30 00 because its field tracks presence.
         r.add_team_members_to_share("a");
         r.add_team_members_to_share("b");
         r.set_allow_indexing(false);
         return wire::Hex(r);
       }(),
       "1A 01 61 1A 01 62 30 00"},
      {"empty next page token",
       [] {
         zorb_api::ListShareLinksResponse r;
         r.set_next_page_token("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"diff without whole text",
       [] {
         zorb_api::UpdateArtifactRequest r;
         r.set_artifact_id("a");
         // The diff is field 3 and the whole text is field 2. Each has its own presence, so
         // sending one does not imply the other.
         r.set_artifact_diff("d");
         return wire::Hex(r);
       }(),
       "0A 01 61 1A 01 64"},
      {"whole text set to empty",
       [] {
         zorb_api::UpdateArtifactRequest r;
         // An empty whole text stays distinct from no whole text: 12 00 here against nothing in
         // the row above.
         r.set_full_artifact("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"sidebar inline status",
       [] {
         zorb_api::UpdateArtifactInlineStatusRequest r;
         r.set_inline_status(zorb_api_v2::SHOW_SIDEBAR_ARTIFACT_INLINE_STATUS);
         return wire::Hex(r);
       }(),
       "18 02"},
      {"failed run with nothing else", wire::Hex(zorb_api::RunCodeResponse()), ""},
      {"artifact request with an empty response id",
       [] {
         zorb_api::GetArtifactByIdRequest r;
         r.set_response_id("");
         return wire::Hex(r);
       }(),
       "1A 00"},
      {"clone response with a default conversation",
       [] {
         zorb_api::CloneConversationResponse r;
         // Asking for the mutable conversation is enough to make it present, with a body of zero
         // bytes.
         r.mutable_conversation();
         return wire::Hex(r);
       }(),
       "0A 00"},
      {"default create-and-respond request", wire::Hex(zorb_api::CreateConversationAndRespondRequest()), ""},
      {"create-and-respond optional falses and zeros are written",
       [] {
         // Six setters run but five fields come out, 13, 48, 50, 52 and 53, so one of the six has
         // no presence tracking and loses its default. Tags from field 16 up need two bytes: 80 03
         // is 384, which is 48 times 8.
         zorb_api::CreateConversationAndRespondRequest r;
         r.set_disable_search(false);
         r.set_image_generation_count(0);
         r.set_model_mode(model_config::MODEL_MODE_UNKNOWN);
         r.set_skip_response_cache(false);
         r.set_enable_nsfw(false);
         r.set_is_kids_mode(false);
         return wire::Hex(r);
       }(),
       "68 00 80 03 00 90 03 00 A0 03 00 A8 03 00"},
      {"self-upload with nothing else", wire::Hex(zorb_api::UploadFileRequest()), ""},
      {"empty third-party file id",
       [] {
         zorb_api::UploadFileRequest r;
         r.set_third_party_file_id("");
         return wire::Hex(r);
       }(),
       "32 00"},
      {"memory ids with an empty one",
       [] {
         zorb_api::GetMemoryRequest r;
         r.add_conversation_ids("a");
         // Empty elements of a repeated field are kept as 0A 00. Dropping them would change the
         // count and shift the ids behind them.
         r.add_conversation_ids("");
         r.add_conversation_ids("b");
         return wire::Hex(r);
       }(),
       "0A 01 61 0A 00 0A 01 62"},
      {"memory id -1",
       [] {
         zorb_api::DeleteSingleMemoryV2Request r;
         // A negative integer is sign-extended to 64 bits and written seven bits at a time: nine
         // FF bytes carry 63 bits and the final 01 carries the last one. It always costs ten
         // bytes.
         r.set_id(-1);
         return wire::Hex(r);
       }(),
       "08 FF FF FF FF FF FF FF FF FF 01"},
      {"empty system prompt name written, empty title not",
       [] {
         zorb_api::MigratedConversation c;
         c.set_system_prompt_name("");
         // The title is a plain string without presence, so only the two other fields show up,
         // each with length 0.
         c.set_title("");
         c.mutable_create_time();
         return wire::Hex(c);
       }(),
       "1A 00 32 00"},
      {"drive content empty, mime set",
       [] {
         zorb_api::GoogleDriveReadFileResponse r;
         // Content was never set and leaves no trace, so a reader sees empty content and absent
         // content as the same thing.
         r.set_mime("m");
         return wire::Hex(r);
       }(),
       "12 01 6D"},
      {"empty calculator declaration",
       [] {
         zorb_api::SupportedFastTools t;
         t.set_calculator_tool("");
         return wire::Hex(t);
       }(),
       "0A 00"},
      {"fast tool with a default calculator",
       [] {
         zorb_api::FastToolResponse r;
         // Choosing a oneof member counts as setting it, even when the member itself is empty; 22
         // is field 4 with a length.
         r.mutable_calculator_tool();
         return wire::Hex(r);
       }(),
       "22 00"},
      {"empty tool response structure",
       [] {
         zorb_api::AddToolResponseRequest r;
         // A structure without entries has no bytes of its own, but its presence is still recorded
         // by the tag and the zero length.
         r.mutable_tool_response();
         return wire::Hex(r);
       }(),
       "12 00"},
      {"text box with empty placeholder",
       [] {
         zorb_api::TextBox b;
         b.set_placeholder("");
         // The unspecified size is zero and is skipped, while the empty placeholder set before it
         // tracks presence and is written.
         b.set_size(zorb_api::TEXT_BOX_SIZE_UNSPECIFIED);
         return wire::Hex(b);
       }(),
       "12 00"},
      {"suggestions count -1",
       [] {
         zorb_api::GetSuggestionsRequest r;
         r.set_count(-1);
         // False is not written for this field, so the output ends with the ten-byte encoding of
         // the count.
         r.set_include_answers(false);
         return wire::Hex(r);
       }(),
       "10 FF FF FF FF FF FF FF FF FF 01"},
      {"story with empty summary and zero creation time",
       [] {
         zorb_api::HighlightsStory s;
         s.set_summary("");
         s.mutable_create_time();
         return wire::Hex(s);
       }(),
       "1A 00 22 00"},
      {"stories request with limit 20",
       [] {
         zorb_api::GetHighlightsStoriesRequest r;
         r.set_limit(20);
         return wire::Hex(r);
       }(),
       "08 14"},
  };
  // The label is attached to a failure because the rows share one assertion, and a non-fatal check
  // lets the remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Unknown fields are written after the known ones in arrival order, not sorted. In the
// reserved-number row the tags 88 01, F8 02 and 08 are fields 17, 47 and 1, and they stay in that
// order behind the known field 5.
TEST(ChatManagementSchema, DecodingKeepsUnknownFieldsOneofsAndOrder) {
  // When two different members of a oneof arrive, the later one replaces the earlier. When the
  // same member arrives twice, the two are merged: scalars take the later value, repeated entries
  // are joined. Two likert bodies of 5 bytes thus become one of 10, written as 0A.
  const wire::ReencodeCase cases[] = {
      {"title response keeps field 7 after field 1", zorb_api::GenerateTitleResponse::default_instance(),
       "38 01 0A 01 74", "0A 01 74 38 01"},
      {"order_by 7 held", zorb_api::ListShareLinksRequest::default_instance(), "30 07", "30 07"},
      {"reserved 2 of the share response kept", zorb_api::ShareConversationResponse::default_instance(),
       "12 01 78 0A 01 73", "0A 01 73 12 01 78"},
      {"reserved 17 and 47 and unassigned 1 kept", zorb_api::CreateConversationAndRespondRequest::default_instance(),
       "88 01 01 F8 02 01 08 01 2A 01 6D", "2A 01 6D 88 01 01 F8 02 01 08 01"},
      {"file source 7 held", zorb_api::UploadFileRequest::default_instance(), "28 07", "28 07"},
      {"migrated response field 25 after 24", zorb_api::MigratedResponse::default_instance(), "C8 01 01 C2 01 00",
       "C2 01 00 C8 01 01"},
      {"three mappings keep their order", zorb_api::MigrateMemoryRequest::default_instance(),
       "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62", "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62"},
      {"drive file field 4 after field 3", zorb_api::GoogleDriveFile::default_instance(), "20 01 1A 01 6D",
       "1A 01 6D 20 01"},
      {"drive content with zero and invalid UTF-8 bytes", zorb_api::GoogleDriveReadFileResponse::default_instance(),
       "0A 03 00 FF FE", "0A 03 00 FF FE"},
      {"calculator then conversion keeps the conversion", zorb_api::FastToolResponse::default_instance(),
       "22 02 0A 00 2A 00", "2A 00"},
      {"calculator twice merges, later expression wins", zorb_api::FastToolResponse::default_instance(),
       "22 06 0A 01 6B 12 01 61 22 03 12 01 62", "22 06 0A 01 6B 12 01 62"},
      {"likert then thumbs keeps thumbs", zorb_api::SurveyElement::default_instance(), "12 00 1A 00", "1A 00"},
      {"likert twice joins the values", zorb_api::SurveyElement::default_instance(),
       "12 05 1A 03 0A 01 61 12 05 1A 03 0A 01 62", "12 0A 1A 03 0A 01 61 1A 03 0A 01 62"},
      {"text box size 7 held", zorb_api::TextBox::default_instance(), "18 07", "18 07"},
      {"fetched memories are first-generation records", zorb_api::FetchMemoriesV2Response::default_instance(),
       "0A 06 0A 01 63 12 01 73", "0A 06 0A 01 63 12 01 73"},
      {"truncated nested response fails", zorb_api::CloneConversationResponse::default_instance(), "12 05 0A 01",
       "decode failed"},
  };
  // The last row expects a failure marker instead of bytes: its length promises five bytes but
  // only two follow. The drive content row passes through unchanged because a bytes field is not
  // checked for valid UTF-8.
  wire::ExpectReencodes(cases);
}

TEST(ChatManagementSchema, PresenceAndOneofsReadBack) {
  auto created = wire::Decode<zorb_api::CreateConversationAndRespondRequest>("68 00");
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->has_image_generation_count());
  EXPECT_FALSE(created->has_tool_overrides());
  // The getter sits between two identical presence checks to show that reading an absent
  // submessage does not create it.
  EXPECT_EQ(created->tool_overrides().ByteSizeLong(), 0u);
  EXPECT_FALSE(created->has_tool_overrides());

  auto conversion = wire::Decode<zorb_api::FastToolResponse>("22 00");
  ASSERT_TRUE(conversion);
  // Reading the inactive oneof member returns its default instance and leaves the active case
  // alone, which the next line confirms.
  EXPECT_EQ(conversion->unit_conversion_tool().kind(), "");
  EXPECT_EQ(conversion->tool_case(), zorb_api::FastToolResponse::kCalculatorTool);

  auto merged = wire::Decode<zorb_api::FastToolResponse>("22 06 0A 01 6B 12 01 61 22 03 12 01 62");
  // The first body sets kind to k and expression to a; the second carries only expression b. Kind
  // survives since the second body does not mention it.
  EXPECT_EQ(merged->calculator_tool().kind(), "k");
  EXPECT_EQ(merged->calculator_tool().expression(), "b");

  auto memories = wire::Decode<zorb_api::FetchMemoriesV2Response>("0A 06 0A 01 63 12 01 73");
  // The outer length 06 covers one record with two strings of three bytes each, tag and length
  // included. The size check is fatal because the next lines index element 0.
  ASSERT_EQ(memories->memories_size(), 1);
  EXPECT_EQ(memories->memories(0).convo_id(), "c");
  EXPECT_EQ(memories->memories(0).convo_summary(), "s");

  auto title = wire::Decode<zorb_api::UpdateConversationRequest>("12 00");
  EXPECT_TRUE(title->has_title());
  EXPECT_NE(wire::Hex(*title), wire::Hex(zorb_api::UpdateConversationRequest()));

  zorb_api::RunCodeResponse a, b;
  (*a.mutable_output_files())["document.pdf"] = "u1";
  (*a.mutable_output_files())["x"] = "u2";
  (*b.mutable_output_files())["x"] = "u2";
  (*b.mutable_output_files())["document.pdf"] = "u1";
  // Map entries have no guaranteed order on the wire, so the content is checked by decoding and
  // looking up keys instead of comparing hex.
  auto decoded = wire::Decode<zorb_api::RunCodeResponse>(wire::Hex(a));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->output_files().at("document.pdf"), "u1");
  EXPECT_EQ(decoded->output_files_size(), 2);
}

TEST(ChatManagementSchema, JsonRejectsTwoOneofMembersAndKeepsCamelNames) {
  // JSON parsing is stricter than the binary form: two members of one oneof are an error here,
  // whereas in binary the later one wins.
  EXPECT_FALSE(wire::FromJson<zorb_api::FastToolResponse>(R"({"calculatorTool":{},"unitConversionTool":{}})"));
  EXPECT_FALSE(wire::FromJson<zorb_api::SurveyElement>(R"({"likert":{},"thumbs":{}})"));
  // The parser accepts the declared field name survey_title as well as the camel-case name, but
  // printing gives only the camel-case form.
  auto survey = wire::FromJson<zorb_api::Survey>(R"({"survey_title":"t","statsigSurveyName":"n"})");
  ASSERT_TRUE(survey);
  EXPECT_EQ(wire::Json(*survey), R"({"surveyTitle":"t","statsigSurveyName":"n"})");

  zorb_api::TextBox unrecognised;
  // The cast is needed because no enumerator has the number 7. JSON has no name to print for it,
  // so the bare number appears.
  unrecognised.set_size(static_cast<zorb_api::TextBoxSize>(7));
  EXPECT_EQ(wire::Json(unrecognised), R"({"size":7})");

  zorb_api::GoogleDriveReadFileResponse file;
  // The explicit length of 2 keeps the leading zero byte, which would otherwise end the literal.
  // JSON carries bytes as base64: 00 FF splits into the six-bit groups 0, 15 and 60, giving A, P
  // and 8 plus one padding sign.
  file.set_content(std::string("\x00\xFF", 2));
  EXPECT_EQ(wire::Json(file), R"({"content":"AP8="})");

  zorb_api::AddToolResponseRequest tool;
  (*tool.mutable_tool_response()->mutable_fields())["k"].set_number_value(1);
  EXPECT_EQ(wire::Json(tool), R"({"toolResponse":{"k":1}})");
}

}  // namespace
