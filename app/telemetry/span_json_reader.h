// Reads a span's stored JSON text back into a span record (the form
// span_data.h describes) with simdjson, without building a document first.
// Keys are looked up by name in any order; extra keys are ignored.
//
// Threading: one thread at a time (the parser's buffers are reused).
// Ownership: owns its parser.
// Example:
//   SpanJsonReader reader;
//   std::optional<SpanData> span = reader.decode(text);  // none when it does not decode
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

class SpanJsonReader {
 public:
  SpanJsonReader();
  ~SpanJsonReader();
  SpanJsonReader(const SpanJsonReader&) = delete;
  SpanJsonReader& operator=(const SpanJsonReader&) = delete;

  // None when the text is not JSON, a required key is missing or a value has
  // the wrong type.
  std::optional<SpanData> decode(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::telemetry
