// JsonDecoder: reads a whole record from JSON text or a JSON tree and
// returns it as a Result; the error of a failed read is a CodingError (see
// coding_error.h) naming the coding path and kind of the first failure.
//
// Holds only its options; one decoder may serve many reads, and several
// threads may read with the same const decoder.
//
// Example:
//   JsonDecoder decoder({.keys = KeyDecodingStrategy::kConvertFromSnakeCase});
//   Result<Profile> profile = decoder.decode<Profile>(R"({"user_id": "42"})");
//   Result<std::vector<Message>> list = decoder.decode<std::vector<Message>>(text);
#pragma once

#include <string_view>
#include <utility>

#include "platform/foundation/json_coding.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

class JsonDecoder {
 public:
  JsonDecoder() = default;
  explicit JsonDecoder(DecodingOptions options) : options_(std::move(options)) {}

  const DecodingOptions& options() const { return options_; }

  // Malformed text is a data-corrupted error carrying the parser's message.
  template <class T>
  Result<T> decode(std::string_view text) const {
    Result<JsonDocument> document = parseJson(text);
    if (!document) return document.error();
    return decode<T>(*document);
  }

  template <class T>
  Result<T> decode(const JsonDocument& document) const {
    return run<T>(document.value, &document);
  }

  // Reads from a tree already parsed (exact number texts are not available).
  template <class T>
  Result<T> decodeJson(const Json& value) const {
    return run<T>(value, nullptr);
  }

 private:
  template <class T>
  Result<T> run(const Json& value, const JsonDocument* document) const {
    detail::DecodingState state;
    state.options = &options_;
    state.document = document;
    T out = detail::decodeValue<T>(Decoder(value, state));
    if (state.error) return state.error->toError();
    return out;
  }

  DecodingOptions options_;
};

}  // namespace zorb::foundation
