// Helpers shared by the wire-schema tests: hex text to bytes and back.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zorb::api::testing {

// "0A 02 01 06" -> the four bytes; spaces are ignored.
inline std::string bytesFromHex(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

// The bytes as upper-case hex pairs separated by spaces.
inline std::string hexFromBytes(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace zorb::api::testing
