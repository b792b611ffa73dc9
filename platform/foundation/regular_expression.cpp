/*
 * Runs ICU regular expressions and reports where they matched as plain index ranges. Compiling
 * turns the options into ICU flags and keeps one pattern, which copies of the object share; each
 * matching call makes its own matcher, where the state of the search lives. UTF-8 input is
 * converted to UTF-16 first, and positions are copied out of the matcher, so results do not refer
 * to the text. Outside compiling and template replacement, an ICU failure shows up as fewer or no
 * results rather than as an error.
 */
#include "platform/foundation/regular_expression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/foundation/unicode_text.h"

namespace zorb::foundation {

// Defined here so that the header needs no ICU includes.
struct RegularExpression::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// The caller's buffer must outlive the returned string. A matcher in turn keeps a reference to
// that string, which is why callers hold it in a named local for as long as they match.
icu::UnicodeString aliasOf(std::u16string_view text) {
  // Read-only alias: no copy of the caller's text.
  return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Expects a matcher that stands on a match, since ICU reports positions only then.
RegexMatch matchOf(const icu::RegexMatcher& matcher) {
  RegexMatch m;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t groups = matcher.groupCount();
  m.ranges.reserve(static_cast<std::size_t>(groups) + 1);
  for (int32_t g = 0; g <= groups; ++g) {
    const int32_t start = matcher.start(g, status);
    const int32_t end = matcher.end(g, status);
    // A group that took no part has start -1. It still gets an entry, so that indexes stay equal
    // to group numbers: "(a)|(b)" on "b" gives {0, 1}, not found, {0, 1}. The status is reset so
    // one failure does not spoil the groups after it.
    if (U_FAILURE(status) || start < 0) {
      m.ranges.push_back(TextRange{});
      status = U_ZERO_ERROR;
    } else {
      // ICU's end is exclusive, so start 5 and end 6 become {5, 1}.
      m.ranges.push_back(TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
    }
  }
  return m;
}

}  // namespace

// Converts the whole text on each call, so for many ranges of a long text it is cheaper to convert
// once and slice the UTF-16.
std::string substring(std::string_view utf8, TextRange range) {
  if (!range.found()) return {};
  const std::u16string text = utf8ToUtf16(utf8);
  // Compares the length with what is left after the location, because location + length could wrap
  // around for huge values.
  if (range.location > text.size() || range.length > text.size() - range.location) return {};
  return utf16ToUtf8(std::u16string_view(text).substr(range.location, range.length));
}

Result<RegularExpression> RegularExpression::compile(std::string_view pattern, RegexOptions options) {
  uint32_t flags = 0;
  if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options.allowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  if (options.ignoreMetacharacters) flags |= UREGEX_LITERAL;
  if (options.dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options.anchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options.useUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
  if (options.useUnicodeWordBoundaries) flags |= UREGEX_UWORD;
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  auto compiled = std::make_shared<Compiled>();
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  // ICU hands over ownership of the new pattern, and the pointer takes it before the status is
  // examined.
  compiled->pattern.reset(icu::RegexPattern::compile(source, flags, where, status));
  if (U_FAILURE(status) || !compiled->pattern) {
    return Error("regex", "invalid pattern \"" + std::string(pattern) + "\": " + u_errorName(status) +
                              " at offset " + std::to_string(where.offset));
  }
  return RegularExpression(std::string(pattern), std::move(compiled));
}

// ICU offers the group count on a matcher, so one is made without input just to ask. The whole
// match is not counted: "(a)(b)" gives 2.
std::size_t RegularExpression::numberOfCaptureGroups() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
  return U_FAILURE(status) ? 0 : static_cast<std::size_t>(matcher->groupCount());
}

std::vector<RegexMatch> RegularExpression::matches(std::u16string_view text, std::optional<TextRange> range) const {
  std::vector<RegexMatch> out;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = aliasOf(text);
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return out;
  if (range) {
    if (!range->found() || range->location > text.size() || range->length > text.size() - range->location) return out;
    // The search stays inside the region, and by ICU's default "^" and "$" match at its edges:
    // "^b" finds a match in "ab" for the range {1, 1}.
    matcher->region(static_cast<int64_t>(range->location), static_cast<int64_t>(range->end()), status);
    if (U_FAILURE(status)) return out;
  }
  while (matcher->find(status) && U_SUCCESS(status)) out.push_back(matchOf(*matcher));
  return out;
}

std::vector<RegexMatch> RegularExpression::matches(std::string_view utf8, std::optional<TextRange> range) const {
  // The converted text is a temporary that lives until this call returns, which is enough because
  // matches hold only numbers. `range` counts UTF-16 units here too, not UTF-8 bytes.
  return matches(std::u16string_view(utf8ToUtf16(utf8)), range);
}

std::optional<RegexMatch> RegularExpression::firstMatch(std::u16string_view text, std::optional<TextRange> range) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = aliasOf(text);
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return std::nullopt;
  if (range) {
    if (!range->found() || range->location > text.size() || range->length > text.size() - range->location) {
      return std::nullopt;
    }
    matcher->region(static_cast<int64_t>(range->location), static_cast<int64_t>(range->end()), status);
  }
  // The status is read again after find, since the search itself can fail partway.
  if (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) return matchOf(*matcher);
  return std::nullopt;
}

std::optional<RegexMatch> RegularExpression::firstMatch(std::string_view utf8, std::optional<TextRange> range) const {
  const std::u16string text = utf8ToUtf16(utf8);
  return firstMatch(std::u16string_view(text), range);
}

bool RegularExpression::matchesEntirely(std::string_view utf8) const {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = utf8ToUtf16(utf8);
  const icu::UnicodeString input = aliasOf(text);
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  // ICU tries alternatives until one spans the whole input, so "a|ab" accepts "ab" although a
  // plain find would stop at "a".
  return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

Result<std::string> RegularExpression::replacingMatches(std::string_view utf8,
                                                       std::string_view replacementTemplate) const {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = utf8ToUtf16(utf8);
  const icu::UnicodeString input = aliasOf(text);
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return Error("regex", u_errorName(status));
  const icu::UnicodeString replacement = icu::UnicodeString::fromUTF8(
      icu::StringPiece(replacementTemplate.data(), static_cast<int32_t>(replacementTemplate.size())));
  const icu::UnicodeString result = matcher->replaceAll(replacement, status);
  if (U_FAILURE(status)) {
    return Error("regex", "invalid replacement template \"" + std::string(replacementTemplate) + "\": " +
                              u_errorName(status));
  }
  std::string out;
  result.toUTF8String(out);
  return out;
}

// What the callback returns is inserted as it is, so "$1" in it has no special meaning.
std::string RegularExpression::replacingMatches(
    std::string_view utf8, const std::function<std::string(std::u16string_view, const RegexMatch&)>& replacement) const {
  const std::u16string text = utf8ToUtf16(utf8);
  std::u16string out;
  std::size_t copied = 0;
  for (const RegexMatch& m : matches(std::u16string_view(text))) {
    const TextRange whole = m.range();
    // Copies the text between the previous match and this one. Matches come in order without
    // overlap, so the difference cannot go below zero. An empty match drops nothing: "x*" on "a"
    // matches at 0 and 1, and replacing with "-" gives "-a-".
    out.append(text, copied, whole.location - copied);
    out += utf8ToUtf16(replacement(text, m));
    copied = whole.end();
  }
  // Adds the tail after the last match, or the whole text when there was none.
  out.append(text, copied, std::u16string::npos);
  return utf16ToUtf8(out);
}

}  // namespace zorb::foundation
