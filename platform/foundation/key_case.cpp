/*
 * Converts keys one way by splitting at underscores and the other way by looking for case changes.
 * Both first cut off the outer underscores with split, work on the core alone and put the outer
 * ones back. The two are not exact inverses: "userID" becomes "user_id", which comes back as
 * "userId".
 */
#include "platform/foundation/key_case.h"

namespace zorb::foundation {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits off leading and trailing underscores, which both conversions keep.
struct Parts {
  std::string_view leading, core, trailing;
};

Parts split(std::string_view key) {
  const std::size_t first = key.find_first_not_of('_');
  // A key of underscores alone, or an empty one, counts as all leading; going on with npos would
  // make substr throw.
  if (first == std::string_view::npos) return {key, {}, {}};
  const std::size_t last = key.find_last_not_of('_');
  return {key.substr(0, first), key.substr(first, last - first + 1), key.substr(last + 1)};
}

}  // namespace

std::string keyFromSnakeCase(std::string_view key) {
  const Parts p = split(key);
  if (p.core.find('_') == std::string_view::npos) return std::string(key);
  std::string out(p.leading);
  bool firstWord = true;
  std::size_t pos = 0;
  while (pos <= p.core.size()) {
    std::size_t end = p.core.find('_', pos);
    if (end == std::string_view::npos) end = p.core.size();
    const std::string_view word = p.core.substr(pos, end - pos);
    // Doubled inner underscores give empty words, which are skipped: "user__id" becomes "userId".
    if (!word.empty()) {
      if (firstWord) {
        // The first word keeps its case, so "URL_value" gives "URLValue".
        out += word;
        firstWord = false;
      } else {
        out += toUpper(word[0]);
        for (std::size_t i = 1; i < word.size(); ++i) out += toLower(word[i]);
      }
    }
    pos = end + 1;
  }
  out += p.trailing;
  return out;
}

std::string keyToSnakeCase(std::string_view key) {
  const Parts p = split(key);
  std::string out(p.leading);
  const std::string_view s = p.core;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (isUpper(c) && i > 0) {
      const char prev = s[i - 1];
      const bool afterLower = isLower(prev) || isDigit(prev);
      // In "myURLValue" the V follows L and precedes a, so it opens a new word; R and L do not,
      // being followed by upper case.
      const bool endsRun = isUpper(prev) && i + 1 < s.size() && isLower(s[i + 1]);
      if ((afterLower || endsRun) && out.back() != '_') out += '_';
    }
    out += toLower(c);
  }
  out += p.trailing;
  return out;
}

}  // namespace zorb::foundation
