// Chunks described as the server sends them, turned into the app's chunks by
// the backend's own conversion, so that the stream loop's tests feed it what
// a real reply would.
#pragma once

#include <vector>

#include "api/backend/recording_context.h"
#include "api/backend/streams/response_conversion.h"
#include "app/models/response_chunk.h"
#include "zorb_api/chat.pb.h"

namespace zorb::chat::testing {

using WireChunk = zorb_api::AddResponseResponse;

inline std::vector<models::ResponseChunk> appChunks(const std::vector<WireChunk>& wire) {
  backend::testing::RecordingContext context;
  std::vector<models::ResponseChunk> out;
  out.reserve(wire.size());
  for (const auto& chunk : wire) out.push_back(backend::chunkFromWire(chunk, context, {}));
  return out;
}

}  // namespace zorb::chat::testing
