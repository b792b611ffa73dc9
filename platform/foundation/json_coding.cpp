#include "platform/foundation/json_coding.h"

#include "platform/foundation/iso8601.h"
#include "platform/foundation/uuid.h"

namespace zorb::foundation {
namespace detail {

void failNumberRange(const Decoder& decoder, std::string_view type) {
  decoder.fail(CodingErrorKind::kDataCorrupted, "Parsed JSON number <" + decoder.json().dump() +
                                                    "> does not fit in " + std::string(type) + ".");
}

std::optional<double> decodeNumber(const Decoder& decoder, std::string_view type) {
  if (!decoder.json().is_number()) {
    decoder.failTypeMismatch(type);
    return std::nullopt;
  }
  return decoder.json().get<double>();
}

void encodeDouble(Encoder& encoder, double value) {
  if (!std::isfinite(value)) {
    encoder.fail(CodingErrorKind::kInvalidValue,
                 "Unable to encode " + std::string(std::isnan(value) ? "NaN" : "infinity") + " in JSON.");
    return;
  }
  encoder.json() = value;
}

}  // namespace detail

Date JsonCoding<Date>::decode(const Decoder& d) {
  const DecodingOptions& options = d.options();
  switch (options.dates) {
    case DateCoding::kSecondsSinceReferenceDate:
      return Date::fromReferenceSeconds(detail::decodeNumber(d, "Date").value_or(0));
    case DateCoding::kSecondsSince1970:
      return Date::fromUnixSeconds(detail::decodeNumber(d, "Date").value_or(0));
    case DateCoding::kMillisecondsSince1970:
      return Date::fromUnixMilliseconds(detail::decodeNumber(d, "Date").value_or(0));
    case DateCoding::kIso8601:
    case DateCoding::kIso8601FractionalSeconds: {
      if (!d.json().is_string()) {
        d.failTypeMismatch("an ISO 8601 date string");
        return {};
      }
      const auto fractional = options.dates == DateCoding::kIso8601 ? FractionalSeconds::kForbidden
                                                                     : FractionalSeconds::kOptional;
      if (auto date = parseIso8601(d.json().get_ref<const std::string&>(), fractional)) return *date;
      d.fail(CodingErrorKind::kDataCorrupted, "Expected date string to be ISO8601-formatted.");
      return {};
    }
    case DateCoding::kCustom: {
      if (options.customDateDecode) {
        if (auto date = options.customDateDecode(d.json())) return *date;
      }
      d.fail(CodingErrorKind::kDataCorrupted, "The date is not in the expected form.");
      return {};
    }
  }
  return {};
}

void JsonCoding<Date>::encode(Encoder& e, Date v) {
  switch (e.options().dates) {
    case DateCoding::kSecondsSinceReferenceDate:
      detail::encodeDouble(e, v.timeIntervalSinceReferenceDate());
      return;
    case DateCoding::kSecondsSince1970:
      detail::encodeDouble(e, v.timeIntervalSince1970());
      return;
    case DateCoding::kMillisecondsSince1970:
      detail::encodeDouble(e, v.timeIntervalSince1970() * 1000.0);
      return;
    case DateCoding::kIso8601:
    case DateCoding::kIso8601FractionalSeconds: {
      if (!std::isfinite(v.timeIntervalSinceReferenceDate())) {
        e.fail(CodingErrorKind::kInvalidValue, "Unable to encode a non-finite date.");
        return;
      }
      const int digits = e.options().dates == DateCoding::kIso8601 ? 0 : 3;
      e.json() = formatIso8601(v, {.fractionalDigits = digits});
      return;
    }
    case DateCoding::kCustom:
      if (e.options().customDateEncode) {
        e.json() = e.options().customDateEncode(v);
      } else {
        e.fail(CodingErrorKind::kInvalidValue, "No custom date encoding is set.");
      }
      return;
  }
}

Decimal JsonCoding<Decimal>::decode(const Decoder& d) {
  const std::optional<std::string> text = d.numberText();
  if (!text) {
    d.failTypeMismatch("Decimal");
    return {};
  }
  if (auto decimal = Decimal::parse(*text)) return *decimal;
  d.fail(CodingErrorKind::kDataCorrupted, "Invalid decimal number " + *text + ".");
  return {};
}

void JsonCoding<Decimal>::encode(Encoder& e, const Decimal& v) {
  if (e.state().markDecimals) {
    std::string& marker = e.state().decimalMarker;
    if (marker.empty()) marker = "\x01" "decimal-" + Uuid::random().uuidString() + ":";
    e.json() = marker + v.text();
    return;
  }
  // A tree holds numbers as doubles: integers and most decimals stay exact.
  const Json parsed = Json::parse(v.text(), nullptr, false);
  e.json() = parsed.is_discarded() ? Json(v.toDouble()) : parsed;
}

Data JsonCoding<Data>::decode(const Decoder& d) {
  if (!d.json().is_string()) {
    d.failTypeMismatch("base64 Data (string)");
    return {};
  }
  if (auto bytes = base64Decode(d.json().get_ref<const std::string&>())) return std::move(*bytes);
  d.fail(CodingErrorKind::kDataCorrupted, "Encountered Data is not valid Base64.");
  return {};
}

}  // namespace zorb::foundation
