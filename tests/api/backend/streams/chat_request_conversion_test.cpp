#include "api/backend/streams/chat_request_conversion.h"

#include <gtest/gtest.h>

#include "api/backend/recording_context.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::backend {
namespace {

using testing::RecordingContext;

models::ChatRequest turn() {
  models::ChatRequest r;
  r.conversationID = "c1";
  r.message = "Look at https://a.example";
  r.modelName = "zorb-3";
  r.modelMode = models::ZorbLanguageModelMode::expert;
  r.parentResponseID = "p1";
  r.fileAttachments = {"f1", "f2"};
  r.webpageURLs = {"https://a.example"};
  r.toolOverrides.webSearch = true;
  r.forceConcise = true;
  r.customPersonality = "calm";
  r.enableImageGeneration = true;
  r.imageGenerationCount = 4;
  return r;
}

TEST(ChatRequestConversionTest, AnAddResponseRequestCarriesTheTurnWithTheOptionalFieldsPresentAsGiven) {
  RecordingContext ctx;
  zorb_api::AddResponseRequest w = addResponseRequestOf(turn(), ctx);
  EXPECT_EQ(w.conversation_id(), "c1");
  EXPECT_EQ(w.message(), "Look at https://a.example");
  EXPECT_EQ(w.model_mode(), model_config::MODEL_MODE_EXPERT);
  EXPECT_EQ(w.file_attachments_size(), 2);
  EXPECT_EQ(w.webpage_urls(0), "https://a.example");
  EXPECT_TRUE(w.tool_overrides().web_search());
  EXPECT_FALSE(w.tool_overrides().has_image_gen());
  EXPECT_TRUE(w.has_image_generation_count());
  EXPECT_TRUE(w.has_enable_nsfw() && !w.enable_nsfw());
  EXPECT_TRUE(w.has_is_kids_mode());
  EXPECT_TRUE(w.enable_image_streaming());
  EXPECT_FALSE(w.has_image_edit_uri());
  EXPECT_FALSE(w.has_metadata());
  EXPECT_EQ(w.plumbex_preset(), "");

  // An empty image-edit address is still sent; no text sends no message.
  auto steered = turn();
  steered.message.reset();
  steered.imageEditURI = "";
  steered.plumbexPreset = "deep";
  steered.metadataJSON = R"({"is_think_harder": true})";
  w = addResponseRequestOf(steered, ctx);
  EXPECT_EQ(w.message(), "");
  EXPECT_TRUE(w.has_image_edit_uri());
  EXPECT_EQ(w.plumbex_preset(), "deep");
  ASSERT_TRUE(w.has_metadata());
  EXPECT_TRUE(w.metadata().fields().at("is_think_harder").bool_value());
}

TEST(ChatRequestConversionTest, MetadataThatDoesNotReadIsDroppedAndLogged) {
  RecordingContext ctx;
  auto r = turn();
  r.metadataJSON = "[1, 2]";
  const auto w = addResponseRequestOf(r, ctx);
  EXPECT_FALSE(w.has_metadata());
  EXPECT_TRUE(ctx.hasLine("Metadata to JSON error! "));
}

TEST(ChatRequestConversionTest, ACompanionsFirstMessageMovesTheFieldsOverAndSwitchesImagesOff) {
  RecordingContext ctx;
  auto r = turn();
  r.companionID = "mirel";
  r.imageEditURI = "uri";
  r.metadataJSON = R"({"k": "v"})";
  const auto w = createConversationRequestOf(r, ctx);
  EXPECT_EQ(w.companion_id(), "mirel");
  EXPECT_EQ(w.message(), *r.message);
  EXPECT_EQ(w.model_name(), "zorb-3");
  EXPECT_EQ(w.model_mode(), model_config::MODEL_MODE_EXPERT);
  EXPECT_EQ(w.file_attachments_size(), 2);
  EXPECT_EQ(w.image_edit_uri(), "uri");
  EXPECT_FALSE(w.enable_image_generation());
  EXPECT_TRUE(w.tool_overrides().has_image_gen() && !w.tool_overrides().image_gen());
  EXPECT_TRUE(w.tool_overrides().web_search());
  EXPECT_EQ(w.response_metadata().fields().at("k").string_value(), "v");

  r.companionID.reset();
  EXPECT_TRUE(createConversationRequestOf(r, ctx).tool_overrides().image_gen());
}

TEST(ChatRequestConversionTest, TheLogSummariesCountTheTextAndNeverShowIt) {
  auto r = turn();
  r.message = "héllo";
  const std::string add = addResponseSummary(r);
  EXPECT_EQ(add,
            "ZorbApp.ZorbApi_AddResponseRequest {conversation_id: c1, model_name: zorb-3, parent_response_id: p1, "
            "message: 5 characters, file_attachments: 2, webpage_urls: 1, image_generation_count: 4}");
  EXPECT_EQ(createConversationSummary(r),
            "ZorbApp.ZorbApi_CreateConversationAndRespondRequest {model_name: zorb-3, message: 5 characters, "
            "file_attachments: 2}");
}

}  // namespace
}  // namespace zorb::backend
