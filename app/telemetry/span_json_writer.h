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
#include <string_view>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

// None when a text of the span is not valid UTF-8 or a time is not finite.
std::optional<std::string> encodeSpanJson(const SpanData& span);
// The same written into `scratch`, which the caller keeps from span to span so
// that its room is reused: the text is the returned view of its start (valid
// until `scratch` changes); none, with `scratch` unspecified, where the other
// gives none.
std::optional<std::string_view> encodeSpanJson(const SpanData& span, std::string& scratch);

}  // namespace zorb::telemetry
