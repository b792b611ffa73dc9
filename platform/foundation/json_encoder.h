// JsonEncoder: writes a record as a JSON tree or JSON text, members in the
// order the record writes them (unless sortedKeys), compact by default.
//
// A value JSON cannot hold fails the write with an invalid-value CodingError
// naming its coding path. Holds only its options; a const encoder may be used
// from several threads.
//
// Example:
//   Result<std::string> text = JsonEncoder().encode(model);   // {"id":"a","title":null}
//   JsonEncoder pretty({.prettyPrinted = true});
#pragma once

#include <string>
#include <utility>

#include "platform/foundation/json_coding.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

class JsonEncoder {
 public:
  JsonEncoder() = default;
  explicit JsonEncoder(EncodingOptions options) : options_(std::move(options)) {}

  const EncodingOptions& options() const { return options_; }

  template <class T>
  Result<Json> encodeToJson(const T& value) const {
    detail::EncodingState state;
    state.options = &options_;
    Json out;
    Encoder encoder(out, state);
    detail::encodeValue(encoder, value);
    if (state.error) return state.error->toError();
    return out;
  }

  // Text form; Decimal values keep their exact text here (a tree from
  // encodeToJson holds them as doubles).
  template <class T>
  Result<std::string> encode(const T& value) const {
    detail::EncodingState state;
    state.options = &options_;
    state.markDecimals = true;
    Json out;
    Encoder encoder(out, state);
    detail::encodeValue(encoder, value);
    if (state.error) return state.error->toError();
    Result<std::string> text = write(out);
    if (!text || state.decimalMarker.empty()) return text;
    return unmarkDecimals(std::move(*text), state.decimalMarker);
  }

  // JSON text of a tree with this encoder's formatting; text that is not
  // UTF-8 is an invalid-value error.
  Result<std::string> write(const Json& json) const;

 private:
  static std::string unmarkDecimals(std::string text, const std::string& marker);

  EncodingOptions options_;
};

}  // namespace zorb::foundation
