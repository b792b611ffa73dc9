// Small text and collection helpers shared across screens: web addresses in
// a text, trimming of whitespace and line breaks, the first index where two
// arrays differ, and order-keeping de-duplication.
//
// Pure functions; any thread.
//
//   for (const auto& link : extractURLs(message)) attachPreview(link);
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::appui {

// http(s) addresses in order of appearance.
std::vector<std::string> extractURLs(std::string_view text);

// Without leading and trailing whitespace and line breaks (CR LF, LF, VT, FF,
// CR, U+0085, U+2028, U+2029 and Unicode spaces); inner ones stay.
std::string trimmed(std::string_view text);

// The first index where the arrays differ; the shorter length when one is a
// prefix of the other; empty when they are equal.
template <class T>
std::optional<std::size_t> firstDifferenceIndex(const std::vector<T>& a, const std::vector<T>& b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shorter; ++i) {
    if (!(a[i] == b[i])) return i;
  }
  if (a.size() == b.size()) return std::nullopt;
  return shorter;
}

// The first occurrence of each element, in order.
template <class T>
std::vector<T> removingDuplicates(const std::vector<T>& items) {
  std::set<T> seen;
  std::vector<T> out;
  for (const auto& item : items) {
    if (seen.insert(item).second) out.push_back(item);
  }
  return out;
}

}  // namespace zorb::appui
