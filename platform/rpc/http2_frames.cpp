#include "platform/rpc/http2_frames.h"

#include <algorithm>

namespace zorb::rpc {

namespace {

constexpr std::uint8_t kSettingsFrame = 0x4;
constexpr std::uint8_t kAck = 0x1;
constexpr std::uint16_t kMaxFrameSizeSetting = 0x5;

std::uint32_t byteAt(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]));
}

}  // namespace

FrameHeader frameHeaderAt(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return byteAt(bytes, i); };
  return {b(0) << 16 | b(1) << 8 | b(2), static_cast<std::uint8_t>(b(3)), static_cast<std::uint8_t>(b(4)),
          (b(5) << 24 | b(6) << 16 | b(7) << 8 | b(8)) & 0x7fffffffu};
}

std::optional<std::string_view> FrameReader::next(FrameHeader& header) {
  if (oversized_) return std::nullopt;
  const std::string_view rest = std::string_view(pending_).substr(offset_);
  std::size_t size = 0;
  if (prefaceLeft_ > 0) {
    if (rest.size() < prefaceLeft_) return std::nullopt;
    size = prefaceLeft_;
    prefaceLeft_ = 0;
    header = FrameHeader{0, 0xff, 0, 0};
  } else {
    if (rest.size() < kFrameHeaderSize) return compact();
    header = frameHeaderAt(rest);
    if (header.length > maxFrameSize_) {
      oversized_ = header;
      pending_.clear();
      offset_ = 0;
      return std::nullopt;
    }
    size = kFrameHeaderSize + header.length;
    if (rest.size() < size) return compact();
  }
  offset_ += size;
  return rest.substr(0, size);
}

std::nullopt_t FrameReader::compact() {
  pending_.erase(0, offset_);
  offset_ = 0;
  return std::nullopt;
}

std::optional<std::uint32_t> maxFrameSizeSetting(const FrameHeader& header, std::string_view frame) {
  if (header.type != kSettingsFrame || header.stream != 0 || (header.flags & kAck)) return std::nullopt;
  const std::string_view payload = frame.substr(std::min(kFrameHeaderSize, frame.size()));
  std::optional<std::uint32_t> size;
  for (std::size_t at = 0; at + 6 <= payload.size(); at += 6) {
    const std::uint32_t id = byteAt(payload, at) << 8 | byteAt(payload, at + 1);
    const std::uint32_t value = byteAt(payload, at + 2) << 24 | byteAt(payload, at + 3) << 16 |
                                byteAt(payload, at + 4) << 8 | byteAt(payload, at + 5);
    if (id == kMaxFrameSizeSetting && value >= kDefaultMaxFrameSize && value <= kLargestMaxFrameSize) size = value;
  }
  return size;
}

std::optional<MessageFraming::Piece> MessageFraming::next(std::string_view& data) {
  while (!data.empty()) {
    if (bodyLeft_ > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(bodyLeft_, data.size()));
      Piece piece;
      piece.body = data.substr(0, take);
      bodyLeft_ -= take;
      data.remove_prefix(take);
      return piece;
    }
    prefix_[prefixHave_++] = static_cast<std::uint8_t>(data[0]);
    data.remove_prefix(1);
    if (prefixHave_ < kPrefixSize) continue;
    prefixHave_ = 0;
    Piece piece;
    piece.start = true;
    piece.flags = prefix_[0];
    piece.length = std::uint64_t{prefix_[1]} << 24 | std::uint64_t{prefix_[2]} << 16 |
                   std::uint64_t{prefix_[3]} << 8 | prefix_[4];
    bodyLeft_ = piece.length;
    return piece;
  }
  return std::nullopt;
}

}  // namespace zorb::rpc
