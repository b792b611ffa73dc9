// The names a mistyped name may have meant, for a program's "did you mean"
// after a name it does not know.
//
// Pure function; any thread.
//
//   nearestNames("strat", {"start", "stop"})   // {"start"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::cli {

// The edit distance between two words: the insertions, deletions,
// substitutions and swaps of neighbours that turn one into the other.
std::size_t editDistance(std::string_view a, std::string_view b);

// Up to `most` of `names` nearest to `name` by edit distance (insertions,
// deletions, substitutions and swaps of neighbours), nearest first, ties in
// the order of `names`: those within a quarter of the longer word, and those
// that start with `name`.
std::vector<std::string> nearestNames(std::string_view name, const std::vector<std::string>& names,
                                      std::size_t most = 3);

}  // namespace zorb::cli
