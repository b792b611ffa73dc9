// Random edits of an attributed string checked against a model that keeps
// one attribute set per character: the runs must always describe the same
// characters, cover the text in order and never hold two equal neighbours.
// Now and then the string shares what it holds, and a copy taken earlier
// must still read as it did; and a copy of it is filled in over all of it
// (which fills in the stores it shares with the string), which must read
// as the model filled in alike, however the string was edited since.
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

// The units and attributes read one at a time (shared content is read in
// place for them), and equality with the same string built afresh.
void expectReadsInPlace(const AttributedString& s, const Model& m, int step) {
  AttributedStringBuilder fresh;
  for (size_t i = 0; i < m.text.size(); ++i) {
    ASSERT_EQ(s.unitAt(i), m.text[i]) << "step " << step << " index " << i;
    const TextAttributes& a = s.attributes(i);
    ASSERT_EQ(a.font ? static_cast<int>(a.font->pointSize()) : 0, m.size[i]) << "step " << step << " index " << i;
    fresh.append(std::u16string_view(m.text).substr(i, 1), font(m.size[i]));
  }
  ASSERT_EQ(s, std::move(fresh).build()) << "step " << step;
}

TEST(AttributedStringModelTest, RandomEditsKeepTheRunsInStepWithTheCharacters) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  AttributedString s;
  Model m;
  AttributedString earlier;
  Model earlierModel;
  int sharedSteps = 0;
  size_t mostParts = 0;
  // Its own generator, so that the walk of edits is the same with or
  // without these fills.
  std::mt19937 fills(11);
  for (int step = 0; step < 3000; ++step) {
    if (pick(8) == 0) s.share();
    // The copy shares what it holds too: what either adds to a store in
    // place must never show in the other.
    if (pick(16) == 0) earlier.share();
    if (pick(50) == 0) {
      expectMatches(earlier, earlierModel, step);
      earlier = s;
      earlierModel = m;
    }
    const size_t length = m.text.size();
    size_t a = length ? static_cast<size_t>(pick(static_cast<int>(length) + 1)) : 0;
    size_t b = length ? static_cast<size_t>(pick(static_cast<int>(length) + 1)) : 0;
    if (a > b) std::swap(a, b);
    // A string with shared content often grows at its end, as a streamed
    // text does, so that its parts pile up and merge.
    if (s.sharedPartCount() > 0 && pick(2) == 0) a = b = length;
    const int size = pick(3) * 10;  // few distinct values, so runs often meet
    switch (pick(6)) {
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
        // Often over the whole text, which shared content takes in place.
        if (pick(2) == 0) a = 0, b = length;
        s.fillAttributes(font(size), {a, b - a});
        for (size_t i = a; i < b; ++i) {
          if (!m.size[i]) m.size[i] = size;
        }
        break;
      case 4: {
        // Several short ranges apart at once (as links take new targets),
        // often far apart in long shared content.
        std::vector<std::pair<TextRange, TextAttributes>> edits;
        for (size_t at = a; at < b && edits.size() < 4;) {
          const size_t end = std::min(b, at + 1 + static_cast<size_t>(pick(5)));
          const int edited = 10 + pick(2) * 10;
          edits.emplace_back(TextRange{at, end - at}, font(edited));
          for (size_t i = at; i < end; ++i) m.size[i] = edited;
          at = end + static_cast<size_t>(pick(100));
        }
        s.addAttributes(edits);
        break;
      }
      default:
        s.deleteCharacters({a, b - a});
        m.text.erase(a, b - a);
        m.size.erase(m.size.begin() + static_cast<std::ptrdiff_t>(a), m.size.begin() + static_cast<std::ptrdiff_t>(b));
        break;
    }
    sharedSteps += s.sharedPartCount() > 0 ? 1 : 0;
    mostParts = std::max(mostParts, s.sharedPartCount());
    if (pick(2) == 0) expectReadsInPlace(s, m, step);
    expectMatches(s, m, step);
    if (fills() % 6 == 0) {
      const int fillSize = fills() % 2 == 0 ? 30 : 40;
      AttributedString filled = s;
      filled.fillAttributes(font(fillSize), {0, filled.length()});
      Model filledModel = m;
      for (int& size : filledModel.size) {
        if (!size) size = fillSize;
      }
      expectMatches(filled, filledModel, step);
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(sharedSteps, 300) << "the walk edits shared content";
  EXPECT_GT(mostParts, 1u) << "shared content lies in several stores";
}

}  // namespace
}  // namespace zorb::ui
