// The message limit relay's reading of a server's bytes: HTTP/2 frames cut
// from a stream arriving in pieces of any size, the largest frame size a
// SETTINGS frame sets, and gRPC's message framing through each stream's
// data. Every frame is whole and within the largest frame size; a frame
// announced over it stops the reading at once; the message framing hands
// on exactly the data it is given, no more than each message announced.
#include <map>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/rpc/http2_frames.h"

namespace zorb::rpc {
namespace {

void readFrames(std::string_view input) {
  if (input.empty()) return;
  // The first byte sets the size of the pieces the bytes arrive in and
  // whether a client's preface comes first.
  const std::size_t piece = 1 + (static_cast<std::uint8_t>(input[0]) & 0x7f);
  const bool preface = (static_cast<std::uint8_t>(input[0]) & 0x80) != 0;
  input.remove_prefix(1);
  FrameReader frames(preface);
  std::map<std::uint32_t, MessageFraming> streams;
  std::size_t taken = 0;
  for (std::size_t at = 0; at < input.size() && !frames.oversized(); at += piece) {
    const std::string_view bytes = input.substr(at, piece);
    frames.add(bytes.data(), bytes.size());
    FrameHeader header;
    while (auto frame = frames.next(header)) {
      taken += frame->size();
      ZORB_FUZZ_CHECK(taken <= input.size());
      if (header.type == 0xff) continue;  // the preface
      ZORB_FUZZ_CHECK(frame->size() == kFrameHeaderSize + header.length);
      ZORB_FUZZ_CHECK(header.length <= frames.maxFrameSize());
      ZORB_FUZZ_CHECK(header.stream <= 0x7fffffffu);
      if (auto size = maxFrameSizeSetting(header, *frame)) {
        ZORB_FUZZ_CHECK(*size >= kDefaultMaxFrameSize && *size <= kLargestMaxFrameSize);
        frames.setMaxFrameSize(*size);
      }
      if (header.type != 0x0 || header.stream == 0) continue;
      MessageFraming& framing = streams[header.stream];
      std::string_view data = frame->substr(kFrameHeaderSize);
      const std::size_t given = data.size();
      std::size_t handed = 0;
      while (auto part = framing.next(data)) {
        if (part->start) {
          ZORB_FUZZ_CHECK(part->length <= 0xffffffffu && framing.bodyLeft() == part->length);
        } else {
          ZORB_FUZZ_CHECK(!part->body.empty());
          handed += part->body.size();
        }
      }
      ZORB_FUZZ_CHECK(data.empty() && handed <= given);
    }
  }
  if (const auto& over = frames.oversized()) ZORB_FUZZ_CHECK(over->length > frames.maxFrameSize());
}

}  // namespace
}  // namespace zorb::rpc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::rpc::readFrames(zorb::fuzz::textOf(data, size));
  return 0;
}
