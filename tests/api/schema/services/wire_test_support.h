// Helpers shared by the wire schema tests of this folder: hex forms of
// encodings, decode-and-encode-again (one case or a table), and JSON in both
// directions.
//
// Example:
//   zorb_api::GetRateLimitsRequest r;
//   r.set_request_kind(zorb_api::REASONING);
//   EXPECT_EQ(wire::Hex(r), "08 01");
#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wire {

// "0A 02 74 31" for the bytes 0x0A 0x02 0x74 0x31.
inline std::string HexOfBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

// The bytes written by "0A 02 74 31"; spaces are ignored.
inline std::string BytesOfHex(std::string_view hex) {
  std::string out;
  int pending = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
    if (pending < 0) {
      pending = v;
    } else {
      out += static_cast<char>(pending * 16 + v);
      pending = -1;
    }
  }
  return out;
}

// The binary encoding of a message, as hex.
inline std::string Hex(const google::protobuf::Message& m) {
  std::string bytes;
  m.SerializeToString(&bytes);
  return HexOfBytes(bytes);
}

// Decodes hex input as a message of T; nullopt when the input is malformed.
template <typename T>
std::optional<T> Decode(std::string_view hex) {
  T m;
  if (!m.ParseFromString(BytesOfHex(hex))) return std::nullopt;
  return m;
}

// Decodes hex input as a message of the prototype's type and encodes it
// again; "decode failed" when the input is malformed.
inline std::string Reencode(const google::protobuf::Message& prototype, std::string_view hex) {
  std::unique_ptr<google::protobuf::Message> m(prototype.New());
  if (!m->ParseFromString(BytesOfHex(hex))) return "decode failed";
  return Hex(*m);
}

// One decode-and-encode-again case: `input` read as a message of the
// prototype's type encodes to `reencoded` ("decode failed" when malformed).
struct ReencodeCase {
  const char* what;
  const google::protobuf::Message& prototype;
  const char* input;
  const char* reencoded;
};

// Checks every case of a table, naming each one that fails.
inline void ExpectReencodes(std::span<const ReencodeCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(Reencode(c.prototype, c.input), c.reencoded) << c.what;
}

// The JSON form with the JSON names (no whitespace).
inline std::string Json(const google::protobuf::Message& m) {
  std::string out;
  auto status = google::protobuf::util::MessageToJsonString(m, &out);
  return status.ok() ? out : "json failed: " + std::string(status.message());
}

// Reads JSON (JSON names or proto names); nullopt on invalid input.
template <typename T>
std::optional<T> FromJson(std::string_view json) {
  T m;
  if (!google::protobuf::util::JsonStringToMessage(std::string(json), &m).ok()) return std::nullopt;
  return m;
}

}  // namespace wire
