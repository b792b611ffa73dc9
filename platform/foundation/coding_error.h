// CodingError: why reading or writing a JSON record failed, and where.
//
// Every failure names a kind and the coding path of the value that failed,
// written as "messages[2].sender" (keys by the record's own names, array
// elements by index; the empty text is the top-level value). As a
// zorb::Error it has the domain "json", the kind as its code and the message
// "<kind> at <path>: <description>".
//
// Plain values; safe to copy across threads.
//
// Example:
//   Result<Message> r = JsonDecoder().decode<Message>(text);
//   if (!r) log(r.error().message());  // "keyNotFound at sender: No value associated with key "sender"."
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::foundation {

enum class CodingErrorKind {
  kKeyNotFound = 1,   // a required key is absent
  kTypeMismatch,      // the value has the wrong JSON type
  kValueNotFound,     // null where a value is required
  kDataCorrupted,     // well-typed but invalid: bad enum raw value, bad date, malformed JSON text
  kInvalidValue,      // writing: a value JSON cannot hold (NaN, infinity)
};

std::string_view codingErrorKindName(CodingErrorKind kind);

struct CodingError {
  CodingErrorKind kind = CodingErrorKind::kDataCorrupted;
  std::string codingPath;
  std::string description;

  Error toError() const;
};

inline constexpr std::string_view kJsonErrorDomain = "json";

// The kind of a zorb::Error made by CodingError::toError, or no value for
// errors of other domains.
std::optional<CodingErrorKind> codingErrorKind(const Error& error);

}  // namespace zorb::foundation
