/*
 * Translates coding failures into general errors and back. The kind travels as the error's integer
 * code under the JSON domain, which is what lets codingErrorKind recover it later.
 */
#include "platform/foundation/coding_error.h"

namespace zorb::foundation {

std::string_view codingErrorKindName(CodingErrorKind kind) {
  switch (kind) {
    case CodingErrorKind::kKeyNotFound: return "keyNotFound";
    case CodingErrorKind::kTypeMismatch: return "typeMismatch";
    case CodingErrorKind::kValueNotFound: return "valueNotFound";
    case CodingErrorKind::kDataCorrupted: return "dataCorrupted";
    case CodingErrorKind::kInvalidValue: return "invalidValue";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "unknown";
}

Error CodingError::toError() const {
  std::string message(codingErrorKindName(kind));
  message += " at ";
  message += codingPath.empty() ? std::string("<root>") : codingPath;
  message += ": ";
  message += description;
  return Error(std::string(kJsonErrorDomain), std::move(message), static_cast<int>(kind));
}

std::optional<CodingErrorKind> codingErrorKind(const Error& error) {
  if (error.domain() != kJsonErrorDomain) return std::nullopt;
  const int code = error.code();
  // The range test relies on the enumerators being consecutive; one added after kInvalidValue
  // needs this upper bound moved.
  if (code < static_cast<int>(CodingErrorKind::kKeyNotFound) ||
      code > static_cast<int>(CodingErrorKind::kInvalidValue)) {
    return std::nullopt;
  }
  return static_cast<CodingErrorKind>(code);
}

}  // namespace zorb::foundation
