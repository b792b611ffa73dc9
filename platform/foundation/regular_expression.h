// RegularExpression: an ICU regular expression compiled once and used many
// times, with match ranges in UTF-16 code units (location + length), the
// unit in which the app's text ranges are counted.
//
// Text may be given as UTF-8 (converted per call) or UTF-16. Each match
// holds the range of the whole match and of every capture group; a group
// that took no part has location kNotFound. Replacement templates use "$1"
// for groups and "\\$" for a literal dollar sign.
//
// Threading: a compiled expression is immutable; several threads may match
// with the same one at once.
//
// Example:
//   auto re = RegularExpression::compile(R"(\[(\d+)\])");
//   for (const RegexMatch& m : re->matches("see [1] and [23]")) {
//     TextRange number = m.range(1);   // {5, 1}, then {13, 2}
//   }
//   re->replacingMatches("see [1]", "($1)");   // Result holding "see (1)"
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::foundation {

// A range of UTF-16 code units.
struct TextRange {
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  std::size_t location = kNotFound;
  std::size_t length = 0;

  bool found() const { return location != kNotFound; }
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The UTF-8 text of a UTF-16 range of `utf8`; empty for a range not found
// or outside the text.
std::string substring(std::string_view utf8, TextRange range);

struct RegexMatch {
  // Index 0 is the whole match; 1... the capture groups.
  std::vector<TextRange> ranges;
  TextRange range(std::size_t group = 0) const { return group < ranges.size() ? ranges[group] : TextRange{}; }
};

struct RegexOptions {
  bool caseInsensitive = false;
  bool allowCommentsAndWhitespace = false;
  bool ignoreMetacharacters = false;  // the pattern is literal text
  bool dotMatchesLineSeparators = false;
  bool anchorsMatchLines = false;
  bool useUnixLineSeparators = false;
  bool useUnicodeWordBoundaries = false;
};

class RegularExpression {
 public:
  // A bad pattern is an error of domain "regex" naming ICU's reason and offset.
  static Result<RegularExpression> compile(std::string_view pattern, RegexOptions options = {});

  const std::string& pattern() const { return pattern_; }
  std::size_t numberOfCaptureGroups() const;

  // Matches in `range` of the text (the whole text when not given).
  std::vector<RegexMatch> matches(std::u16string_view text, std::optional<TextRange> range = {}) const;
  std::vector<RegexMatch> matches(std::string_view utf8, std::optional<TextRange> range = {}) const;
  std::optional<RegexMatch> firstMatch(std::u16string_view text, std::optional<TextRange> range = {}) const;
  std::optional<RegexMatch> firstMatch(std::string_view utf8, std::optional<TextRange> range = {}) const;
  std::size_t numberOfMatches(std::string_view utf8) const { return matches(utf8).size(); }
  // Whether the whole text matches.
  bool matchesEntirely(std::string_view utf8) const;

  // Every match replaced by the template with its groups filled in; a
  // template naming a group the pattern lacks is an error.
  Result<std::string> replacingMatches(std::string_view utf8, std::string_view replacementTemplate) const;
  // Every match replaced by what `replacement` returns for it (given the
  // UTF-16 text and the match).
  std::string replacingMatches(std::string_view utf8,
                               const std::function<std::string(std::u16string_view, const RegexMatch&)>& replacement) const;

 private:
  struct Compiled;
  RegularExpression(std::string pattern, std::shared_ptr<const Compiled> compiled)
      : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}

  std::string pattern_;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace zorb::foundation
