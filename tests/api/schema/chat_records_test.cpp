// Wire forms of the shared chat records built on the chat-management side of
// the schema: the create-and-respond request, migrated responses, share-link
// content, code-run results, the stream envelopes, surveys and memories.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/schema/message_coding.h"
#include "api/schema/message_equality.h"
#include "api/schema/message_json.h"
#include "wire_test_support.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_extras.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::api {
namespace {

using testing::bytesFromHex;
using testing::hexFromBytes;

TEST(ChatRecords, EncodesTheDocumentedBytes) {
  const struct {
    const char* name;
    std::function<std::string()> encode;
    const char* hex;
  } cases[] = {
      {"create-and-respond with only a message",
       [] { zorb_api::CreateConversationAndRespondRequest r; r.set_message("m"); return encodeMessage(r); },
       "2A 01 6D"},
      {"create-and-respond: mode 0 and nsfw false are written",
       [] {
         zorb_api::CreateConversationAndRespondRequest r;
         r.set_model_mode(model_config::ModelMode(0));
         r.set_enable_nsfw(false);
         return encodeMessage(r);
       },
       "80 03 00 A0 03 00"},
      {"migrated response with an empty query",
       [] { zorb_api::MigratedResponse r; r.set_query(""); return encodeMessage(r); },
       "42 00"},
      {"share-link content that forbids indexing",
       [] { zorb_api::GetShareLinkResponse r; r.set_allow_indexing(false); return encodeMessage(r); },
       "20 00"},
      {"code run without output files",
       [] {
         zorb_api::RunCodeResponse r;
         r.set_stdout("o");
         r.set_stderr("e");
         return encodeMessage(r);
       },
       "12 01 6F 1A 01 65"},
      {"text box with an empty placeholder and an unnamed size",
       [] {
         zorb_api::TextBox t;
         t.set_placeholder("");
         t.set_size(static_cast<zorb_api::TextBoxSize>(7));
         return encodeMessage(t);
       },
       "12 00 18 07"},
      {"survey element holding a default text box",
       [] { zorb_api::SurveyElement e; e.mutable_text_box(); return encodeMessage(e); },
       "0A 00"},
      {"memory with a negative creation time",
       [] { zorb_api::UserMemoryV2 m; m.set_created_at(-1); return encodeMessage(m); },
       "20 FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexFromBytes(c.encode()), c.hex) << c.name;
  }
}

TEST(ChatRecords, EnvelopesKeepTheLastMemberAndMergeRepeats) {
  // conversation (2) then response (1): the response only.
  auto chunk = decode<zorb_api::CreateConversationAndRespondResponseChunk>(
      bytesFromHex("12 03 12 01 74 0A 02 12 00"));
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->opt_case(), zorb_api::CreateConversationAndRespondResponseChunk::kResponse);

  // response twice: repeated fields of both occurrences are kept.
  zorb_api::CreateConversationAndRespondResponseChunk a, b;
  a.mutable_response()->mutable_web_search_results()->add_results()->set_url("1");
  b.mutable_response()->mutable_web_search_results()->add_results()->set_url("2");
  auto merged = decode<zorb_api::CreateConversationAndRespondResponseChunk>(encodeMessage(a) + encodeMessage(b));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->response().web_search_results().results_size(), 2);

  // text box then thumbs: the thumbs only.
  auto element = decode<zorb_api::SurveyElement>(bytesFromHex("0A 00 1A 00"));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->element_case(), zorb_api::SurveyElement::kThumbs);

  zorb_api::GetConversationResponse emptyPath, none;
  emptyPath.set_share_link_path("");
  EXPECT_FALSE(messagesEqual(emptyPath, none));
  auto back = decode<zorb_api::GetConversationResponse>(encodeMessage(emptyPath));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->opt_case(), zorb_api::GetConversationResponse::kShareLinkPath);
}

TEST(ChatRecords, CodeRunFilesAreASet) {
  auto repeated = decode<zorb_api::RunCodeResponse>(
      bytesFromHex("22 0A 0A 01 61 12 05 66 69 72 73 74 22 0B 0A 01 61 12 06 73 65 63 6F 6E 64"));
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->output_files().at("a"), "second");  // the later entry wins

  zorb_api::RunCodeResponse x, y;
  (*x.mutable_output_files())["document.pdf"] = "https://files/1";
  (*x.mutable_output_files())["log.txt"] = "https://files/2";
  (*y.mutable_output_files())["log.txt"] = "https://files/2";
  (*y.mutable_output_files())["document.pdf"] = "https://files/1";
  EXPECT_TRUE(messagesEqual(x, y));
  EXPECT_EQ(messageHash(x), messageHash(y));
}

TEST(ChatRecords, LikertAndThumbsShareTheirLayoutButNotTheirType) {
  zorb_api::Likert likert;
  zorb_api::Thumbs thumbs;
  for (auto* labels : {likert.mutable_labels(), thumbs.mutable_labels()}) labels->Add("Bad");
  likert.add_values()->set_label("thumbs_up");
  thumbs.add_values()->set_label("thumbs_up");
  EXPECT_EQ(encodeMessage(likert), encodeMessage(thumbs));
  EXPECT_FALSE(messagesEqual(likert, thumbs));
}

TEST(ChatRecords, MemoryTimesAreDecimalTextInJson) {
  zorb_api::UserMemoryV2 m;
  m.set_created_at(-5);
  m.set_companion_id("c");
  EXPECT_EQ(*toJson(m), R"({"companionId":"c","createdAt":"-5"})");
}

}  // namespace
}  // namespace zorb::api
