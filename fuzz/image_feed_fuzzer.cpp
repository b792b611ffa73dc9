// The image feed's frames: any text maps to zero or more engine events
// without failing, and the lines the mapper logs or prints never depend on
// the user text a chunk holds (its prompt, transcript or server message):
// the chunk with those texts masked, sizes kept, logs the same lines.
#include <string>
#include <vector>

#include "app/imagegen/engine/lumora_chunk_mapper.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::imagegen {
namespace {

std::vector<std::string> loggedLines(std::string_view frame) {
  std::vector<std::string> lines;
  const LumoraChunkMapper mapper(FeedLog{
      .log = [&](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); },
      .print = [&](std::string_view line) { lines.emplace_back(line); }});
  (void)mapper.events(frame);
  return lines;
}

void mapFrame(std::string_view text) {
  (void)loggedLines(text);
  Result<LumoraChunk> chunk = LumoraChunk::fromJson(text);
  if (!chunk) return;
  LumoraChunk masked = *chunk;
  for (std::optional<std::string>* userText : {&masked.prompt, &masked.asrTranscript, &masked.errorMessage}) {
    if (*userText) **userText = std::string((*userText)->size(), '#');
  }
  Result<std::string> maskedFrame = foundation::JsonEncoder().encode(masked);
  ZORB_FUZZ_CHECK_OK(maskedFrame);
  Result<std::string> unmaskedFrame = foundation::JsonEncoder().encode(*chunk);
  ZORB_FUZZ_CHECK_OK(unmaskedFrame);
  // Both as the encoder writes them, so that only the masked texts differ.
  ZORB_FUZZ_CHECK(loggedLines(*maskedFrame) == loggedLines(*unmaskedFrame));
}

}  // namespace
}  // namespace zorb::imagegen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::imagegen::mapFrame(zorb::fuzz::textOf(data, size));
  return 0;
}
