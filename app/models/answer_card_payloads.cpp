/*
 * Converts answer-card payloads to and from JSON objects, translates card times between text and
 * Date, and builds a user's profile links. Each payload type has one constexpr field table pairing
 * JSON keys with members, and its decode and encode both hand that table to the foundation
 * helpers, so the keys read and the keys written stay the same. Two members need their own
 * codings: the image card's createdAt goes through CardTimeCoding, which relies on decodeCardTime
 * and cardTimeText, and a user's verified_type goes through VerifiedTypeCoding. Both report a text
 * they cannot accept through the decoder's fail.
 */
#include "app/models/answer_card_payloads.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/models/card_time_coding.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::models {

namespace {

// The number written by the ASCII digits text[at, at + count), or none.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // There is no bounds check here: the caller must ensure that at + count stays within text, as
  // cardTimeFromText does by testing the length first. The longest run it asks for is six digits,
  // at most 999999, so the int cannot overflow.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // A sign or a space is refused too, so "-1" and " 7" both give none.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> cardTimeFromText(std::string_view t) {
  // 2025-03-04T05:06:07.123456
  if (t.size() != 26 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.') {
    return std::nullopt;
  }
  // The length and separator tests above make these offsets valid, which leaves only the digits to
  // check.
  auto year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
  auto hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2), micros = digits(t, 20, 6);
  if (!year || !month || !day || !hour || !minute || !second || !micros) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  // Two digits can spell anything from 00 to 99, so the ranges are checked here, before the
  // conversion to sys_days: without ok(), 2025-02-29 would roll over to March 1. A leap second
  // written as 60 is refused.
  if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const auto days = std::chrono::sys_days(ymd).time_since_epoch().count();
  // For 2025-03-04T05:06:07 the date is day 20151 since 1970, giving 1741046400 seconds, and the
  // time of day adds 18000 + 360 + 7, for 1741064767 in total.
  const double unix = static_cast<double>(days) * 86400.0 + *hour * 3600.0 + *minute * 60.0 + *second;
  return Date::fromUnixSeconds(unix + *micros / 1e6);
}

std::optional<Date> decodeCardTime(const foundation::KeyedDecoder& d, std::string_view key) {
  std::optional<std::string> text = d.optional<std::string>(key);
  if (!text) return std::nullopt;
  std::optional<Date> date = cardTimeFromText(*text);
  // Absence has already returned above, so only a text that is present but malformed is reported
  // as a failure.
  if (!date) d.fail(key, foundation::CodingErrorKind::kDataCorrupted, "Invalid date format: " + *text);
  return date;
}

std::string cardTimeText(Date date) {
  // Rounding to the nearest microsecond matters because a double near 1.7e9 seconds moves in steps
  // of about 0.24 microseconds; truncating could turn .123456 into .123455.
  const auto micros = static_cast<std::int64_t>(std::llround(date.timeIntervalSince1970() * 1e6));
  const std::chrono::sys_time<std::chrono::microseconds> at{std::chrono::microseconds(micros)};
  // floor, unlike a cast that truncates toward zero, keeps the time of day non-negative before
  // 1970: one microsecond before the epoch becomes 1969-12-31T23:59:59.999999.
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss<std::chrono::microseconds> time{at - day};
  char out[40];
  // The casts give each argument exactly the type its format specifier expects, since the chrono
  // types cannot pass through variadic arguments as numbers. The zero padding keeps every part at
  // the fixed width that cardTimeFromText requires.
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%06lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
  return out;
}

std::optional<std::string> VaneUser::profileURL(const std::string& webOrigin) const {
  if (username.empty()) return std::nullopt;
  // rfind with position 0 can match only at the start, so this is a case-sensitive prefix test.
  if (webOrigin.rfind("https://", 0) != 0 && webOrigin.rfind("http://", 0) != 0) return std::nullopt;
  std::string origin = webOrigin;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Only unreserved characters stand as they are: a name can neither add a
  // path segment nor a query.
  return origin + "/" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

std::optional<std::string> VaneUser::appProfileURL() const {
  if (username.empty()) return std::nullopt;
  // Encoding keeps the name inside the one query value: "a&b" becomes "a%26b" instead of starting
  // a second parameter.
  return "quillet://user?screen_name=" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

namespace {

using foundation::codedField;
using foundation::field;

// Read and write both search this table, so a new enumerator needs a row here; without one its
// text fails on reading and its value is silently left out on writing.
constexpr std::pair<VaneUser::VerifiedType, std::string_view> kVerifiedTypeTexts[] = {
    {VaneUser::VerifiedType::blue, "blue"},
    {VaneUser::VerifiedType::grey, "grey"},
    {VaneUser::VerifiedType::business, "business"},
};

// "blue", "grey" or "business"; another text fails with "Unknown verified
// type: <text>".
struct VerifiedTypeCoding {
  using Value = std::optional<VaneUser::VerifiedType>;
  static void read(const foundation::KeyedDecoder& d, std::string_view key, Value& out) {
    std::optional<std::string> text = d.optional<std::string>(key);
    // An absent value leaves out exactly as the caller passed it in.
    if (!text) return;
    for (const auto& [type, name] : kVerifiedTypeTexts) {
      if (name == *text) {
        out = type;
        return;
      }
    }
    // Reached only when no row matched; the comparison is exact, so "Blue" fails as well.
    d.fail(key, foundation::CodingErrorKind::kDataCorrupted, "Unknown verified type: " + *text);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const Value& value) {
    if (!value) return;
    for (const auto& [type, name] : kVerifiedTypeTexts) {
      if (type == *value) e.set(key, std::string(name));
    }
  }
};

constexpr auto kChunkPromptFields = foundation::jsonFields(
    field("modelName", &ImageGenerationChunkPrompt::modelName),
    field("prompt", &ImageGenerationChunkPrompt::prompt),
    field("upsampledPrompt", &ImageGenerationChunkPrompt::upsampledPrompt));

// Keys and members differ in letter case here, as with "imageUuid" and imageUUID; the key text is
// what the JSON holds, so renaming a member must not change it.
constexpr auto kChunkFields = foundation::jsonFields(
    field("imageUuid", &ImageGenerationChunk::imageUUID),
    field("imageUrl", &ImageGenerationChunk::imageURL),
    field("imagePrompt", &ImageGenerationChunk::imagePrompt),
    field("progress", &ImageGenerationChunk::progress),
    field("moderated", &ImageGenerationChunk::moderated));

// created_at names its coding explicitly because a plain field would follow the decoder's date
// rule instead of the card time form.
constexpr auto kImageGenerationCardFields = foundation::jsonFields(
    field("id", &ImageGenerationCard::id),
    field("cardType", &ImageGenerationCard::cardType),
    field("query", &ImageGenerationCard::query),
    field("data", &ImageGenerationCard::data),
    codedField<CardTimeCoding>("created_at", &ImageGenerationCard::createdAt),
    field("image_chunk", &ImageGenerationCard::imageChunk));

constexpr auto kCitationCardFields = foundation::jsonFields(
    field("id", &CitationCard::id),
    field("cardType", &CitationCard::cardType),
    field("url", &CitationCard::url));

constexpr auto kAffiliationFields = foundation::jsonFields(
    field("description", &VaneUser::Affiliation::description),
    field("badge_url", &VaneUser::Affiliation::badgeUrl));

// verified and verified_type are separate entries and nothing here ties them together, so a user
// may be verified with no type, or carry a type while verified is false.
constexpr auto kVaneUserFields = foundation::jsonFields(
    field("id", &VaneUser::id),
    field("name", &VaneUser::name),
    field("username", &VaneUser::username),
    field("profile_image_url", &VaneUser::profile_image_url),
    field("profile_banner_url", &VaneUser::profile_banner_url),
    field("verified", &VaneUser::verified),
    codedField<VerifiedTypeCoding>("verified_type", &VaneUser::verified_type),
    field("affiliation", &VaneUser::affiliation));

// createdAt is a string here, so a plain field suffices and the text is not parsed: a form that
// cardTimeFromText would refuse is still kept.
constexpr auto kVanePostsCardFields = foundation::jsonFields(
    field("id", &VanePostsCard::id),
    field("cardType", &VanePostsCard::cardType),
    field("query", &VanePostsCard::query),
    field("data", &VanePostsCard::data),
    field("created_at", &VanePostsCard::createdAt),
    field("vaneposts", &VanePostsCard::posts));

constexpr auto kVaneUsersCardFields = foundation::jsonFields(
    field("id", &VaneUsersCard::id),
    field("cardType", &VaneUsersCard::cardType),
    field("query", &VaneUsersCard::query),
    field("data", &VaneUsersCard::data),
    field("created_at", &VaneUsersCard::createdAt),
    field("vaneusers", &VaneUsersCard::users));

}  // namespace

ImageGenerationChunkPrompt ImageGenerationChunkPrompt::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationChunkPrompt>(decoder, kChunkPromptFields);
}
void ImageGenerationChunkPrompt::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kChunkPromptFields);
}

ImageGenerationChunk ImageGenerationChunk::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationChunk>(decoder, kChunkFields);
}
void ImageGenerationChunk::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kChunkFields);
}

ImageGenerationCard ImageGenerationCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationCard>(decoder, kImageGenerationCardFields);
}
// createdAt passes through cardTimeText, so anything finer than a microsecond is rounded away on
// writing.
void ImageGenerationCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kImageGenerationCardFields);
}

CitationCard CitationCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<CitationCard>(decoder, kCitationCardFields);
}
void CitationCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kCitationCardFields);
}

VaneUser::Affiliation VaneUser::Affiliation::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUser::Affiliation>(decoder, kAffiliationFields);
}
void VaneUser::Affiliation::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kAffiliationFields);
}

VaneUser VaneUser::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUser>(decoder, kVaneUserFields);
}
// A verified_type of none writes no key, because VerifiedTypeCoding::write returns before touching
// the encoder.
void VaneUser::encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, kVaneUserFields); }

VanePostsCard VanePostsCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VanePostsCard>(decoder, kVanePostsCardFields);
}
void VanePostsCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kVanePostsCardFields);
}

VaneUsersCard VaneUsersCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUsersCard>(decoder, kVaneUsersCardFields);
}
void VaneUsersCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kVaneUsersCardFields);
}

}  // namespace zorb::models
