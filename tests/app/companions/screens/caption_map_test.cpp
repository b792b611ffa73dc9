#include "app/companions/screens/caption_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorb::companions {
namespace {

const std::string kNbsp = "\u00A0";

// A phrase of the given words, each lasting one second from `start`.
Transcript::Phrase phraseOf(const std::vector<std::string>& words, double start = 0) {
  Transcript::Phrase phrase;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) phrase.text += ' ';
    const std::size_t at = phrase.text.size();  // ASCII: UTF-16 offset equals bytes
    phrase.text += words[i];
    phrase.segments.push_back({{at, words[i].size()}, {start + double(i), start + double(i) + 1}});
  }
  return phrase;
}

TEST(CaptionGroupingTest, PhrasesAreCutAtWordBoundariesNearTheLimit) {
  const std::string ten1 = "aaaaaaaaaa", ten2 = "bbbbbbbbbb", ten3 = "cccccccccc", ten4 = "dddddddddd";
  static const struct {
    const char* name;
    std::vector<std::string> words;
    int maxLength;
    std::vector<Caption> expected;
  } cases[] = {
      {"a short phrase is one caption; only its last space is kept together",
       {"one", "two", "three"}, 30, {{"one two" + kNbsp + "three", {0, 3}}}},
      {"a third word that overshoots less than the room left is kept; the fourth starts anew",
       {ten1, ten2, ten3, ten4}, 30,
       {{ten1 + " " + ten2 + " " + ten3 + kNbsp, {0, 3}}, {ten4, {3, 4}}}},
      {"a first word of twice the limit closes an empty caption first",
       {std::string(8, 'x'), "yy"}, 4, {{"", {0, 0}}, {std::string(8, 'x') + kNbsp, {0, 1}}, {"yy", {1, 2}}}},
      {"one word is never split", {std::string(40, 'w')}, 30, {{std::string(40, 'w'), {0, 1}}}},
  };
  for (const auto& c : cases) {
    Transcript t;
    t.phrases.push_back(phraseOf(c.words));
    EXPECT_EQ(captions(t, c.maxLength), c.expected) << c.name;
  }
}

TEST(CaptionGroupingTest, LengthsCountUserPerceivedCharacters) {
  // Ten family emoji are ten characters, far more UTF-8 bytes and UTF-16 units.
  std::string family;
  for (int i = 0; i < 10; ++i) family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  Transcript t;
  Transcript::Phrase p;
  p.text = family + " ok";
  p.segments = {{{0, 80}, {0, 1}}, {{81, 2}, {1, 2}}};
  t.phrases.push_back(p);
  EXPECT_EQ(captions(t, 30), (std::vector<Caption>{{family + kNbsp + "ok", {0, 2}}}));
  // Thirteen characters against twelve: the emoji word fills one caption.
  EXPECT_EQ(captions(t, 12), (std::vector<Caption>{{family + kNbsp, {0, 1}}, {"ok", {1, 2}}}));
}

TEST(CaptionGroupingTest, PhrasesWithoutUsableSegmentsFallBack) {
  Transcript t;
  t.phrases.push_back({{}, "short"});
  t.phrases.push_back({{}, std::string(50, 'z')});
  t.phrases.push_back({{}, ""});
  // Words out of time order never give a caption ending before it starts.
  auto reversed = phraseOf({"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb"});
  std::swap(reversed.segments[0].timeRange, reversed.segments[1].timeRange);
  t.phrases.push_back(reversed);
  // A range past the text's end reads as an empty word.
  auto broken = phraseOf({"cccccccccccccccccccc", "dddddddddddddddddddd"});
  broken.segments[1].textRange = {500, 4};
  t.phrases.push_back(broken);
  const auto made = captions(t, 30);
  ASSERT_EQ(made.size(), 6u);
  EXPECT_EQ(made[0], (Caption{"short", {0, 0}}));
  EXPECT_EQ(made[1], (Caption{"", {0, 0}}));
  EXPECT_EQ(made[2], (Caption{"", {0, 0}}));
  for (const auto& caption : made) EXPECT_LE(caption.time.lower, caption.time.upper) << caption.text;
}

std::vector<std::optional<int>> steps(std::initializer_list<std::pair<int, std::optional<int>>> runs) {
  std::vector<std::optional<int>> table;
  for (const auto& [count, value] : runs) table.insert(table.end(), static_cast<std::size_t>(count), value);
  return table;
}

TEST(CaptionMapTest, LaterCaptionsOverwriteAndInterruptedOnesDoNotReturn) {
  const std::optional<int> none;
  static const struct {
    const char* name;
    std::vector<Caption> captions;
    std::vector<std::optional<int>> table;
  } cases[] = {
      {"an inner caption clears the rest of the one it interrupts",
       {{"A", {0, 2}}, {"B", {1, 1.5}}}, steps({{30, 0}, {15, 1}, {15, none}})},
      {"back-to-back captions", {{"A", {0, 1}}, {"B", {1, 2}}}, steps({{30, 0}, {30, 1}})},
      {"zero-length and sub-half-step captions take no step but keep their place",
       {{"Z", {0.5, 0.5}}, {"H", {0, 0.01}}, {"A", {0, 1}}}, steps({{30, 2}})},
      {"a caption rounding to one step extends the table and cuts the tail it runs through",
       {{"A", {0, 2}}, {"P", {1.001, 1.002}}}, steps({{30, 0}, {30, none}})},
      {"reversed and negative spans", {{"R", {2, 1}}, {"N", {-1, 0.5}}}, steps({{15, 1}})},
  };
  for (const auto& c : cases) {
    CaptionMap map(c.captions, 30);
    EXPECT_EQ(map.captionIndexForTime(), c.table) << c.name;
    EXPECT_EQ(map.captions().size(), c.captions.size()) << c.name;
  }
}

TEST(CaptionMapTest, LooksUpBySecondsFromTheRecordingStart) {
  CaptionMap map({{"A", {0, 2}}, {"B", {1, 1.5}}}, 30);
  static const struct {
    double seconds;
    std::optional<std::string> text;
  } cases[] = {
      // Steps are rounded: 0.99 s is step 30, already B's.
      {0, "A"}, {0.98, "A"}, {0.99, "B"}, {1.0, "B"}, {1.48, "B"}, {1.49, std::nullopt}, {1.99, std::nullopt},
      {-0.1, std::nullopt}, {100, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(map.captionAtSeconds(c.seconds), c.text) << c.seconds;
}

TEST(CaptionMapTest, ATrimmedClipStaysInStepWithTheRecordingNotWithTheLastCaption) {
  // A ten-second recording whose only speech ends at 2 s: the table stops at
  // step 60, but the clip trimmed to start at 1 s (startPoint 0.1) must show
  // the caption of second 1 first, not the one of 0.2 s.
  CaptionMap map({{"early", {0, 1}}, {"later", {1, 2}}}, 30, 10.0);
  map.startPoint = 0.1;
  EXPECT_EQ(map.startOffsetSteps(), 30);
  EXPECT_EQ(map.captionAtVideoTime(0), "later");
  EXPECT_EQ(map.captionAtVideoTime(0.98), "later");
  EXPECT_EQ(map.captionAtVideoTime(1.0), std::nullopt);

  // Without the recording's length the table's length stands for it.
  CaptionMap unknown({{"early", {0, 1}}, {"later", {1, 2}}}, 30);
  unknown.startPoint = 0.5;
  EXPECT_EQ(unknown.captionAtVideoTime(0), "later");
  EXPECT_EQ(unknown.captionAtVideoTime(std::nan("")), std::nullopt);
}

TEST(CaptionMapTest, AClipsFramesShowEachRunOfOneCaptionOnce) {
  // Four seconds: A, then B for half a second, nothing, then A again.
  CaptionMap map({{"A", {0, 1}}, {"B", {1, 1.5}}, {"A", {2, 3}}}, 30, 4.0);
  static const struct {
    const char* name;
    double startPoint;
    double clipSeconds;
    std::vector<ClipCaption> shown;
  } cases[] = {
      {"the same text after a gap is shown anew", 0, 3, {{0, 29, "A"}, {30, 44, "B"}, {60, 89, "A"}}},
      {"a part of a frame counts as a frame", 0, 0.51, {{0, 15, "A"}}},
      {"a trimmed clip counts from its own start", 0.25, 1, {{0, 14, "B"}}},
      {"an empty clip shows nothing", 0, 0, {}},
  };
  for (const auto& c : cases) {
    map.startPoint = c.startPoint;
    EXPECT_EQ(map.captionsOnFrames(c.clipSeconds, 30), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace zorb::companions
