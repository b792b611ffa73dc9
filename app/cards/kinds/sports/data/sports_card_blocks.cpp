/*
 * Implements the coding shared by all sports cards: the kind names, the small text records and the
 * web-address fields. Failures are recorded in the decoder, not returned, so each helper gives
 * back an empty filler value and callers must ask failed() before using it. The address helpers
 * all end in decodeURLText, which makes the actual check; the others decide what a missing key or
 * a null means.
 */
#include "app/cards/kinds/sports/data/sports_card_blocks.h"

#include <array>
#include <utility>

namespace zorb::cards {

namespace {

using foundation::field;

constexpr auto kSportsPromptFields = foundation::jsonFields(
    field("original", &SportsPrompt::original),
    field("interpretation", &SportsPrompt::interpretation));

constexpr auto kSportsAnswersFields = foundation::jsonFields(
    field("text", &SportsAnswers::text),
    field("markdown", &SportsAnswers::markdown));

constexpr auto kSportsColorsFields = foundation::jsonFields(
    field("primary", &SportsColors::primary),
    field("secondary", &SportsColors::secondary));

constexpr auto kTeamItemMarkdownFields = foundation::jsonFields(
    field("scope", &TeamItemMarkdown::scope),
    field("table", &TeamItemMarkdown::table));

// These texts are what the payload's "variant" holds, so changing one makes existing cards of that
// kind undecodable. Both lookups below search this table, so a new kind needs a row here to be
// read or written.
constexpr std::array<std::pair<SportsCardType, std::string_view>, 6> kTypeTexts{{
    {SportsCardType::stats, "SportsStatsCard"},
    {SportsCardType::team, "SportsTeamCard"},
    {SportsCardType::player, "SportsPlayerCard"},
    {SportsCardType::schedule, "SportsScheduleCard"},
    {SportsCardType::boxscore, "SportsBoxscoreCard"},
    {SportsCardType::standings, "SportsStandingsCard"},
}};

}  // namespace

std::string_view sportsCardTypeText(SportsCardType type) {
  for (const auto& [t, text] : kTypeTexts) {
    if (t == type) return text;
  }
  // Reached only for a value without a row in the table.
  return {};
}

std::optional<SportsCardType> sportsCardTypeFromText(std::string_view text) {
  for (const auto& [t, name] : kTypeTexts) {
    if (name == text) return t;
  }
  return std::nullopt;
}

SportsPrompt SportsPrompt::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<SportsPrompt>(decoder, kSportsPromptFields);
}

void SportsPrompt::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kSportsPromptFields);
}

SportsAnswers SportsAnswers::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<SportsAnswers>(decoder, kSportsAnswersFields);
}

void SportsAnswers::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kSportsAnswersFields);
}

SportsColors SportsColors::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<SportsColors>(decoder, kSportsColorsFields);
}

void SportsColors::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kSportsColorsFields);
}

std::string decodeURLText(const foundation::Decoder& decoder) {
  if (decoder.failed()) return {};
  // Must come first, since get_ref on a JSON value that is not a string throws instead of
  // recording a failure.
  if (!decoder.json().is_string()) {
    decoder.failTypeMismatch("URL (string)");
    return {};
  }
  const std::string& text = decoder.json().get_ref<const std::string&>();
  // The empty text is no address, whatever the parser would make of it.
  if (text.empty() || !foundation::Url::parse(text).ok()) {
    decoder.fail(foundation::CodingErrorKind::kDataCorrupted, "Invalid URL string.");
    return {};
  }
  // Returns the text as received, not a form rebuilt from the parsed URL, so encoding writes back
  // the same characters.
  return text;
}

std::string requireURL(const foundation::KeyedDecoder& d, std::string_view key) {
  if (d.failed()) return {};
  std::optional<foundation::Decoder> at = d.at(key);
  if (!at) {
    (void)d.require<std::string>(key);  // records the key-not-found failure
    return {};
  }
  if (at->isNull()) {
    at->failTypeMismatch("URL (string)");
    return {};
  }
  return decodeURLText(*at);
}

std::optional<std::string> optionalURL(const foundation::KeyedDecoder& d, std::string_view key) {
  // Also guards the dereference on the next line: a key that is present and not null has a decoder
  // to give.
  if (d.failed() || d.isAbsentOrNull(key)) return std::nullopt;
  std::string text = decodeURLText(*d.at(key));
  // On failure the text is the empty filler; without this check it would come back as a present
  // but empty address.
  if (d.failed()) return std::nullopt;
  return text;
}

std::vector<std::string> requireURLList(const foundation::KeyedDecoder& d, std::string_view key) {
  if (d.failed()) return {};
  std::optional<foundation::Decoder> at = d.at(key);
  if (!at) {
    (void)d.require<std::vector<std::string>>(key);
    return {};
  }
  foundation::UnkeyedDecoder list(*at);
  std::vector<std::string> out;
  // Stops at the first bad element. For a list of a good path, an empty text and another path, the
  // second element records the failure and adds an empty filler, and the third is never read.
  while (!list.isAtEnd() && !list.failed()) {
    foundation::Decoder element = list.next();
    if (element.isNull()) {
      element.failTypeMismatch("URL (string)");
      break;
    }
    out.push_back(decodeURLText(element));
  }
  // Drops the whole list, the good addresses before the failure included.
  if (d.failed()) return {};
  return out;
}

void encodeURLList(foundation::KeyedEncoder& e, std::string_view key, const std::vector<std::string>& urls) {
  e.set(key, urls);
}

}  // namespace zorb::cards

namespace zorb::foundation {

cards::SportsCardType JsonCoding<cards::SportsCardType>::decode(const Decoder& d) {
  if (!d.json().is_string()) {
    d.failTypeMismatch("SportsCardType");
    // A filler, not a default kind; the recorded failure is what counts.
    return cards::SportsCardType::stats;
  }
  const std::string& text = d.json().get_ref<const std::string&>();
  // The match is exact and case-sensitive, so "SportsStatCard" is refused although it is one
  // letter short of a known kind.
  if (std::optional<cards::SportsCardType> type = cards::sportsCardTypeFromText(text)) return *type;
  d.fail(CodingErrorKind::kDataCorrupted, "Cannot initialize SportsCardType from invalid String value " + text);
  return cards::SportsCardType::stats;
}

void JsonCoding<cards::SportsCardType>::encode(Encoder& e, cards::SportsCardType v) {
  e.json() = std::string(cards::sportsCardTypeText(v));
}

cards::TeamItemMarkdown JsonCoding<cards::TeamItemMarkdown>::decode(const Decoder& decoder) {
  return decodeFields<cards::TeamItemMarkdown>(decoder, cards::kTeamItemMarkdownFields);
}

void JsonCoding<cards::TeamItemMarkdown>::encode(Encoder& encoder, const cards::TeamItemMarkdown& v) {
  encodeFields(encoder, v, cards::kTeamItemMarkdownFields);
}

}  // namespace zorb::foundation
