// LumoraChunk: one frame the image-feed service sends, a JSON object with a
// required "type" ("json", "image", "video", "audio", "error") and optional
// members for prompts, jobs, progress, media and errors. Keys are matched
// exactly as written.
//
// Plain value. Decoding fails on bad JSON, a missing or unknown "type", or a
// member of the wrong JSON type.
//
//   auto chunk = LumoraChunk::fromJson(R"({"type":"json","job_id":"j"})");
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/json_fwd.h"
#include "platform/runtime/result.h"

namespace zorb::imagegen {

struct LumoraChunk {
  enum class ChunkType { json, image, video, audio, error };

  ChunkType type = ChunkType::json;
  std::optional<std::string> inputType;
  std::optional<std::string> currentStatus;
  std::optional<double> percentageComplete;
  std::optional<std::string> jobId;
  std::optional<double> elapsed;
  std::optional<std::string> blob;
  std::optional<std::int64_t> gridIndex;
  std::optional<std::string> prompt;
  std::optional<std::map<std::string, std::string>> flags;
  std::optional<std::string> imageReference;
  std::optional<std::string> confirmation;
  std::optional<bool> isAlteration;
  std::optional<std::int64_t> sectionId;
  std::optional<std::int64_t> order;
  std::optional<std::string> requestId;
  std::optional<std::string> asrTranscript;
  std::optional<bool> asrAccepted;
  std::optional<std::string> url;
  std::optional<bool> isImageEdit;
  std::optional<std::string> errorCode;
  std::optional<std::string> errorMessage;
  std::optional<bool> moderated;
  std::optional<std::string> mode;
  std::optional<std::string> modelName;

  static Result<LumoraChunk> fromJson(std::string_view text);

  static LumoraChunk decode(const foundation::Decoder& decoder);
  // Present members only.
  void encode(foundation::Encoder& encoder) const;
};

// The "type" text of a chunk kind.
std::string_view chunkTypeName(LumoraChunk::ChunkType type);

}  // namespace zorb::imagegen

template <>
struct zorb::foundation::RawEnum<zorb::imagegen::LumoraChunk::ChunkType> {
  using T = zorb::imagegen::LumoraChunk::ChunkType;
  static constexpr std::pair<T, std::string_view> kValues[] = {
      {T::json, "json"}, {T::image, "image"}, {T::video, "video"}, {T::audio, "audio"}, {T::error, "error"}};
};
