/*
 * Converts one generation-stream chunk between JSON and a LumoraChunk. Text enters through
 * fromJson, whose decoder is expected to build the value through decode, and encode writes the
 * same snake_case keys back. The two key lists must stay in step: a key changed on one side only
 * no longer survives a round trip.
 */
#include "app/imagegen/engine/lumora_chunk.h"

#include "platform/foundation/json_decoder.h"

namespace zorb::imagegen {

std::string_view chunkTypeName(LumoraChunk::ChunkType type) { return foundation::rawValueOf(type); }

Result<LumoraChunk> LumoraChunk::fromJson(std::string_view text) {
  return foundation::JsonDecoder().decode<LumoraChunk>(text);
}

// Keys not named here are never looked up, so they are dropped when a chunk is decoded and encoded
// again.
LumoraChunk LumoraChunk::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  LumoraChunk c;
  // The one key read as required; the rest are optional, so a chunk may carry just the fields that
  // suit its type.
  c.type = d.require<ChunkType>("type");
  c.inputType = d.optional<std::string>("input_type");
  c.currentStatus = d.optional<std::string>("current_status");
  c.percentageComplete = d.optional<double>("percentage_complete");
  c.jobId = d.optional<std::string>("job_id");
  c.elapsed = d.optional<double>("elapsed");
  c.blob = d.optional<std::string>("blob");
  // Absence stays distinct from zero: "grid_index": 0 gives an optional holding 0, while a missing
  // key leaves it empty.
  c.gridIndex = d.optional<std::int64_t>("grid_index");
  c.prompt = d.optional<std::string>("prompt");
  // Both keys and values are strings, so a flag's value is held as text and not as a bool.
  c.flags = d.optional<std::map<std::string, std::string>>("flags");
  c.imageReference = d.optional<std::string>("image_reference");
  c.confirmation = d.optional<std::string>("confirmation");
  c.isAlteration = d.optional<bool>("is_alteration");
  c.sectionId = d.optional<std::int64_t>("section_id");
  c.order = d.optional<std::int64_t>("order");
  c.requestId = d.optional<std::string>("request_id");
  c.asrTranscript = d.optional<std::string>("asr_transcript");
  c.asrAccepted = d.optional<bool>("asr_accepted");
  c.url = d.optional<std::string>("url");
  c.isImageEdit = d.optional<bool>("is_image_edit");
  // The wire names are shortened here, err_code and err_msg, unlike the member names.
  c.errorCode = d.optional<std::string>("err_code");
  c.errorMessage = d.optional<std::string>("err_msg");
  c.moderated = d.optional<bool>("moderated");
  c.mode = d.optional<std::string>("mode");
  c.modelName = d.optional<std::string>("model_name");
  return c;
}

void LumoraChunk::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  // Written unconditionally, because decode requires it.
  e.set("type", type);
  e.setIfPresent("input_type", inputType);
  e.setIfPresent("current_status", currentStatus);
  e.setIfPresent("percentage_complete", percentageComplete);
  e.setIfPresent("job_id", jobId);
  e.setIfPresent("elapsed", elapsed);
  e.setIfPresent("blob", blob);
  e.setIfPresent("grid_index", gridIndex);
  e.setIfPresent("prompt", prompt);
  e.setIfPresent("flags", flags);
  e.setIfPresent("image_reference", imageReference);
  e.setIfPresent("confirmation", confirmation);
  e.setIfPresent("is_alteration", isAlteration);
  e.setIfPresent("section_id", sectionId);
  e.setIfPresent("order", order);
  e.setIfPresent("request_id", requestId);
  e.setIfPresent("asr_transcript", asrTranscript);
  e.setIfPresent("asr_accepted", asrAccepted);
  e.setIfPresent("url", url);
  e.setIfPresent("is_image_edit", isImageEdit);
  e.setIfPresent("err_code", errorCode);
  e.setIfPresent("err_msg", errorMessage);
  e.setIfPresent("moderated", moderated);
  e.setIfPresent("mode", mode);
  e.setIfPresent("model_name", modelName);
}

}  // namespace zorb::imagegen
