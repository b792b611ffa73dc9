#include "app/markdown/unit_search.h"

#include <gtest/gtest.h>

#include <string>

namespace zorb::markdown {
namespace {

// Random texts of units that sit next to one another in a word's lanes
// (zero, one, the top bit set or not, the largest unit): every search from
// every start answers as the standard search does, for a unit and for runs
// of units that cross the words.
TEST(UnitSearchTest, FindsWhatTheStandardSearchFinds) {
  const char16_t units[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF, u'$', u'%', u'\n'};
  const std::u16string_view needles[] = {u"$", u"$$", u"\n$", std::u16string_view(u"\0\1", 2), u"\xFFFF\x8000",
                                         u"$%$%$", u""};
  unsigned seed = 7;
  for (int n = 0; n < 3000; ++n) {
    std::u16string text;
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = (seed >> 16) % 23;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(units[(seed >> 16) % std::size(units)]);
    }
    const std::u16string_view t(text);
    for (std::size_t from = 0; from <= t.size() + 1; ++from) {
      for (const char16_t unit : units) {
        ASSERT_EQ(UnitSearch::find(t, unit, from), t.find(unit, from)) << "unit " << int(unit) << " from " << from;
      }
      for (const std::u16string_view needle : needles) {
        ASSERT_EQ(UnitSearch::find(t, needle, from), t.find(needle, from)) << "from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::markdown
