/*
 * Checks the order of table rows from their keys: which keys count as numbers, how numbers and
 * text sort in both directions, and that the comparison is consistent for any mix in a varied
 * pool. TableRowOrder::sorted returns row indexes, not texts, so equal keys can be told apart by
 * position.
 */
#include "app/markdown/content/table_row_order.h"

#include <gtest/gtest.h>

#include <random>

namespace zorb::markdown {
namespace {

// Turns the sorted indexes back into keys, so that expectations can be written as texts.
std::vector<std::string> sortedKeys(const std::vector<std::string>& keys, bool ascending) {
  std::vector<std::string> out;
  for (std::size_t i : TableRowOrder::sorted(keys, ascending)) out.push_back(keys[i]);
  return out;
}

// Signs, exponents, hexadecimal and infinities are accepted. Spaces, units and thousands
// separators make the key text, and so does "nan", which has no place among numbers.
TEST(TableRowOrderTest, KeysReadAsNumbersOnlyWhenTheWholeKeyIsOne) {
  const struct {
    std::string key;
    std::optional<double> number;
  } cases[] = {
      {"10", 10},       {"-2.5", -2.5},          {"+3", 3},          {"1e3", 1000},      {"0x10", 16},
      {"inf", INFINITY}, {"-Infinity", -INFINITY}, {"nan", std::nullopt}, {"NaN", std::nullopt},
      {"10%", std::nullopt}, {"1,000", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
      {"$5", std::nullopt}, {"", std::nullopt},    {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TableRowOrder::number(c.key), c.number) << c.key;
}

TEST(TableRowOrderTest, SortsLikeTheTableRulesWhereverTheyAgree) {
  const struct {
    std::vector<std::string> keys;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
  } cases[] = {
      {{"10", "9", "2.5"}, {"2.5", "9", "10"}, {"10", "9", "2.5"}},
      {{"9%", "10%"}, {"10%", "9%"}, {"9%", "10%"}},
      {{"b", "B", "a"}, {"B", "a", "b"}, {"b", "a", "B"}},
      {{"1,000", "x200"}, {"1,000", "x200"}, {"x200", "1,000"}},
      {{"pear", "", "apple"}, {"", "apple", "pear"}, {"pear", "apple", ""}},
      // Canonically equal texts are equal keys: document order in both directions.
      {{"e\xCC\x81", "\xC3\xA9"}, {"e\xCC\x81", "\xC3\xA9"}, {"e\xCC\x81", "\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    // "9%" and "10%" are text, so "10%" comes first ascending because "1" is before "9".
    EXPECT_EQ(sortedKeys(c.keys, true), c.ascending);
    EXPECT_EQ(sortedKeys(c.keys, false), c.descending);
  }
}

TEST(TableRowOrderTest, EqualKeysKeepDocumentOrderInBothDirections) {
  const std::vector<std::string> keys{"2", "1", "2.0", "1"};
  EXPECT_EQ(TableRowOrder::sorted(keys, true), (std::vector<std::size_t>{1, 3, 0, 2}));
  // Descending is not the ascending list reversed, which would be 2, 0, 3, 1. "2" and "2.0" are
  // the same number and keep the order 0, 2.
  EXPECT_EQ(TableRowOrder::sorted(keys, false), (std::vector<std::size_t>{0, 2, 1, 3}));
}

// Mixed numeric and text keys ordered by "numbers when both are, text
// otherwise" go round in a circle (9 < 10 as numbers, "10" < "1x" and
// "1x" < "9" as text); "nan" equals every number. The order used is a strict
// weak ordering for any mix, so sorting is well defined and shows each row
// once.
TEST(TableRowOrderTest, MixedAndNotANumberKeysNeverMakeACycle) {
  const std::vector<std::string> pool{"9", "10", "1x", "nan", "NAN", "", "-1", "inf", "a", "B", "2.5", "10%", "0x1A", " 3"};
  std::vector<TableRowOrder::Key> keys;
  for (const std::string& k : pool) keys.push_back(TableRowOrder::key(k));
  auto less = [&](std::size_t a, std::size_t b) { return TableRowOrder::precedes(keys[a], keys[b]); };
  // Two keys are equivalent when neither comes before the other.
  auto equivalent = [&](std::size_t a, std::size_t b) { return !less(a, b) && !less(b, a); };
  for (std::size_t a = 0; a < keys.size(); ++a) {
    EXPECT_FALSE(less(a, a)) << pool[a];
    for (std::size_t b = 0; b < keys.size(); ++b) {
      for (std::size_t c = 0; c < keys.size(); ++c) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c)) << pool[a] << " < " << pool[b] << " < " << pool[c];
        }
        // Sorting needs this as well as the rule above: keys tied with the same key must be tied
        // with each other.
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c)) << pool[a] << pool[b] << pool[c];
        }
      }
    }
  }
  // A fixed seed repeats the same random numbers on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> shuffled = pool;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (bool ascending : {true, false}) {
      std::vector<std::size_t> order = TableRowOrder::sorted(shuffled, ascending);
      std::vector<std::size_t> seen = order;
      std::sort(seen.begin(), seen.end());
      // Once sorted, the indexes must read 0, 1, 2 and so on; a row lost or shown twice breaks the
      // run.
      for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i) << "every row shown once";
    }
  }
  // Numbers come before text: 9 and 10 compare as numbers, and "1x" follows both.
  EXPECT_EQ(sortedKeys({"10", "9", "1x"}, true), (std::vector<std::string>{"9", "10", "1x"}));
}

}  // namespace
}  // namespace zorb::markdown
