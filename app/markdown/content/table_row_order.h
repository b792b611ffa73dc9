// TableRowOrder: the order of a table's rows when sorted by one column. A
// key that the C library reads whole as a number (C locale, no leading
// white space, nothing after it; "nan" excepted) sorts numerically; other
// keys sort by their Unicode scalar values after NFC normalisation (no
// locale, no case folding: "B" before "a", "10" before "9" as text).
// Numbers among themselves and texts among themselves follow those rules;
// across the two the order is fixed (empty keys, then numbers, then other
// texts), so the comparison is a strict weak ordering for any mix of keys
// and a sort can never meet a cycle. Rows whose keys are equivalent keep
// their document order in both directions.
//
// Pure functions; any thread.
//
//   std::vector<std::size_t> order = TableRowOrder::sorted({"10", "9", "2.5"}, true);   // {2, 1, 0}
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorb::markdown {

class TableRowOrder {
 public:
  struct Key {
    enum class Kind { empty, number, text };
    Kind kind = Kind::empty;
    double number = 0;
    std::string text;  // NFC
  };

  // The number `key` reads as, or none.
  static std::optional<double> number(const std::string& key);
  static Key key(const std::string& text);
  // Whether `a` comes before `b` in ascending order.
  static bool precedes(const Key& a, const Key& b);
  // Row positions in sorted order; stable.
  static std::vector<std::size_t> sorted(const std::vector<std::string>& keys, bool ascending);
};

}  // namespace zorb::markdown
