// LumoraChunkMapper: turns one text frame of the image-feed service into the
// events the engine handles (zero or more), by the chunk's kind: progress,
// job starts and ends, announced prompts, recognised speech and withheld
// pictures from "json" chunks; pictures, videos and audio tracks with their
// base64 bytes; server errors.
//
// A frame that is not a chunk, or whose section, order or grid index lies
// outside 0...kMaxFeedIndex, or whose blob is longer than kMaxBlobLength, is
// dropped with one console line; nothing is allocated for it beyond its
// parse. The log lines describe a chunk by its kind, ids and sizes only: a
// frame's text, prompts, transcripts and server messages (user text) never
// reach the log.
//
// Threading: stateless apart from its sinks; call from one thread at a time.
//
//   LumoraChunkMapper mapper(FeedLog::app());
//   for (auto& event : mapper.events(frameText)) output.send(event);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/lumora_chunk.h"
#include "app/imagegen/engine/lumora_output_event.h"

namespace zorb::imagegen {

class LumoraChunkMapper {
 public:
  static constexpr std::int64_t kMaxFeedIndex = 1'000'000;
  // Base64 characters of one media blob (48 MiB of bytes).
  static constexpr std::size_t kMaxBlobLength = 64u << 20;

  explicit LumoraChunkMapper(FeedLog log) : log_(std::move(log)) {}

  std::vector<LumoraOutputEvent> events(std::string_view frameText) const;

  // The log description of a chunk: kind, ids, status, numbers and sizes,
  // never its texts.
  static std::string describe(const LumoraChunk& chunk);

 private:
  std::vector<LumoraOutputEvent> jsonEvents(const LumoraChunk& chunk, const std::string& requestId) const;
  std::vector<LumoraOutputEvent> imageEvents(const LumoraChunk& chunk, const std::string& requestId) const;
  std::vector<LumoraOutputEvent> videoEvents(const LumoraChunk& chunk, const std::string& requestId) const;
  std::vector<LumoraOutputEvent> audioEvents(const LumoraChunk& chunk, const std::string& requestId) const;
  std::vector<LumoraOutputEvent> errorEvents(const LumoraChunk& chunk, const std::string& requestId) const;

  FeedLog log_;
};

}  // namespace zorb::imagegen
