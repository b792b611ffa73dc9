// Typeaheads: completions of the text being typed, from the web-search
// suggestion service (decoded from its response) or from the assistant's
// backend, and the config "ios_typeaheads_config" that picks the provider and
// tunes the lookups.
//
// Plain values. Required keys are written always, optional ones only when
// set; unknown keys are ignored. The config has six required keys and falls
// back whole to its defaults.
//
//   auto response = JsonDecoder().decode<BindTypeaheadsResponse>(body);
//   Typeaheads result = response->result();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct Typeahead {
  enum class ResultType { typeahead, answer };

  std::string query;
  std::optional<std::string> img;
  ResultType type = ResultType::typeahead;

  static Typeahead decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const Typeahead&, const Typeahead&) = default;
};

struct Typeaheads {
  std::string original;
  std::vector<Typeahead> typeaheads;
  friend bool operator==(const Typeaheads&, const Typeaheads&) = default;
};

struct BindTypeaheadsResponse {
  struct SuggestionGroup {
    struct SearchSuggestion {
      std::optional<std::string> url;
      std::optional<std::string> displayText;
      std::optional<std::string> query;
      std::optional<std::string> searchKind;

      static SearchSuggestion decode(const foundation::Decoder& decoder);
      void encode(foundation::Encoder& encoder) const;
    };
    std::optional<std::string> name;
    std::optional<std::vector<SearchSuggestion>> searchSuggestions;

    static SuggestionGroup decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };
  struct QueryContext {
    std::optional<std::string> originalQuery;

    static QueryContext decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };

  std::vector<SuggestionGroup> suggestionGroups;
  std::optional<QueryContext> queryContext;

  // Every suggestion with a query, groups and suggestions in order, as plain
  // completions.
  std::vector<Typeahead> typeaheads() const;
  // The typeaheads with the original query ("" when not reported).
  Typeaheads result() const;

  static BindTypeaheadsResponse decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct TypeaheadsConfig {
  enum class Provider { bing, zorb };

  std::int64_t minCharacters = 3;
  std::int64_t maxCharacters = 50;
  double debounceTime = 0.15;
  bool sendMessageOnSelection = true;
  Provider provider = Provider::bing;
  bool includeAnswers = true;

  // Whether a text is looked up: its length in characters lies between
  // `minCharacters` and `maxCharacters`, both included.
  bool looksUp(std::string_view text) const;

  static std::optional<TypeaheadsConfig> fromDynamicConfig(const foundation::Json& value,
                                                           const ModelLogger& log);

  static TypeaheadsConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const TypeaheadsConfig&, const TypeaheadsConfig&) = default;
};

}  // namespace zorb::models

template <>
struct zorb::foundation::RawEnum<zorb::models::Typeahead::ResultType> {
  using T = zorb::models::Typeahead::ResultType;
  static constexpr std::pair<T, std::string_view> kValues[] = {{T::typeahead, "typeahead"},
                                                               {T::answer, "answer"}};
};

template <>
struct zorb::foundation::RawEnum<zorb::models::TypeaheadsConfig::Provider> {
  using T = zorb::models::TypeaheadsConfig::Provider;
  static constexpr std::pair<T, std::string_view> kValues[] = {{T::bing, "bing"}, {T::zorb, "zorb"}};
};
