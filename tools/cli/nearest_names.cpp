/*
 * Ranks names by an edit distance worked out over three rolling rows, then returns the best of
 * those near enough. Bytes are compared, so case counts and one accented UTF-8 letter can cost
 * several edits.
 */
#include "tools/cli/nearest_names.h"

#include <algorithm>
#include <utility>

namespace zorb::cli {

std::size_t editDistance(std::string_view a, std::string_view b) {
  // The optimal string alignment distance, one row at a time.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // Neighbours swapped: "strat" to "start" costs 1 through the row two back, where
      // substitutions would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Afterwards `previous` is the row just filled and `before` the one above it; `current` holds
    // stale values to overwrite.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::vector<std::string> nearestNames(std::string_view name, const std::vector<std::string>& names, std::size_t most) {
  std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, index
  for (std::size_t i = 0; i < names.size(); ++i) {
    // One edit passes the quarter test only from four letters up: 1 * 4 <= 4, but not <= 3.
    const std::size_t d = editDistance(name, names[i]);
    // Near: within a quarter of the longer word, or the start of a name.
    if (d * 4 <= std::max(name.size(), names[i].size()) || (!name.empty() && names[i].starts_with(name))) {
      ranked.emplace_back(d, i);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (std::size_t k = 0; k < ranked.size() && k < most; ++k) nearest.push_back(names[ranked[k].second]);
  return nearest;
}

}  // namespace zorb::cli
