// Writes a span's stored JSON text directly, without building a document
// first: the same JSON as spanToJson(span).dump() up to key order and number
// spelling, at a fraction of the cost. Used by the disk span buffer on every
// push.
//
// Threading: a pure function.
// Example:
//   std::optional<std::string> text = encodeSpanJson(span);  // none on invalid UTF-8
#pragma once

#include <optional>
#include <string>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

// None when a text of the span is not valid UTF-8 or a time is not finite.
std::optional<std::string> encodeSpanJson(const SpanData& span);
// The same into `out` (its capacity is reused); false, with `out` unspecified,
// where the other gives none.
bool encodeSpanJson(const SpanData& span, std::string& out);

}  // namespace zorb::telemetry
