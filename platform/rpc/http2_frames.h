// The framing the message limit relay reads: HTTP/2 frames (RFC 9113) cut
// from a byte stream, the SETTINGS_MAX_FRAME_SIZE a SETTINGS frame sets, and
// gRPC's framing of messages (a flag byte and a 4-byte length before each)
// through a stream's data.
//
// A frame that announces more than the receiver's maximum frame size is a
// connection error (FRAME_SIZE_ERROR): the reader stops there at once
// rather than wait for a length that may never come.
//
// Values, used on one thread at a time.
//
//   FrameReader frames(/*preface=*/false);
//   frames.add(bytes.data(), bytes.size());
//   FrameHeader header;
//   while (auto frame = frames.next(header)) { ... }
//   if (frames.oversized()) { /* a connection error */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::rpc {

inline constexpr std::size_t kFrameHeaderSize = 9;
// SETTINGS_MAX_FRAME_SIZE: its initial value and the largest one allowed.
inline constexpr std::uint32_t kDefaultMaxFrameSize = 1 << 14;
inline constexpr std::uint32_t kLargestMaxFrameSize = (1 << 24) - 1;
inline constexpr std::string_view kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

struct FrameHeader {
  std::uint32_t length = 0;
  std::uint8_t type = 0;
  std::uint8_t flags = 0;
  std::uint32_t stream = 0;
};

// The header at the start of `bytes` (at least kFrameHeaderSize long).
FrameHeader frameHeaderAt(std::string_view bytes);

// Cuts a byte stream into whole frames (after the client's preface, when
// one is expected).
class FrameReader {
 public:
  explicit FrameReader(bool preface) : prefaceLeft_(preface ? kClientPreface.size() : 0) {}

  void add(const char* data, std::size_t size) { pending_.append(data, size); }

  // The largest frame payload the receiver takes (kDefaultMaxFrameSize
  // until set).
  void setMaxFrameSize(std::uint32_t size) { maxFrameSize_ = size; }
  std::uint32_t maxFrameSize() const { return maxFrameSize_; }

  // The next whole frame (or the preface, with type 0xff), none while it is
  // incomplete or once a frame over the maximum has been announced.
  std::optional<std::string_view> next(FrameHeader& header);

  // The header of the frame announced over the maximum frame size, once one
  // has been; nothing more is read after it.
  const std::optional<FrameHeader>& oversized() const { return oversized_; }

 private:
  std::nullopt_t compact();

  std::string pending_;
  std::size_t offset_ = 0;
  std::size_t prefaceLeft_;
  std::uint32_t maxFrameSize_ = kDefaultMaxFrameSize;
  std::optional<FrameHeader> oversized_;
};

// The SETTINGS_MAX_FRAME_SIZE that `frame` (a whole frame) sets: none when
// it is no SETTINGS frame, an acknowledgement, or does not set it, or sets
// it outside what the protocol allows. The last value counts.
std::optional<std::uint32_t> maxFrameSizeSetting(const FrameHeader& header, std::string_view frame);

// Follows gRPC's message framing through the data of one stream.
class MessageFraming {
 public:
  struct Piece {
    // A message's start (its prefix whole: `flags` and `length` set), or
    // bytes of its body.
    bool start = false;
    std::uint8_t flags = 0;
    std::uint64_t length = 0;
    std::string_view body;
  };

  // The next piece at the front of `data`, taken off it; none once `data`
  // is used up (a prefix cut short waits for the rest).
  std::optional<Piece> next(std::string_view& data);

  // Bytes of the current message's body still to come.
  std::uint64_t bodyLeft() const { return bodyLeft_; }

 private:
  static constexpr std::size_t kPrefixSize = 5;
  std::uint8_t prefix_[kPrefixSize] = {};
  std::size_t prefixHave_ = 0;
  std::uint64_t bodyLeft_ = 0;
};

}  // namespace zorb::rpc
