// TextTTSParser: normalises speech markup so that every stretch of text
// outside a "[Name: text]" tag is spoken by the default voice: each such run
// becomes "[Ivra: run]". Tags pass through unchanged (the first "]" after a
// "[" closes it); a "[" never closed stays a lone "[". White space is kept.
//
// Stateless; any thread.
//
//   TextTTSParser::parse("Hi [Kadro: yo]");  // "[Ivra: Hi ][Kadro: yo]"
#pragma once

#include <string>
#include <string_view>

namespace zorb::imagegen {

class TextTTSParser {
 public:
  static std::string parse(std::string_view text);
};

}  // namespace zorb::imagegen
