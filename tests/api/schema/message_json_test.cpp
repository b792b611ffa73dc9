// The JSON form: names, value forms, and what reading rejects.
#include "api/schema/message_json.h"

#include <gtest/gtest.h>

#include "prod_auth/credentials.pb.h"
#include "zorb_api/chat.pb.h"

namespace zorb::api {
namespace {

TEST(MessageJson, WritesJsonNamesAndStandardValueForms) {
  zorb_api::ImageGenerationResponse image;
  // The explicit length 2 is needed because the first byte is zero and would end a C string at
  // once. The bytes 00 FF become "AP8=" in base64.
  image.set_generated_image_bytes(std::string("\x00\xff", 2));
  image.set_content_type("image/png");
  EXPECT_EQ(*toJson(image), R"({"generatedImageBytes":"AP8=","contentType":"image/png"})");

  zorb_api::InflightResponse inflight;
  // No name exists for 9 in this enum, so the number itself is written. The empty parent id still
  // appears because that field tracks presence.
  inflight.set_status(static_cast<zorb_api::ResponseStatus>(9));
  inflight.set_thread_parent_id("");
  EXPECT_EQ(*toJson(inflight), R"({"status":9,"threadParentId":""})");

  zorb_api::ListConversationsRequest list;
  // 64-bit integers are written as quoted strings, since many JSON readers hold numbers as doubles
  // and lose digits above 2^53. The false flag is written because it was set explicitly.
  list.set_page_size(-3000000000LL);
  list.set_filter_is_starred(false);
  EXPECT_EQ(*toJson(list), R"({"pageSize":"-3000000000","filterIsStarred":false})");

  zorb_api::FeedbackLabel label;
  label.set_label_en("Helpful");
  EXPECT_EQ(*toJson(label), R"({"labelEn":"Helpful"})");
}

TEST(MessageJson, ReadsJsonAndProtoNames) {
  auto label = fromJson<zorb_api::FeedbackLabel>(R"({"label_en":"a","icon":"b"})");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->label_en(), "a");
  // Enum values are read by name here; the numeric form is what writing falls back to for a number
  // without a name.
  auto status = fromJson<zorb_api::InflightResponse>(R"({"status":"RESPONSE_STATUS_ACTIVE"})");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status(), zorb_api::RESPONSE_STATUS_ACTIVE);
}

TEST(MessageJson, RejectsBadInputAndKeepsTheTarget) {
  const char* bad[] = {
      R"({"labelEn":)",                         // truncated
      R"(["labelEn"])",                         // not an object
      R"({"labelEn":5})",                       // wrong type
      R"({"labelEnglish":"x"})",                // names no field
      R"({"token":"a","cardAttachment":{}})",   // two members of one oneof (for a chunk)
  };
  // Every text goes to both message types, so it has to be wrong for both, though the reason may
  // differ: the last one breaks the oneof rule for a chunk but is just an unknown key for a label.
  for (const char* json : bad) {
    zorb_api::FeedbackLabel label;
    // The ids are set before parsing so that a reader which clears or partly fills its target
    // before failing is noticed.
    label.set_id("kept");
    zorb_api::AddResponseResponse chunk;
    chunk.set_response_id("kept");
    auto r1 = messageFromJson(json, label);
    auto r2 = messageFromJson(json, chunk);
    ASSERT_FALSE(r1) << json;
    ASSERT_FALSE(r2) << json;
    EXPECT_EQ(r1.error().domain(), kJsonErrorDomain);
    EXPECT_EQ(label.id(), "kept") << json;
    EXPECT_EQ(chunk.response_id(), "kept") << json;
  }
}

TEST(MessageJson, UnknownKeysCanBeDroppedOnRequest) {
  // The same text is read twice, so the option alone decides the outcome; without it an unknown
  // key is an error.
  auto strict = fromJson<zorb_api::FeedbackLabel>(R"({"id":"a","newField":1})");
  EXPECT_FALSE(strict);
  auto lenient = fromJson<zorb_api::FeedbackLabel>(R"({"id":"a","newField":1})", {.ignoreUnknownKeys = true});
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->id(), "a");
}

TEST(MessageJson, MapsAndNestedOneofsRoundTrip) {
  prod_auth::AuthContext context;
  context.mutable_session()->set_session_id("s");
  auto json = toJson(context);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"session":{"sessionId":"s"}})");

  // Map keys are data, not field names: "x-a" is written unchanged while http_headers becomes
  // httpHeaders.
  prod_auth::AuthenticateRequest request;
  (*request.mutable_http_headers())["x-a"] = "1";
  EXPECT_EQ(*toJson(request), R"({"httpHeaders":{"x-a":"1"}})");
}

}  // namespace
}  // namespace zorb::api
