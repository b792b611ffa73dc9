/*
 * Parses a frame, refuses it if an index or the blob is out of bounds, then passes the chunk to
 * the builder for its kind along with a request id settled once for the whole chunk. A json chunk
 * may yield several events, in the order its checks run; the other kinds yield at most one. The
 * bounds are checked before base64 decoding, so an oversized blob costs no decoded copy. A builder
 * leaves out an event when a member it needs is absent.
 */
#include "app/imagegen/engine/lumora_chunk_mapper.h"

#include <optional>

#include "platform/foundation/base64.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

namespace {

using telemetry::LogLevel;
using Event = LumoraOutputEvent;

// A missing blob and text that is not valid base64 both give nullopt, so callers have a single
// failure to test.
std::optional<std::string> decodeBlob(const std::optional<std::string>& blob) {
  if (!blob) return std::nullopt;
  auto bytes = foundation::base64Decode(*blob);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// An absent value passes, since each builder decides for itself which members it needs. Both ends
// are included: 0 and 1000000 pass, -1 and 1000001 do not.
bool inFeedRange(const std::optional<std::int64_t>& value) {
  return !value || (*value >= 0 && *value <= LumoraChunkMapper::kMaxFeedIndex);
}

// Why a decoded chunk is refused, if it is.
std::optional<std::string> refusal(const LumoraChunk& chunk) {
  if (!inFeedRange(chunk.sectionId)) return "section_id out of range";
  if (!inFeedRange(chunk.order)) return "order out of range";
  if (!inFeedRange(chunk.gridIndex)) return "grid_index out of range";
  // Counts base64 characters, four for each three bytes: the limit of 67108864 characters stands
  // for 50331648 bytes.
  if (chunk.blob && chunk.blob->size() > LumoraChunkMapper::kMaxBlobLength) return "blob too long";
  return std::nullopt;
}

}  // namespace

std::string LumoraChunkMapper::describe(const LumoraChunk& chunk) {
  std::string text(chunkTypeName(chunk.type));
  auto add = [&](std::string_view key, const std::string& value) {
    text += ' ';
    text += key;
    text += '=';
    text += value;
  };
  if (chunk.inputType) add("input_type", *chunk.inputType);
  if (chunk.currentStatus) add("current_status", *chunk.currentStatus);
  if (chunk.percentageComplete) add("percentage_complete", std::to_string(*chunk.percentageComplete));
  if (chunk.jobId) add("job_id", *chunk.jobId);
  if (chunk.requestId) add("request_id", *chunk.requestId);
  if (chunk.sectionId) add("section_id", std::to_string(*chunk.sectionId));
  if (chunk.order) add("order", std::to_string(*chunk.order));
  if (chunk.gridIndex) add("grid_index", std::to_string(*chunk.gridIndex));
  if (chunk.moderated) add("moderated", *chunk.moderated ? "true" : "false");
  if (chunk.errorCode) add("err_code", *chunk.errorCode);
  if (chunk.blob) add("blob_length", std::to_string(chunk.blob->size()));
  if (chunk.prompt) add("prompt_length", std::to_string(chunk.prompt->size()));
  if (chunk.asrTranscript) add("transcript_length", std::to_string(chunk.asrTranscript->size()));
  return text;
}

std::vector<LumoraOutputEvent> LumoraChunkMapper::events(std::string_view frameText) const {
  auto decoded = LumoraChunk::fromJson(frameText);
  if (!decoded) {
    log_.print("Error decoding Lumora JSON: " + decoded.error().message());
    return {};
  }
  const LumoraChunk& chunk = *decoded;
  if (auto why = refusal(chunk)) {
    log_.print("Error decoding Lumora JSON: " + *why);
    return {};
  }
  log_.log("Receiving chunk: " + std::string(chunkTypeName(chunk.type)), LogLevel::info);
  // One generated id serves every event of a chunk that carries none.
  const std::string requestId = chunk.requestId ? *chunk.requestId : foundation::Uuid::random().uuidString();
  switch (chunk.type) {
    case LumoraChunk::ChunkType::json:
      return jsonEvents(chunk, requestId);
    case LumoraChunk::ChunkType::image:
      return imageEvents(chunk, requestId);
    case LumoraChunk::ChunkType::video:
      return videoEvents(chunk, requestId);
    case LumoraChunk::ChunkType::audio:
      return audioEvents(chunk, requestId);
    case LumoraChunk::ChunkType::error:
      return errorEvents(chunk, requestId);
  }
  return {};
}

std::vector<LumoraOutputEvent> LumoraChunkMapper::jsonEvents(const LumoraChunk& c, const std::string& requestId) const {
  log_.log("Lumora JSON: " + describe(c), LogLevel::info);
  std::vector<Event> out;
  // A withheld picture is announced with index 0 and no image data. The test is on the chunk's own
  // request id, because requestId is filled in even when the chunk has none.
  if (c.requestId && c.jobId && c.sectionId && c.order && c.moderated.value_or(false)) {
    out.push_back({Event::Image{LumoraImageInfo{.index = 0,
                                                .jobId = *c.jobId,
                                                .sectionId = *c.sectionId,
                                                .order = *c.order,
                                                .requestId = requestId,
                                                .isModerated = true}}});
  }
  // Comparing an absent optional with a value gives false, so inputType needs no presence test.
  // This comes before the section check because video progress carries no section.
  if (c.inputType == "video" && c.percentageComplete && c.imageReference && c.jobId) {
    out.push_back({Event::UpdateVideoProgress{*c.percentageComplete, *c.imageReference, *c.jobId}});
  }
  if (c.asrTranscript) {
    // The flag has three states: absent reports the transcript as heard, false as rejected, and
    // true adds no event here.
    if (!c.asrAccepted) {
      out.push_back({Event::ReceiveVoiceUtterance{*c.asrTranscript, requestId}});
    } else if (!*c.asrAccepted) {
      out.push_back({Event::RejectedUtterance{*c.asrTranscript, requestId}});
    }
  }
  if (!c.sectionId) return out;
  if (c.jobId) {
    if (c.percentageComplete) {
      out.push_back({Event::UpdatePercentage{*c.percentageComplete, *c.jobId, *c.sectionId, requestId}});
    }
    // Either sign ends the job, and both may come in separate chunks, so a receiver must accept a
    // repeated JobEnded. A chunk at 100 gives UpdatePercentage first, then JobEnded; 99.9 without
    // a "complete" status gives only the former.
    if (c.currentStatus == "complete" || c.percentageComplete == 100.0) {
      out.push_back({Event::JobEnded{*c.jobId, *c.sectionId, requestId}});
    }
  }
  if (!c.prompt) return out;
  LumoraPrompt prompt = LumoraPrompt::makeEmpty();
  // Cleared so that present properties mean the chunk itself brought flags or an image reference.
  // An edit flag alone does not create them.
  prompt.properties.reset();
  prompt.prompt = *c.prompt;
  prompt.confirmation = c.confirmation;
  if ((c.flags && !c.flags->empty()) || c.imageReference) {
    prompt.properties = LumoraProperties{.flags = c.flags.value_or(std::map<std::string, std::string>{}),
                                         .imageReference = c.imageReference,
                                         .isImageEdit = c.isImageEdit.value_or(false)};
  }
  if (c.currentStatus == "start_stage" && c.jobId) {
    out.push_back({Event::JobStarted{*c.jobId, prompt, *c.sectionId, requestId}});
  }
  // An absent isAlteration is not equal to false, so the chunk must say so outright. The receiver
  // files prompts under the request id, so a generated one would match no request.
  if (c.isAlteration == false && (c.inputType == "voice" || c.inputType == "text") && c.requestId) {
    out.push_back({Event::ReceivePrompt{prompt, *c.requestId, c.inputType == "voice"}});
  }
  return out;
}

std::vector<LumoraOutputEvent> LumoraChunkMapper::imageEvents(const LumoraChunk& c, const std::string& requestId) const {
  log_.log("Lumora Image: " + describe(c), LogLevel::info);
  if (!c.sectionId) return {};
  auto bytes = decodeBlob(c.blob);
  if (!bytes || !c.gridIndex || !c.jobId || !c.order) {
    log_.print("Failed to decode blob into image data");
    return {};
  }
  return {{Event::Image{LumoraImageInfo{.imageData = std::move(*bytes),
                                         .index = *c.gridIndex,
                                         .jobId = *c.jobId,
                                         .sectionId = *c.sectionId,
                                         .order = *c.order,
                                         .requestId = requestId,
                                         .imageURL = c.url,
                                         .isModerated = c.moderated.value_or(false),
                                         .progress = c.percentageComplete}}}};
}

// The request id goes unused because the event is tied to its job and image reference. Both are
// checked before the blob is decoded.
std::vector<LumoraOutputEvent> LumoraChunkMapper::videoEvents(const LumoraChunk& c, const std::string&) const {
  log_.log("Lumora Video: " + describe(c), LogLevel::info);
  log_.print("Lumora VIDEO JOB ID: " + c.jobId.value_or(""));
  if (!c.jobId || !c.imageReference) return {};
  auto bytes = decodeBlob(c.blob);
  if (!bytes) return {};
  return {{Event::ReceiveVideo{std::move(*bytes), *c.imageReference, c.url, *c.jobId, c.mode, c.modelName}}};
}

std::vector<LumoraOutputEvent> LumoraChunkMapper::audioEvents(const LumoraChunk& c, const std::string&) const {
  log_.log("Lumora Audio: " + describe(c), LogLevel::info);
  // The blob is decoded only when the job id and order are present, so one test covers all three.
  // In the message -1 marks an absent order; a real one cannot be negative after the range check.
  auto bytes = c.jobId && c.order ? decodeBlob(c.blob) : std::nullopt;
  if (!bytes) {
    log_.print("Missing Lumora audio data. " + c.jobId.value_or("") + ", " + std::to_string(c.order.value_or(-1)) +
               ", " + c.url.value_or(""));
    return {};
  }
  return {{Event::ReceiveAudio{std::move(*bytes), *c.jobId, c.url, *c.order}}};
}

// Passes on the chunk's own request id, which may be absent, so that a receiver settles a request
// only when the service named it.
std::vector<LumoraOutputEvent> LumoraChunkMapper::errorEvents(const LumoraChunk& c, const std::string&) const {
  if (!c.errorCode || !c.errorMessage) return {};
  log_.log("Lumora error: " + describe(c), LogLevel::important);
  return {{Event::ServerError{*c.errorCode, *c.errorMessage, c.jobId, c.requestId}}};
}

}  // namespace zorb::imagegen
