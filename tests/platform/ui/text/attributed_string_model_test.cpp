// Random edits of an attributed string checked against a model that keeps
// one attribute set per character: the runs must always describe the same
// characters, cover the text in order and never hold two equal neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/ui/text/attributed_string.h"

namespace zorb::ui {
namespace {

struct Model {
  std::u16string text;
  std::vector<int> size;  // font size per character, 0 for none
};

TextAttributes font(int size) {
  TextAttributes a;
  if (size) a.font = Font::systemFont(size);
  return a;
}

void expectMatches(const AttributedString& s, const Model& m, int step) {
  ASSERT_EQ(s.utf16(), m.text) << "step " << step;
  size_t next = 0;
  const TextAttributes* previous = nullptr;
  for (const auto& run : s.runs()) {
    ASSERT_EQ(run.range.location, next) << "step " << step;
    ASSERT_GT(run.range.length, 0u) << "step " << step;
    if (previous) {
      ASSERT_FALSE(*previous == run.attributes) << "equal neighbours at step " << step;
    }
    for (size_t i = run.range.location; i < run.range.end(); ++i) {
      ASSERT_EQ(run.attributes.font ? static_cast<int>(run.attributes.font->pointSize()) : 0, m.size[i])
          << "step " << step << " index " << i;
    }
    previous = &run.attributes;
    next = run.range.end();
  }
  ASSERT_EQ(next, m.text.size()) << "step " << step;
}

TEST(AttributedStringModelTest, RandomEditsKeepTheRunsInStepWithTheCharacters) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  AttributedString s;
  Model m;
  for (int step = 0; step < 3000; ++step) {
    const size_t length = m.text.size();
    size_t a = length ? static_cast<size_t>(pick(static_cast<int>(length) + 1)) : 0;
    size_t b = length ? static_cast<size_t>(pick(static_cast<int>(length) + 1)) : 0;
    if (a > b) std::swap(a, b);
    const int size = pick(3) * 10;  // few distinct values, so runs often meet
    switch (pick(5)) {
      case 0: {  // replace a range with a styled fragment of one or two runs
        AttributedString fragment = AttributedString::fromUtf16(std::u16string(static_cast<size_t>(pick(3)), u'x'), font(size));
        fragment.append(AttributedString::fromUtf16(u"y", font(pick(2) * 10)));
        std::u16string fragmentText = fragment.utf16();
        std::vector<int> fragmentSizes;
        for (size_t i = 0; i < fragment.length(); ++i) {
          fragmentSizes.push_back(fragment.attributes(i).font ? static_cast<int>(fragment.attributes(i).font->pointSize()) : 0);
        }
        s.replaceCharacters({a, b - a}, fragment);
        m.text.replace(a, b - a, fragmentText);
        m.size.erase(m.size.begin() + static_cast<std::ptrdiff_t>(a), m.size.begin() + static_cast<std::ptrdiff_t>(b));
        m.size.insert(m.size.begin() + static_cast<std::ptrdiff_t>(a), fragmentSizes.begin(), fragmentSizes.end());
        break;
      }
      case 1: {  // plain text takes the neighbouring attributes
        // Short ranges and texts of one to three units, so that the text
        // often replaces as many units as it has, within one run or across
        // runs, and is often added at the end.
        if (pick(2) == 0) b = std::min(length, a + static_cast<size_t>(pick(4)));
        if (pick(4) == 0) a = b = length;
        const int inherited = length == 0 ? 0 : m.size[b > a ? a : (a > 0 ? a - 1 : 0)];
        const std::u16string plain(static_cast<size_t>(1 + pick(3)), u'z');
        s.replaceCharacters({a, b - a}, std::string(plain.size(), 'z'));
        m.text.replace(a, b - a, plain);
        m.size.erase(m.size.begin() + static_cast<std::ptrdiff_t>(a), m.size.begin() + static_cast<std::ptrdiff_t>(b));
        m.size.insert(m.size.begin() + static_cast<std::ptrdiff_t>(a), plain.size(), inherited);
        break;
      }
      case 2:
        s.setAttributes(font(size), {a, b - a});
        for (size_t i = a; i < b; ++i) m.size[i] = size;
        break;
      case 3:
        s.fillAttributes(font(size), {a, b - a});
        for (size_t i = a; i < b; ++i) {
          if (!m.size[i]) m.size[i] = size;
        }
        break;
      default:
        s.deleteCharacters({a, b - a});
        m.text.erase(a, b - a);
        m.size.erase(m.size.begin() + static_cast<std::ptrdiff_t>(a), m.size.begin() + static_cast<std::ptrdiff_t>(b));
        break;
    }
    expectMatches(s, m, step);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace zorb::ui
