// Options of the JSON reader and writer: key conversion, date forms and
// output formatting. Plain values.
#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::foundation {

enum class KeyDecodingStrategy {
  kUseDefaultKeys,        // keys as they stand
  kConvertFromSnakeCase,  // "user_id" in the JSON matches the record's "userId"
};

enum class KeyEncodingStrategy {
  kUseDefaultKeys,
  kConvertToSnakeCase,  // the record's "userId" is written "user_id"
};

enum class DateCoding {
  kSecondsSinceReferenceDate,  // a number, seconds since 2001-01-01 UTC (the default)
  kSecondsSince1970,
  kMillisecondsSince1970,
  kIso8601,                    // "2024-05-01T12:30:00Z"; reading rejects fractional seconds
  kIso8601FractionalSeconds,   // writes ".fff"; reading accepts with or without
  kCustom,                     // customDecode / customEncode below
};

struct DecodingOptions {
  KeyDecodingStrategy keys = KeyDecodingStrategy::kUseDefaultKeys;
  DateCoding dates = DateCoding::kSecondsSinceReferenceDate;
  // For DateCoding::kCustom: no value marks the date as corrupt.
  std::function<std::optional<Date>(const Json&)> customDateDecode;
};

struct EncodingOptions {
  KeyEncodingStrategy keys = KeyEncodingStrategy::kUseDefaultKeys;
  DateCoding dates = DateCoding::kSecondsSinceReferenceDate;
  std::function<Json(Date)> customDateEncode;
  // Two-space indentation and " : " between key and value, one member a line.
  bool prettyPrinted = false;
  // Objects written with keys in byte order instead of the record's order.
  bool sortedKeys = false;
  // Writes "/" as "\/" inside strings.
  bool escapeSlashes = false;
};

}  // namespace zorb::foundation
