/*
 * Sorts row positions rather than the texts: each text is turned once into a typed key, and a
 * stable sort compares those keys by kind first and by value within a kind.
 */
#include "app/markdown/content/table_row_order.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <numeric>

#include "platform/foundation/unicode_text.h"

namespace zorb::markdown {

namespace {

// Made once and kept for the process, so a program-wide locale with a decimal comma cannot change
// how keys are read.
locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<double> TableRowOrder::number(const std::string& key) {
  // `strtod_l` would skip leading white space, and an empty key would pass the check on `end` as
  // 0, so both are turned away first.
  if (key.empty() || isSpace(key.front())) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(key.c_str(), &end, cLocale());
  // "12%" and "1,000" stop early and sort as text, while "1e3" and "0x10" are read whole, as 1000
  // and 16.
  if (end != key.c_str() + key.size()) return std::nullopt;
  // Not-a-number equals nothing, itself included: it sorts as text.
  if (std::isnan(value)) return std::nullopt;
  return value;
}

TableRowOrder::Key TableRowOrder::key(const std::string& text) {
  if (text.empty()) return {};
  if (std::optional<double> n = number(text)) return {Key::Kind::number, *n, {}};
  return {Key::Kind::text, 0, foundation::toNfc(text)};
}

bool TableRowOrder::precedes(const Key& a, const Key& b) {
  // Relies on the order in which `Kind` lists its values; reordering them reorders the rows.
  if (a.kind != b.kind) return a.kind < b.kind;
  switch (a.kind) {
    case Key::Kind::empty: return false;
    case Key::Kind::number: return a.number < b.number;
    case Key::Kind::text: return a.text < b.text;  // UTF-8 bytes order as scalar values do
  }
  return false;
}

std::vector<std::size_t> TableRowOrder::sorted(const std::vector<std::string>& texts, bool ascending) {
  std::vector<Key> keys;
  keys.reserve(texts.size());
  for (const std::string& t : texts) keys.push_back(key(t));
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    // Descending swaps the arguments instead of reversing the result, which keeps equal rows in
    // document order: {"b", "a", "b"} gives {0, 2, 1}, not {2, 0, 1}. Empty keys then come last.
    return ascending ? precedes(keys[x], keys[y]) : precedes(keys[y], keys[x]);
  });
  return order;
}

}  // namespace zorb::markdown
