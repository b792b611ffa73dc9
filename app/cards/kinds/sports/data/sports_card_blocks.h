// The blocks every sports card shares: its kind (`SportsCardType`), the
// question, the answer and the two colours, the labelled markdown table,
// and the one record shape of the six kinds (`SportsCardRecord`), all with
// the strict JSON coding of sports payloads:
//  - a required key that is missing fails with key-not-found, null with
//    value-not-found; an optional key that is missing or null is absent;
//  - a value of the wrong JSON kind always fails with type-mismatch, also
//    for an optional field; a whole-number field given 2.5 fails with
//    data-corrupted; a web address that does not parse (the empty text
//    among them) fails with data-corrupted;
//  - keys a record does not list are ignored; the first failure fails the
//    whole card; encoding leaves absent optional fields out.
//
// Plain immutable values; any thread.
//
//   SportsCardRecord<StatVisuals> card = decoder.decode<SportsCardRecord<StatVisuals>>();
//   std::optional<SportsCardType> kind = sportsCardTypeFromText("SportsTeamCard");  // team
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cards/sports_data.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"
#include "platform/foundation/url.h"

namespace zorb::cards {

enum class SportsCardType { stats, team, player, schedule, boxscore, standings };

// "SportsStatsCard", "SportsTeamCard", ...
std::string_view sportsCardTypeText(SportsCardType type);
// The kind whose text equals `text` exactly; none for any other text.
std::optional<SportsCardType> sportsCardTypeFromText(std::string_view text);

struct SportsPrompt {
  std::string original;
  std::optional<std::string> interpretation;

  static SportsPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct SportsAnswers {
  std::string text;
  std::optional<std::string> markdown;

  static SportsAnswers decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// Hexadecimal RGB texts, kept as they came; the views read them.
struct SportsColors {
  std::string primary;
  std::string secondary;

  static SportsColors decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// Web-address fields: the text of a JSON string that parses as a URL
// (relative references too); anything else fails the run.
std::string decodeURLText(const foundation::Decoder& decoder);
std::string requireURL(const foundation::KeyedDecoder& d, std::string_view key);
std::optional<std::string> optionalURL(const foundation::KeyedDecoder& d, std::string_view key);
std::vector<std::string> requireURLList(const foundation::KeyedDecoder& d, std::string_view key);
void encodeURLList(foundation::KeyedEncoder& e, std::string_view key, const std::vector<std::string>& urls);

// The web-address fields above as field codings (json_fields.h): a required
// address, an optional one (left out when absent), a required list.
struct URLCoding {
  static void read(const foundation::KeyedDecoder& d, std::string_view key, std::string& out) {
    out = requireURL(d, key);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const std::string& url) { e.set(key, url); }
};
struct OptionalURLCoding {
  static void read(const foundation::KeyedDecoder& d, std::string_view key, std::optional<std::string>& out) {
    out = optionalURL(d, key);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const std::optional<std::string>& url) {
    e.setIfPresent(key, url);
  }
};
struct URLListCoding {
  static void read(const foundation::KeyedDecoder& d, std::string_view key, std::vector<std::string>& out) {
    out = requireURLList(d, key);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const std::vector<std::string>& urls) {
    encodeURLList(e, key, urls);
  }
};

// The fields of a card kind's visuals: every kind's "images" (web
// addresses) and "colors", then the kind's own record under `key`.
template <class Visuals, class Member>
constexpr auto sportsVisualsFields(std::string_view key, Member Visuals::*member) {
  return foundation::jsonFields(foundation::codedField<URLListCoding>("images", &Visuals::images),
                                foundation::field("colors", &Visuals::colors),
                                foundation::field(key, member));
}

// The shape of all six card records: the five keys of a sports card, read
// from the answer card's own object.
template <class Visuals>
struct SportsCardRecord {
  std::string sport;
  SportsCardType variant = SportsCardType::stats;
  SportsPrompt prompt;
  SportsAnswers answer;
  Visuals visuals;

  static SportsCardRecord decode(const foundation::Decoder& decoder) {
    return foundation::decodeFields<SportsCardRecord>(decoder, fields());
  }
  void encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, fields()); }

 private:
  static constexpr auto fields() {
    return foundation::jsonFields(foundation::field("sport", &SportsCardRecord::sport),
                                  foundation::field("variant", &SportsCardRecord::variant),
                                  foundation::field("prompt", &SportsCardRecord::prompt),
                                  foundation::field("answer", &SportsCardRecord::answer),
                                  foundation::field("visuals", &SportsCardRecord::visuals));
  }
};

}  // namespace zorb::cards

namespace zorb::foundation {

template <>
struct JsonCoding<cards::SportsCardType> {
  static cards::SportsCardType decode(const Decoder& d);
  static void encode(Encoder& e, cards::SportsCardType v);
};

template <>
struct JsonCoding<cards::TeamItemMarkdown> {
  static cards::TeamItemMarkdown decode(const Decoder& d);
  static void encode(Encoder& e, const cards::TeamItemMarkdown& v);
};

}  // namespace zorb::foundation
