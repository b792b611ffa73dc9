/*
 * Turns protobuf replies into the app's models, both single streamed chunks and whole responses.
 * For a chunk, `chunkFromWire` lets `fillPayload` copy the one-of payload and then adds the fields
 * that stand beside it. A model response that has an id is also built into a full message by
 * `messageFromResponse`, which gathers attachments, cards, search results and posts from the same
 * wire object. No state is kept between calls: gates and log lines go through the context, image
 * registration and card parsing through the hooks. Converting one response twice therefore
 * registers its images twice, under new ids.
 */
#include "api/backend/streams/response_conversion.h"

#include <map>

#include "api/backend/conversions/reply_extras_conversion.h"
#include "api/backend/conversions/research_trace_conversion.h"
#include "api/schema/message_coding.h"
#include "app/models/file_mime_type.h"
#include "app/models/message_attachment.h"
#include "platform/foundation/uuid.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_turns.pb.h"

namespace zorb::backend {
namespace {

// Joins both parts into fractional seconds: 10 seconds and 250000000 nanos give 10.25. An unset
// timestamp reads as zeros and gives the epoch, so callers that care must test for presence first.
models::Date dateOf(const google::protobuf::Timestamp& t) {
  return models::Date::fromUnixSeconds(static_cast<double>(t.seconds()) + t.nanos() / 1e9);
}

std::string newId() { return foundation::Uuid::random().uuidString(); }

std::vector<models::MessageAttachment> attachments(const zorb_api::Response& r, BackendContext& context,
                                                   const ConversionHooks& hooks) {
  std::vector<models::MessageAttachment> out;
  // Images sent inline as base64 text come first in the result, stored files after them. Text that
  // does not decode is logged and dropped without affecting the others.
  for (const std::string& text : r.image_attachments()) {
    auto bytes = foundation::base64Decode(text);
    if (!bytes) {
      context.logLine("No image data", foundation::LogLevel::error);
      continue;
    }
    models::MessageAttachment a;
    a.localID = newId();
    // The attachment built here is given only an id. The bytes go to the hook under that same id,
    // which is the link between the two. Without a hook the attachment is still listed.
    if (hooks.registerImage) hooks.registerImage(a.localID, *bytes);
    a.mimeType = models::FileMimeType(models::FileMimeType::Kind::image_png);
    out.push_back(std::move(a));
  }
  for (const auto& f : r.file_attachments_metadata()) {
    // `storedFile` may give nothing for an entry, which is then left out without a log line.
    if (auto a = models::MessageAttachment::storedFile(f.file_metadata_id(), f.file_mime_type(), f.file_uri(),
                                                       f.file_name())) {
      out.push_back(std::move(*a));
    }
  }
  return out;
}

}  // namespace

// The values are matched to the model's fields by position. Reordering the fields there would
// still compile wherever the types agree, and would silently put values in the wrong place.
models::WebSearchResult webSearchResultFromWire(const zorb_api::WebSearchResult& w) {
  return {w.url(),       w.title(),          w.preview(), w.search_engine_text(), w.description(),
          w.site_name(), w.metadata_title(), w.creator(), w.image(),              w.citation_id()};
}

models::Post postFromWire(const zorb_api::VanePost& p) {
  models::Post out;
  out.username = p.username();
  out.name = p.name();
  out.text = p.text();
  out.createTime = dateOf(p.create_time());  // epoch when unset
  out.profileImageUrl = p.profile_image_url();
  out.postId = p.post_id();
  return out;
}

std::vector<models::ZorbCard> cardsOfResponse(const zorb_api::Response& r, BackendContext& context,
                                              const ConversionHooks& hooks) {
  // With this gate off the parser is not even called, so malformed cards leave no log lines.
  if (!context.checkGate("ios_cards_enabled")) return {};
  const bool inlineCards = context.checkGate("ios_show_inline_cards");
  std::vector<std::string> candidates;
  if (inlineCards) {
    candidates.assign(r.card_attachments_json().begin(), r.card_attachments_json().end());
  } else if (!r.card_attachments_json().empty()) {
    // Outside inline mode only the first attachment is a candidate, and it is picked before
    // parsing. Of three attachments, the second and third are not looked at even if the first is
    // rejected.
    candidates.push_back(r.card_attachments_json(0));
  }
  std::vector<ParsedCard> kept;
  for (const std::string& json : candidates) {
    if (!hooks.parseCard) continue;
    // A card that fails to parse is logged and skipped, and the remaining candidates are still
    // tried.
    Result<ParsedCard> parsed = hooks.parseCard(json);
    if (!parsed.ok()) {
      context.logLine("Could not create card in history: " + parsed.error().describe(), foundation::LogLevel::error);
      continue;
    }
    // Image cards are dropped only when both gates are off; either one is enough to let them
    // through.
    if (parsed->card.cardType == "images_card" && !context.checkGate("ios_enable_image_cards") &&
        !context.checkGate("ios_show_inline_cards")) {
      continue;
    }
    kept.push_back(std::move(*parsed));
  }
  std::vector<models::ZorbCard> out;
  if (!context.checkGate("ios_show_inline_cards")) {
    for (auto& c : kept) out.push_back(std::move(c.card));
    return out;
  }
  // Remembers image cards by first appearance, because the map iterates in key order and would
  // otherwise sort them by id.
  std::vector<std::string> order;
  std::map<std::string, ParsedCard> chosen;
  // Repeated image-generation cards with one id are merged, while other cards go straight out and
  // so precede all image cards. For A, image X at 30, B, image X at 80, the result is A, B, X at
  // 80.
  for (auto& c : kept) {
    if (!c.isImageGeneration) {
      out.push_back(c.card);
      continue;
    }
    auto it = chosen.find(c.card.id);
    if (it == chosen.end()) {
      order.push_back(c.card.id);
      chosen.emplace(c.card.id, c);
    } else if (it->second.imageProgress && c.imageProgress && *it->second.imageProgress < *c.imageProgress) {
      // A later card replaces the earlier one only if both report progress and the later is
      // strictly higher. On a tie, or when either has no progress, the first is kept.
      it->second = c;
    }
  }
  // Each id in `order` was added together with its entry in `chosen`, so `at` does not throw.
  for (const auto& id : order) out.push_back(chosen.at(id).card);
  return out;
}

// `isFromHistory` affects only the two first-token dates, which are set for live messages. The
// result is empty when the response has no id.
std::optional<models::Message> messageFromResponse(const zorb_api::Response& r, bool isFromHistory,
                                                   BackendContext& context, const ConversionHooks& hooks) {
  models::Message m;
  // Steps 1 to 6 run before the id check, as their side effects must.
  m.messageAttachments = attachments(r, context, hooks);
  m.zorbCards = cardsOfResponse(r, context, hooks);

  std::vector<models::WebSearchResult> responseResults, stepResults;
  for (const auto& w : r.web_search_results()) responseResults.push_back(webSearchResultFromWire(w));
  for (const auto& w : r.cited_web_search_results()) responseResults.push_back(webSearchResultFromWire(w));
  std::vector<models::Post> responsePosts, stepPosts;
  for (const auto& p : r.vaneposts()) responsePosts.push_back(postFromWire(p));
  // Results can sit on the response or on its steps. The two sets are collected apart so that one
  // can be chosen over the other below.
  for (const auto& step : r.steps()) {
    for (const auto& w : step.web_search_results()) stepResults.push_back(webSearchResultFromWire(w));
    for (const auto& p : step.vaneposts()) stepPosts.push_back(postFromWire(p));
  }
  // The larger set is taken whole and the two are not merged, which avoids listing shared results
  // twice. Four from steps beat three from the response; at three each the response's own are
  // used. Posts follow the same rule.
  m.webResults = stepResults.size() > responseResults.size() ? stepResults : responseResults;
  m.vanePosts = stepPosts.size() > responsePosts.size() ? stepPosts : responsePosts;

  // Both sizes must be present and non-zero, which rules out a division by zero. The casts matter
  // too: 1024 by 768 gives about 1.33, where integer division would give 1.
  if (r.has_generated_image_width() && r.generated_image_width() != 0 && r.has_generated_image_height() &&
      r.generated_image_height() != 0) {
    m.imageGenerationTargetAspectRatio =
        static_cast<double>(r.generated_image_width()) / static_cast<double>(r.generated_image_height());
  }
  ResearchTrace trace = researchTraceFromWire(r.steps(), context);
  m.plumbexAssistantString = std::move(trace.assistant);
  m.plumbexItems = std::move(trace.items);

  // The response id becomes both the local and the response id of the message below, so without
  // one there is no message to identify.
  if (r.response_id().empty()) {
    context.logLine("Invalid message: " + api::debugDescription(r), foundation::LogLevel::error);
    return std::nullopt;
  }

  const bool moderated = r.has_error() && r.error().find("content-moderated") != std::string::npos;
  // An unset layout reads as 0, which matches none of the tests below. As each test compares this
  // one number with a different value, at most one of the three layout flags is set.
  const int layout = r.has_ui_layout() ? static_cast<int>(r.ui_layout().reasoning_ui_layout()) : 0;
  const models::Date created = dateOf(r.create_time());  // epoch when unset

  // A response without a parent gives an empty string, which is used for both parent ids.
  m.parentLocalID = r.has_parent_response_id() ? r.parent_response_id() : std::string();
  m.localID = r.response_id();
  m.parentResponseID = m.parentLocalID;
  m.responseID = r.response_id();
  m.isReasoningUnified = layout == 1;
  m.isBrontal = layout == 3;
  m.isFunctionCallModel = context.checkGate("ios_function_call_display_thinking_inline") && layout == 4;
  if (r.has_thinking_start_time()) m.thinkingStartTime = dateOf(r.thinking_start_time());
  if (r.has_thinking_end_time()) m.thinkingEndTime = dateOf(r.thinking_end_time());
  if (r.has_thinking_trace() && !r.thinking_trace().empty()) m.thinkingMessage = r.thinking_trace();
  // For a live message the creation time stands in for the moment thinking first appeared. This
  // has to follow the line that sets `thinkingMessage`, since it tests the result.
  if (!isFromHistory && m.thinkingMessage) m.thinkingFirstTokenAppearDate = created;
  m.message = r.message();
  if (!isFromHistory && !m.plumbexItems.empty()) m.plumbexItemsFirstTokenAppearDate = created;
  m.sender = models::senderFromResponse(r.sender());
  // `created` falls back to the epoch, so it is copied only when the server sent a time. Otherwise
  // a message without one would look as if it dated from 1970.
  if (r.has_create_time()) m.createTime = created;
  if (!r.query_type().empty()) m.queryType = r.query_type();

  for (const std::string& url : r.generated_image_urls()) {
    models::GeneratedImage image;
    // The id is new on each conversion, so it cannot be used to match images between two
    // conversions of the same response.
    image.id = newId();
    // A moderation error applies to every image of the response. The entries are kept without
    // their addresses, so the number of images still matches what was generated.
    if (moderated) {
      image.moderated = true;
    } else {
      image.url = url;
      // Without a moderation error, an empty address alone also marks the image as moderated.
      image.moderated = url.empty();
    }
    m.generatedImages.push_back(std::move(image));
  }

  // Partial is tested before the error, so a response with both ends up cancelled, not failed.
  if (r.partial()) {
    m.state = models::Message::State::cancelled();
  } else if (r.has_error()) {
    m.state = models::Message::State::failed(Error("backend", r.error()));
  } else {
    m.state = models::Message::State::finished();
  }

  const auto& fields = r.metadata().fields();
  // A preset that is present but not a string gives an empty string, while an absent key leaves
  // the field untouched.
  if (auto it = fields.find("plumbexPreset"); it != fields.end()) {
    m.plumbexPreset = it->second.has_string_value() ? it->second.string_value() : std::string();
  }
  if (auto it = fields.find("memoryReferences"); it != fields.end() && it->second.has_list_value()) {
    for (const auto& v : it->second.list_value().values()) {
      // Entries that are not objects, are empty or lack a conversationId are skipped one by one.
      // An entry whose conversationId is not a string still counts and gets an empty id.
      if (!v.has_struct_value() || v.struct_value().fields().empty()) continue;
      auto ref = v.struct_value().fields().find("conversationId");
      if (ref == v.struct_value().fields().end()) continue;
      m.memoryReferences.push_back(
          {ref->second.has_string_value() ? ref->second.string_value() : std::string(), std::string()});
    }
  }

  m.isPartial = r.partial();
  m.isHydrated = true;
  m.mediaTypes.assign(r.media_types().begin(), r.media_types().end());
  m.isSkerrin = r.query_type() == "skerrin";
  m.model = r.model();
  return m;
}

namespace {

// Copies just the light fields of a response. The full message is a separate, costlier conversion
// that is done only for model responses.
models::ResponseChunk::Reply replyOf(const zorb_api::Response& r) {
  models::ResponseChunk::Reply reply;
  reply.responseID = r.response_id();
  reply.mediaTypes.assign(r.media_types().begin(), r.media_types().end());
  reply.model = r.model();
  reply.queryType = r.query_type();
  reply.message = r.message();
  return reply;
}

std::vector<models::WebSearchResult> webResultsOf(const zorb_api::WebSearchResults& results) {
  std::vector<models::WebSearchResult> out;
  out.reserve(static_cast<std::size_t>(results.results_size()));
  for (const auto& w : results.results()) out.push_back(webSearchResultFromWire(w));
  return out;
}

// The payload of the chunk's one-of, where the app reads it.
void fillPayload(const zorb_api::AddResponseResponse& c, models::ResponseChunk& out, BackendContext& context,
                 const ConversionHooks& hooks) {
  using Chunk = zorb_api::AddResponseResponse;
  // A one-of holds at most one payload, so one call fills at most one of the payload fields of
  // `out` and leaves the others at their defaults.
  switch (c.response_case()) {
    case Chunk::kToken:
      out.token = c.token();
      break;
    case Chunk::kUserResponse:
      out.userResponse = replyOf(c.user_response());
      break;
    case Chunk::kModelResponse:
      out.modelResponse = replyOf(c.model_response());
      // Without this test an empty id would still give no message, but only after
      // `messageFromResponse` had registered images, parsed cards and logged an error.
      if (!c.model_response().response_id().empty()) {
        out.modelResponse->asMessage = messageFromResponse(c.model_response(), /*isFromHistory=*/false, context, hooks);
      }
      break;
    case Chunk::kQueryAction:
      out.queryActionType = c.query_action().type();
      break;
    case Chunk::kVaneSearchResults: {
      std::vector<models::Post> posts;
      for (const auto& p : c.vane_search_results().results()) posts.push_back(postFromWire(p));
      out.posts = std::move(posts);
      break;
    }
    case Chunk::kWebSearchResults:
      out.webResults = webResultsOf(c.web_search_results());
      break;
    case Chunk::kCitedWebSearchResults:
      out.citedWebResults = webResultsOf(c.cited_web_search_results());
      break;
    case Chunk::kFollowUpSuggestions: {
      std::vector<models::FollowUpSuggestion> suggestions;
      for (const auto& s : c.follow_up_suggestions().suggestions()) suggestions.push_back(followUpSuggestionFromWire(s));
      out.followUpSuggestions = std::move(suggestions);
      break;
    }
    case Chunk::kStreamingImageGenerationResponse: {
      const auto& i = c.streaming_image_generation_response();
      models::ResponseChunk::StreamedImage image;
      image.imageID = i.image_id();
      image.imageURL = i.image_url();
      // The presence tests keep an unset value apart from a zero that was sent: a progress of 0 is
      // copied, a missing one leaves the field at its default.
      if (i.has_progress()) image.progress = i.progress();
      if (i.has_moderated()) image.moderated = i.moderated();
      if (i.has_image_index()) image.imageIndex = i.image_index();
      out.streamedImage = std::move(image);
      break;
    }
    case Chunk::kCardAttachment:
      // The card is passed on as raw JSON, without the gates and parsing that `cardsOfResponse`
      // applies to the cards of a whole response.
      out.cardJSON = c.card_attachment().json_data();
      break;
    case Chunk::kImageAttachmentInfo:
      out.imageAttachmentCount = c.image_attachment_info().image_attachment_count();
      break;
    case Chunk::kProgressReport: {
      const auto& p = c.progress_report();
      models::ResponseChunk::ProgressReport report;
      // Enum values cross over as plain integers, so a value that is new on the server passes
      // through unchanged.
      report.category = static_cast<int>(p.category());
      report.state = static_cast<int>(p.state());
      report.message = p.message();
      if (p.has_percentage()) report.percentage = static_cast<double>(p.percentage());
      out.progressReport = std::move(report);
      break;
    }
    case Chunk::kMemoryReferences: {
      std::vector<models::MemoryReferenceRaw> references;
      for (const auto& r : c.memory_references().references()) references.push_back({r.conversation_id(), r.summary()});
      out.memoryReferences = std::move(references);
      break;
    }
    case Chunk::kImageDimensions:
      out.imageDimensions = models::ResponseChunk::ImageDimensions{c.image_dimensions().width(),
                                                                   c.image_dimensions().height()};
      break;
    case Chunk::kUiLayout: {
      const auto& l = c.ui_layout();
      models::ResponseChunk::Layout layout;
      layout.reasoningLayout = static_cast<int>(l.reasoning_ui_layout());
      if (l.has_effort()) layout.effort = static_cast<std::int64_t>(l.effort());
      if (l.has_steer_model_id()) layout.steeringModelID = l.steer_model_id();
      out.layout = std::move(layout);
      break;
    }
    case Chunk::kStreamingVideoGenerationResponse: {
      const auto& v = c.streaming_video_generation_response();
      models::ResponseChunk::StreamedVideo video;
      if (v.has_progress()) video.progress = v.progress();
      if (v.has_video_url()) video.videoURL = v.video_url();
      video.audioURLs.assign(v.audio_urls().begin(), v.audio_urls().end());
      if (v.has_moderated()) video.moderated = v.moderated();
      video.imageReference = v.image_reference();
      video.mode = v.mode();
      video.modelName = v.model_name();
      out.video = std::move(video);
      break;
    }
    case Chunk::kStreamingAudioGenerationResponse: {
      const auto& a = c.streaming_audio_generation_response();
      out.audio = models::ResponseChunk::StreamedAudio{a.video_id(), {a.audio_urls().begin(), a.audio_urls().end()}};
      break;
    }
    case Chunk::kSurvey:
      out.survey = models::ResponseChunk::SurveyPayload{surveyFromWire(c.survey()), c.survey().survey_title()};
      break;
    // An unset or unlisted payload is not an error. The chunk is still returned with its flags and
    // response id, which `chunkFromWire` fills in regardless.
    default:
      break;
  }
}

}  // namespace

models::ResponseChunk chunkFromWire(const zorb_api::AddResponseResponse& c, BackendContext& context,
                                    const ConversionHooks& hooks) {
  models::ResponseChunk out;
  fillPayload(c, out, context, hooks);
  out.isThinking = c.is_thinking();
  out.isSoftStop = c.is_soft_stop();
  // These three are copied only when sent, so a reader can tell an absent tag or id from one that
  // was given. The flags and the response id are copied as they are, with false or an empty string
  // when unset.
  if (c.has_message_tag()) out.messageTag = c.message_tag();
  if (c.has_message_step_id()) out.messageStepID = c.message_step_id();
  if (c.has_tool_usage_card_id()) out.toolUsageCardID = c.tool_usage_card_id();
  out.responseID = c.response_id();
  return out;
}

}  // namespace zorb::backend
