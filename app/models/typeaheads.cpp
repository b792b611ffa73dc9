/*
 * Turns a suggestion response into a flat list of completions, and holds the limits that decide
 * which texts are looked up. Decoding follows the nesting of the JSON: response, groups,
 * suggestions, each level reading its own keys. The nested response is then flattened by
 * typeaheads(), and result() pairs that list with the query the service reported. The config is
 * read separately and shares no state with the response.
 */
#include "app/models/typeaheads.h"

#include "app/models/json_records.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

using Response = BindTypeaheadsResponse;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

Typeahead Typeahead::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  Typeahead t;
  t.query = d.require<std::string>("query");
  t.img = d.optional<std::string>("img");
  // The text is matched to an enumerator through the RawEnum table at the end of the header, so a
  // new result type needs a row there as well.
  t.type = d.require<ResultType>("type");
  return t;
}

void Typeahead::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("query", query);
  e.setIfPresent("img", img);
  e.set("type", type);
}

Response::SuggestionGroup::SearchSuggestion Response::SuggestionGroup::SearchSuggestion::decode(
    const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  SearchSuggestion s;
  // All four keys are optional, so a suggestion lacking some of them still decodes; the one
  // without a query is dropped later, in typeaheads().
  s.url = d.optional<std::string>("url");
  s.displayText = d.optional<std::string>("displayText");
  s.query = d.optional<std::string>("query");
  s.searchKind = d.optional<std::string>("searchKind");
  return s;
}

void Response::SuggestionGroup::SearchSuggestion::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("url", url);
  e.setIfPresent("displayText", displayText);
  e.setIfPresent("query", query);
  e.setIfPresent("searchKind", searchKind);
}

Response::SuggestionGroup Response::SuggestionGroup::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  SuggestionGroup g;
  g.name = d.optional<std::string>("name");
  g.searchSuggestions = d.optional<std::vector<SearchSuggestion>>("searchSuggestions");
  return g;
}

void Response::SuggestionGroup::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("name", name);
  e.setIfPresent("searchSuggestions", searchSuggestions);
}

Response::QueryContext Response::QueryContext::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  return QueryContext{d.optional<std::string>("originalQuery")};
}

void Response::QueryContext::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("originalQuery", originalQuery);
}

Response Response::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  Response r;
  // The groups are the one required part of the response. An empty list is valid and leads to no
  // completions.
  r.suggestionGroups = d.require<std::vector<SuggestionGroup>>("suggestionGroups");
  r.queryContext = d.optional<QueryContext>("queryContext");
  return r;
}

void Response::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("suggestionGroups", suggestionGroups);
  e.setIfPresent("queryContext", queryContext);
}

std::vector<Typeahead> Response::typeaheads() const {
  std::vector<Typeahead> out;
  for (const auto& group : suggestionGroups) {
    // A group may come without a list, and dereferencing the empty optional would be undefined
    // behaviour, so the check must stay ahead of the inner loop.
    if (!group.searchSuggestions) continue;
    for (const auto& suggestion : *group.searchSuggestions) {
      // Only the query is carried over; the display text and URL are left behind, and the image is
      // none. Groups holding "a", one without a query, then "b" and "a" give "a", "b", "a":
      // duplicates stay.
      if (suggestion.query) out.push_back(Typeahead{*suggestion.query, std::nullopt, Typeahead::ResultType::typeahead});
    }
  }
  return out;
}

Typeaheads Response::result() const {
  std::string original;
  // Both levels are tested because the context can be present without its query. In either case
  // the original stays empty, and the completions are returned all the same.
  if (queryContext && queryContext->originalQuery) original = *queryContext->originalQuery;
  return Typeaheads{std::move(original), typeaheads()};
}

bool TypeaheadsConfig::looksUp(std::string_view text) const {
  // Counts graphemes, not bytes, so an accented letter stored as several bytes uses up one
  // character of the limit. The cast to a signed type keeps the comparisons below signed, like the
  // limits. With the defaults 3 and 50, a text of 2 is refused, 3 and 50 are accepted, and 51 is
  // refused.
  const auto count = static_cast<std::int64_t>(graphemeCount(text));
  return count >= minCharacters && count <= maxCharacters;
}

TypeaheadsConfig TypeaheadsConfig::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  TypeaheadsConfig c;
  // Each of the six keys is required, so the member defaults never fill a gap in a partial config;
  // they serve a config built without decoding.
  c.minCharacters = d.require<std::int64_t>("minCharacters");
  c.maxCharacters = d.require<std::int64_t>("maxCharacters");
  c.debounceTime = d.require<double>("debounceTime");
  c.sendMessageOnSelection = d.require<bool>("sendMessageOnSelection");
  c.provider = d.require<Provider>("provider");
  c.includeAnswers = d.require<bool>("includeAnswers");
  return c;
}

void TypeaheadsConfig::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("minCharacters", minCharacters);
  e.set("maxCharacters", maxCharacters);
  e.set("debounceTime", debounceTime);
  e.set("sendMessageOnSelection", sendMessageOnSelection);
  e.set("provider", provider);
  e.set("includeAnswers", includeAnswers);
}

std::optional<TypeaheadsConfig> TypeaheadsConfig::fromDynamicConfig(const Json& value,
                                                                    const ModelLogger& log) {
  return readDynamicConfig<TypeaheadsConfig>(
      value,
      {.invalidObjectPrefix = "Invalid TypeaheadsConfig JSON object: ",
       .decodeFailurePrefix = "Error decoding typeaheads config: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

}  // namespace zorb::models
