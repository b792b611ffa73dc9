/*
 * Tests the conversion of server replies and streamed chunks into the app's own models. Whole
 * replies go through messageFromResponse, with cardsOfResponse tested on its own for the card
 * gates, and streamed chunks go through chunkFromWire, which builds a message itself when a chunk
 * carries a full model answer. Much of the checking is about presence: a field set to zero, false
 * or empty must stay distinguishable from one never set. Gates and log lines are held by a
 * recording context, while image registration and card parsing are supplied as hooks.
 */
#include "api/backend/streams/response_conversion.h"

#include <gtest/gtest.h>

#include "api/backend/recording_context.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {
namespace {

using testing::RecordingContext;

// Cards written as "type:id:progress" ("images_card" type, "-" for no progress).
ConversionHooks hooksWithCards(std::vector<std::string>* registered = nullptr) {
  ConversionHooks hooks;
  // The pointer is captured by value and may be null, in which case registrations are dropped. A
  // vector passed in must outlive the hooks.
  hooks.registerImage = [registered](const std::string& id, const foundation::Data&) {
    if (registered) registered->push_back(id);
  };
  hooks.parseCard = [](const std::string& text) -> Result<ParsedCard> {
    // Text without two colons is refused: with none both searches give npos, with one they meet at
    // the same place. For "image_generation_card:7:0.4" the colons are at 21 and 23, so the id is
    // the one character between them, "7".
    auto a = text.find(':'), b = text.rfind(':');
    if (a == std::string::npos || a == b) return Error("card", "undecodable card");
    ParsedCard c;
    c.card.cardType = text.substr(0, a);
    c.card.id = text.substr(a + 1, b - a - 1);
    c.isImageGeneration = c.card.cardType == "image_generation_card";
    if (text.substr(b + 1) != "-") c.imageProgress = std::stod(text.substr(b + 1));
    // The variant joins type and progress, as in "image_generation_card#0.4", so a test can tell
    // from one string which of several cards with the same id was kept.
    c.card.variant = c.card.cardType + "#" + text.substr(b + 1);
    return c;
  };
  return hooks;
}

zorb_api::Response reply(const std::string& id = "r1") {
  zorb_api::Response r;
  r.set_response_id(id);
  r.set_message("hello");
  return r;
}

TEST(ResponseConversionTest, StateAndGeneratedImagesFollowPartialAndModeration) {
  RecordingContext ctx;
  // An error alone decides moderation here, while the partial flag chooses between the two
  // unfinished states: cancelled for a partial reply, failed for a complete one. Without an error
  // the reply is finished.
  static const struct {
    bool partial;
    std::optional<const char*> error;
    models::Message::State::Case state;
    bool moderated;
  } cases[] = {
      {true, "content-moderated", models::Message::State::Case::cancelled, true},
      {false, "content-moderated", models::Message::State::Case::failed, true},
      {false, std::nullopt, models::Message::State::Case::finished, false},
  };
  for (const auto& c : cases) {
    auto r = reply();
    r.set_partial(c.partial);
    if (c.error) r.set_error(*c.error);
    r.add_generated_image_urls("https://img/1");
    // An entry without a usable URL is not skipped: both entries become images, with different
    // ids.
    r.add_generated_image_urls("");
    auto m = messageFromResponse(r, true, ctx, {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->state.which(), c.state);
    ASSERT_EQ(m->generatedImages.size(), 2u);
    EXPECT_NE(m->generatedImages[0].id, m->generatedImages[1].id);
    if (c.moderated) {
      // Moderating the whole reply withholds even a good URL, leaving the field unset.
      EXPECT_FALSE(m->generatedImages[0].url);
      EXPECT_TRUE(m->generatedImages[0].moderated && m->generatedImages[1].moderated);
    } else {
      EXPECT_EQ(m->generatedImages[0].url, "https://img/1");
      EXPECT_FALSE(m->generatedImages[0].moderated);
      // In a reply that is otherwise fine, the image with the empty URL is marked as moderated on
      // its own, and its neighbour is unaffected.
      EXPECT_EQ(m->generatedImages[1].url, "");
      EXPECT_TRUE(m->generatedImages[1].moderated);
    }
  }
}

TEST(ResponseConversionTest, CardsFollowTheGatesAndKeepTheMostAdvancedImagePerId) {
  auto r = reply();
  // Two cards share the id 7 at progress 0.4 and 0.9, so at most one of them may come out.
  for (const char* c : {"weather:a:-", "image_generation_card:7:0.4", "image_generation_card:7:0.9", "places:d:-"}) {
    r.add_card_attachments_json(c);
  }
  auto types = [](const std::vector<models::ZorbCard>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards) out.push_back(c.variant);
    return out;
  };
  RecordingContext ctx;
  EXPECT_TRUE(cardsOfResponse(r, ctx, hooksWithCards()).empty());  // cards gate off

  ctx.gates["ios_cards_enabled"] = true;
  // The general gate lets the weather card through, but places and generated images also need the
  // inline gate.
  EXPECT_EQ(types(cardsOfResponse(r, ctx, hooksWithCards())), std::vector<std::string>{"weather#-"});

  ctx.gates["ios_show_inline_cards"] = true;
  // The image card comes last although it stood before the places card in the reply: the others
  // keep their order and the surviving image, the one at 0.9, follows them.
  EXPECT_EQ(types(cardsOfResponse(r, ctx, hooksWithCards())),
            (std::vector<std::string>{"weather#-", "places#-", "image_generation_card#0.9"}));

  // Index 2 is the card that was at 0.9. Without a progress it ranks below the remaining 0.4,
  // which therefore wins, although it is the earlier of the two.
  r.set_card_attachments_json(2, "image_generation_card:7:-");
  r.add_card_attachments_json("broken");
  // The undecodable card costs a log line and nothing else; the cards around it are still
  // returned.
  EXPECT_EQ(types(cardsOfResponse(r, ctx, hooksWithCards())),
            (std::vector<std::string>{"weather#-", "places#-", "image_generation_card#0.4"}));
  EXPECT_TRUE(ctx.hasLine("Could not create card in history: "));

  zorb_api::Response images = reply();
  images.add_card_attachments_json("images_card:i:-");
  // The general gate stays on from above. With the inline gate off again, the images card is seen
  // to depend on a gate of its own.
  ctx.gates["ios_show_inline_cards"] = false;
  EXPECT_TRUE(cardsOfResponse(images, ctx, hooksWithCards()).empty());
  ctx.gates["ios_enable_image_cards"] = true;
  EXPECT_EQ(cardsOfResponse(images, ctx, hooksWithCards()).size(), 1u);
}

TEST(ResponseConversionTest, ResultsPostsRatioSenderAndMetadata) {
  RecordingContext ctx;
  auto r = reply();
  r.add_web_search_results()->set_url("a");
  r.add_web_search_results()->set_url("b");
  r.add_cited_web_search_results()->set_url("c");
  // The step's results compete with the reply's own: two plain and one cited make three, and the
  // step must bring more than that to replace them.
  auto* step = r.add_steps();
  for (const char* u : {"s1", "s2", "s3"}) step->add_web_search_results()->set_url(u);
  r.set_generated_image_width(1024);
  r.set_generated_image_height(768);
  r.set_sender("bot");
  (*r.mutable_metadata()->mutable_fields())["plumbexPreset"].set_number_value(3);
  // Four entries go in: a struct with a text id, one with a different key, a bare string, and a
  // struct whose id is a number. Two references come out, the second with an empty id, so lacking
  // a text id does not by itself drop an entry.
  auto* refs = (*r.mutable_metadata()->mutable_fields())["memoryReferences"].mutable_list_value();
  (*refs->add_values()->mutable_struct_value()->mutable_fields())["conversationId"].set_string_value("A");
  (*refs->add_values()->mutable_struct_value()->mutable_fields())["other"].set_string_value("x");
  refs->add_values()->set_string_value("plain");
  (*refs->add_values()->mutable_struct_value()->mutable_fields())["conversationId"].set_number_value(5);

  auto m = messageFromResponse(r, true, ctx, {});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->webResults.size(), 3u);
  EXPECT_EQ(m->webResults[0].url, "a");  // 3 step results are not more than 3
  EXPECT_NEAR(*m->imageGenerationTargetAspectRatio, 1024.0 / 768.0, 1e-12);
  EXPECT_EQ(m->sender, models::Sender::zorb);
  // The preset was stored as a number, not as text. The key's presence still shows as an empty
  // value, unlike the unset value checked below once the key is erased.
  EXPECT_EQ(m->plumbexPreset, "");
  ASSERT_EQ(m->memoryReferences.size(), 2u);
  EXPECT_EQ(m->memoryReferences[0].conversationID, "A");
  EXPECT_EQ(m->memoryReferences[1].conversationID, "");
  EXPECT_EQ(m->parentResponseID, "");
  EXPECT_TRUE(m->isHydrated);

  // The fourth step result tips the comparison, 4 against 3, so the step's list is now used in
  // place of the reply's own.
  step->add_web_search_results()->set_url("s4");
  // A height of zero must give no ratio at all, not a division by zero.
  r.set_generated_image_height(0);
  r.set_sender("human");
  r.mutable_metadata()->mutable_fields()->erase("plumbexPreset");
  m = messageFromResponse(r, true, ctx, {});
  EXPECT_EQ(m->webResults.size(), 4u);
  EXPECT_FALSE(m->imageGenerationTargetAspectRatio);
  EXPECT_EQ(m->sender, models::Sender::user);
  EXPECT_FALSE(m->plumbexPreset);
}

TEST(ResponseConversionTest, AReplyWithoutIdYieldsNothingButItsImagesAreRegistered) {
  RecordingContext ctx;
  std::vector<std::string> registered;
  auto r = reply("");
  r.add_image_attachments("aGVsbG8=");
  r.add_image_attachments("***not base64***");
  // The conversion yields no message, yet the attachment that decodes has been registered.
  // Registration therefore must not depend on the id being valid.
  EXPECT_FALSE(messageFromResponse(r, false, ctx, hooksWithCards(&registered)));
  // The attachment that is not base64 is logged and passed over, and the hook never sees it.
  EXPECT_EQ(registered.size(), 1u);
  EXPECT_TRUE(ctx.hasLine("Invalid message: "));
  EXPECT_TRUE(ctx.hasLine("No image data"));
}

TEST(ResponseConversionTest, LiveThinkingWithoutCreateTimeStartsAtTheEpoch) {
  RecordingContext ctx;
  auto r = reply();
  r.set_thinking_trace("hmm");
  auto live = messageFromResponse(r, false, ctx, {});
  ASSERT_TRUE(live && live->thinkingFirstTokenAppearDate);
  // A live reply with a thinking trace needs some start date, and with no create time the epoch
  // stands in for it. The create time itself stays unset, so the substitute does not leak into it.
  EXPECT_EQ(*live->thinkingFirstTokenAppearDate, models::Date::fromUnixSeconds(0));
  EXPECT_FALSE(live->createTime);
  // The same reply read from history gets no first-token date, since that belongs to live replies.
  EXPECT_FALSE(messageFromResponse(r, true, ctx, {})->thinkingFirstTokenAppearDate);
}

TEST(ResponseConversionTest, AStoredReplyWithStepsCarriesItsResearchTrace) {
  RecordingContext ctx;
  auto r = reply();
  auto* step = r.add_steps();
  for (auto [tag, text] : {std::pair{"header", "Looking it up"}, std::pair{"summary", "- found it"},
                           std::pair{"assistant", "Here"}}) {
    // Tags and texts are parallel lists matched by index, so they have to be added in pairs: the
    // first tag describes the first text, and so on.
    step->add_tags(tag);
    step->add_text(text);
  }
  for (bool history : {true, false}) {
    SCOPED_TRACE(history ? "from history" : "live");
    auto m = messageFromResponse(r, history, ctx, {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->plumbexAssistantString, "Here");
    ASSERT_EQ(m->plumbexItems.size(), 1u);
    EXPECT_EQ(m->plumbexItems[0].header, "Looking it up");
    ASSERT_EQ(m->plumbexItems[0].steps.size(), 1u);
    // The summary's list dash is stripped, turning "- found it" into "found it".
    EXPECT_EQ(m->plumbexItems[0].steps[0].sections[0].summaryLines, std::vector<std::string>{"found it"});
    // The trace is the same in both rounds, and only the live one records when its first item
    // appeared.
    EXPECT_EQ(m->plumbexItemsFirstTokenAppearDate.has_value(), !history);
  }
  auto plain = messageFromResponse(reply(), true, ctx, {});
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->plumbexItems.empty());
  EXPECT_EQ(plain->plumbexAssistantString, "");
}

// ---- Streamed chunks ----

TEST(ChunkConversionTest, FlagsAndRoutingCarryOverAndOnlyTheChunksPayloadIsSet) {
  RecordingContext ctx;
  zorb_api::AddResponseResponse wire;
  wire.set_token("- step");
  wire.set_is_thinking(true);
  wire.set_message_tag("summary");
  wire.set_message_step_id(0);
  wire.set_tool_usage_card_id("card-1");
  wire.set_response_id("r1");
  models::ResponseChunk chunk = chunkFromWire(wire, ctx, {});
  EXPECT_EQ(chunk.token, "- step");
  EXPECT_TRUE(chunk.isThinking);
  EXPECT_FALSE(chunk.isSoftStop);
  EXPECT_EQ(chunk.messageTag, "summary");
  EXPECT_EQ(chunk.messageStepID, 0);  // set to zero is not unset
  EXPECT_EQ(chunk.toolUsageCardID, "card-1");
  EXPECT_EQ(chunk.responseID, "r1");
  // Each of these is an optional payload. A token chunk must leave them unset, or a reader testing
  // for presence would take it for another kind of chunk.
  EXPECT_FALSE(chunk.modelResponse || chunk.streamedImage || chunk.layout || chunk.survey || chunk.cardJSON);

  // Unset routing stays unset, and an empty token is still a token payload.
  zorb_api::AddResponseResponse bare;
  bare.set_token("");
  chunk = chunkFromWire(bare, ctx, {});
  EXPECT_EQ(chunk.token, "");
  EXPECT_FALSE(chunk.messageTag || chunk.messageStepID || chunk.toolUsageCardID);
}

TEST(ChunkConversionTest, PayloadFieldsKeepTheirPresence) {
  RecordingContext ctx;
  zorb_api::AddResponseResponse image;
  image.mutable_streaming_image_generation_response()->set_image_id("i1");
  image.mutable_streaming_image_generation_response()->set_progress(0);
  image.mutable_streaming_image_generation_response()->set_moderated(false);
  auto streamed = chunkFromWire(image, ctx, {}).streamedImage;
  ASSERT_TRUE(streamed);
  EXPECT_EQ(streamed->imageID, "i1");
  // Comparing an optional with a value is false when the optional is empty, so this line and the
  // next check presence as well as the zero and the false.
  EXPECT_EQ(streamed->progress, 0);
  EXPECT_EQ(streamed->moderated, false);
  EXPECT_FALSE(streamed->imageIndex);

  zorb_api::AddResponseResponse video;
  video.mutable_streaming_video_generation_response()->set_image_reference("https://img");
  video.mutable_streaming_video_generation_response()->add_audio_urls("https://a/1.mp3");
  auto v = chunkFromWire(video, ctx, {}).video;
  ASSERT_TRUE(v);
  // The fields the server left out stay unset, while the audio URLs, being a list, come across
  // with their single entry.
  EXPECT_FALSE(v->videoURL || v->progress || v->moderated);
  EXPECT_EQ(v->audioURLs, std::vector<std::string>{"https://a/1.mp3"});

  zorb_api::AddResponseResponse layout;
  layout.mutable_ui_layout()->set_reasoning_ui_layout(static_cast<zorb_api::ReasoningUiLayout>(3));
  layout.mutable_ui_layout()->set_steer_model_id("steer");
  auto l = chunkFromWire(layout, ctx, {}).layout;
  ASSERT_TRUE(l);
  // The layout crosses over as a plain number, so 3 arrives as 3.
  EXPECT_EQ(l->reasoningLayout, 3);
  EXPECT_FALSE(l->effort);
  EXPECT_EQ(l->steeringModelID, "steer");

  zorb_api::AddResponseResponse report;
  report.mutable_progress_report()->set_message("2");
  // 0.5 is exact both as a float and as a double, which allows the plain equality below. A value
  // such as 0.1f would differ after widening.
  report.mutable_progress_report()->set_percentage(0.5f);
  auto p = chunkFromWire(report, ctx, {}).progressReport;
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "2");
  EXPECT_EQ(p->percentage, 0.5);

  zorb_api::AddResponseResponse results;
  results.mutable_cited_web_search_results()->add_results()->set_url("https://w");
  auto converted = chunkFromWire(results, ctx, {});
  ASSERT_TRUE(converted.citedWebResults);
  // Cited and plain results have separate fields, and filling one must not fill the other.
  EXPECT_FALSE(converted.webResults);
  EXPECT_EQ(converted.citedWebResults->at(0).url, "https://w");
}

TEST(ChunkConversionTest, AModelAnswerComesAsAMessageOnlyWithAResponseId) {
  RecordingContext ctx;
  zorb_api::AddResponseResponse answer;
  *answer.mutable_model_response() = reply("r9");
  answer.mutable_model_response()->set_query_type("skerrin");
  auto chunk = chunkFromWire(answer, ctx, {});
  ASSERT_TRUE(chunk.modelResponse);
  EXPECT_EQ(chunk.modelResponse->queryType, "skerrin");
  ASSERT_TRUE(chunk.modelResponse->asMessage);
  EXPECT_EQ(chunk.modelResponse->asMessage->responseID, "r9");
  EXPECT_EQ(chunk.modelResponse->asMessage->message, "hello");

  // Without the id the answer's text still comes through, but no message is built from it.
  answer.mutable_model_response()->clear_response_id();
  chunk = chunkFromWire(answer, ctx, {});
  ASSERT_TRUE(chunk.modelResponse);
  EXPECT_EQ(chunk.modelResponse->message, "hello");
  EXPECT_FALSE(chunk.modelResponse->asMessage);
  // The missing id is an ordinary case for a chunk, so it must not log the complaint that
  // messageFromResponse makes about a reply without one.
  EXPECT_FALSE(ctx.hasLine("Invalid message: "));  // not a reply the stream rebuilds
}

TEST(ChunkConversionTest, SuggestionsAndSurveysComeAsTheAppsRecords) {
  RecordingContext ctx;
  zorb_api::AddResponseResponse suggestions;
  auto* more = suggestions.mutable_follow_up_suggestions()->add_suggestions();
  more->set_label("Think harder");
  more->mutable_properties()->set_follow_up_type("THINK_HARDER");
  suggestions.mutable_follow_up_suggestions()->add_suggestions()->set_label("Why?");
  auto converted = chunkFromWire(suggestions, ctx, {}).followUpSuggestions;
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->size(), 2u);
  EXPECT_EQ(models::followUpType((*converted)[0]), "THINK_HARDER");
  // Comparing the whole record also proves that a suggestion sent without properties is given
  // none.
  EXPECT_EQ((*converted)[1], (models::FollowUpSuggestion{.label = "Why?"}));

  zorb_api::AddResponseResponse survey;
  survey.mutable_survey()->set_survey_title("Rate us");
  survey.mutable_survey()->add_elements()->mutable_text_box()->set_id("why");
  auto payload = chunkFromWire(survey, ctx, {}).survey;
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->title, "Rate us");
  // The expected survey is built with the app's own constructor, so the comparison covers the
  // title, the question's kind and its id together.
  EXPECT_EQ(payload->survey,
            models::makeSurvey("Rate us", "", {{.kind = models::SurveyQuestionKind::textBox, .id = "why"}}));
}

}  // namespace
}  // namespace zorb::backend
