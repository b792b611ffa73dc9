// The image feed's frames: any text maps to zero or more engine events
// without failing, and the lines the mapper logs or prints never carry the
// user text a chunk holds (its prompt, transcript or server message).
#include <string>
#include <vector>

#include "app/imagegen/engine/lumora_chunk_mapper.h"
#include "fuzz/fuzz_check.h"

namespace zorb::imagegen {
namespace {

// Long enough not to turn up by chance in a line that describes a chunk.
constexpr std::size_t kTracedTextLength = 16;

void mapFrame(std::string_view text) {
  std::vector<std::string> lines;
  const LumoraChunkMapper mapper(FeedLog{
      .log = [&](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); },
      .print = [&](std::string_view line) { lines.emplace_back(line); }});
  (void)mapper.events(text);

  Result<LumoraChunk> chunk = LumoraChunk::fromJson(text);
  if (!chunk) return;
  for (const std::optional<std::string>* userText : {&chunk->prompt, &chunk->asrTranscript, &chunk->errorMessage}) {
    if (!*userText || (*userText)->size() < kTracedTextLength) continue;
    for (const std::string& line : lines) ZORB_FUZZ_CHECK(line.find(**userText) == std::string::npos);
  }
}

}  // namespace
}  // namespace zorb::imagegen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::imagegen::mapFrame(zorb::fuzz::textOf(data, size));
  return 0;
}
