/*
 * Runs a table of link texts through citationNumber and expects a number only when a lowercase x
 * is followed by an optionally signed run of digits and nothing else.
 */
#include "app/markdown/link_attributer.h"

#include <gtest/gtest.h>

#include <optional>

namespace zorb::markdown {
namespace {

// Both link attributers read a legacy citation link's number with this.
TEST(LinkAttributerTest, CitationNumbers) {
  const struct {
    const char* text;
    // Twenty nines exceed long long, so that row expects nullopt too.
    std::optional<long long> number;
  } cases[] = {
      {"x12", 12},
      {"x007", 7},
      {"x+5", 5},
      {"x-3", -3},
      {"x", std::nullopt},
      {"x+", std::nullopt},
      {"x1a", std::nullopt},
      {"x 1", std::nullopt},
      {"X12", std::nullopt},
      {"y12", std::nullopt},
      {"12", std::nullopt},
      {"x99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkAttributer::citationNumber(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace zorb::markdown
