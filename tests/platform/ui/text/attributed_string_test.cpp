#include "platform/ui/text/attributed_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zorb::ui {
namespace {

TextAttributes withFont(double size) {
  TextAttributes a;
  a.font = Font::systemFont(size);
  return a;
}

TextAttributes withColor(const Color& c) {
  TextAttributes a;
  a.foregroundColor = c;
  return a;
}

std::vector<std::pair<TextRange, std::optional<double>>> fontRuns(const AttributedString& s) {
  std::vector<std::pair<TextRange, std::optional<double>>> out;
  s.enumerateRuns([&](const TextAttributes& a, TextRange r) {
    out.push_back({r, a.font ? std::optional(a.font->pointSize()) : std::nullopt});
  });
  return out;
}

TEST(AttributedStringTest, IndexesInUtf16Units) {
  AttributedString s("a👋é");
  EXPECT_EQ(s.length(), 4u);
  EXPECT_EQ(s.substring({1, 2}).string(), "👋");
  EXPECT_EQ(s.string(), "a👋é");
  // Invalid UTF-8 becomes U+FFFD rather than being dropped.
  EXPECT_EQ(AttributedString("a\xFF" "b").length(), 3u);
}

TEST(AttributedStringTest, AttributeEditsSplitAndCoalesceRuns) {
  AttributedString s("hello world", withFont(10));
  s.addAttributes(withFont(20), {0, 5});
  s.addAttributes(withFont(20), {5, 1});
  using R = std::vector<std::pair<TextRange, std::optional<double>>>;
  EXPECT_EQ(fontRuns(s), (R{{{0, 6}, 20}, {{6, 5}, 10}}));
  s.setAttributes({}, {3, 5});
  EXPECT_EQ(fontRuns(s), (R{{{0, 3}, 20}, {{3, 5}, std::nullopt}, {{8, 3}, 10}}));
  TextRange effective;
  EXPECT_FALSE(s.attributes(4, &effective).font.has_value());
  EXPECT_EQ(effective, (TextRange{3, 5}));
  // Ranges past the end are clamped.
  s.addAttributes(withFont(30), {9, 100});
  EXPECT_EQ(fontRuns(s).back(), (std::pair<TextRange, std::optional<double>>{{9, 2}, 30}));
}

// The builder must give the string that appending the pieces one by one
// gives: same text, same coalesced runs.
TEST(AttributedStringTest, BuilderMatchesAppendingPieceByPiece) {
  const std::vector<std::pair<std::string, TextAttributes>> pieces = {
      {"let ", withFont(10)}, {"", withFont(30)}, {"x", withFont(10)}, {"👋", withFont(20)},
      {" = ", withFont(20)}, {"1", withFont(10)}, {"caf\xC3\xA9", withFont(10)}, {"\xFF", withFont(10)}};
  AttributedString appended;
  AttributedStringBuilder builder;
  for (const auto& [text, attributes] : pieces) {
    appended.append(AttributedString(text, attributes));
    builder.append(text, attributes);
  }
  AttributedString built = std::move(builder).build();
  EXPECT_EQ(built, appended);
  AttributedStringBuilder twice;
  twice.append(built);
  twice.append(built);
  AttributedString doubled = appended;
  doubled.append(appended);
  EXPECT_EQ(std::move(twice).build(), doubled);
  using R = std::vector<std::pair<TextRange, std::optional<double>>>;
  EXPECT_EQ(fontRuns(built), (R{{{0, 5}, 10}, {{5, 5}, 20}, {{10, 6}, 10}}));
  EXPECT_EQ(built.string(), "let x\xF0\x9F\x91\x8B = 1caf\xC3\xA9\xEF\xBF\xBD");
}

// Appending by move takes the other string's runs; it must give what
// appending a copy gives, the join of equal runs at the seam included.
TEST(AttributedStringTest, AppendingByMoveMatchesAppendingACopy) {
  const struct {
    const char* name;
    AttributedString a, b;
  } cases[] = {
      {"onto empty", AttributedString(), AttributedString("xy", withFont(10))},
      {"empty appended", AttributedString("xy", withFont(10)), AttributedString()},
      {"equal runs join", AttributedString("ab", withFont(10)), AttributedString("cd", withFont(10))},
      {"different runs stay", AttributedString("ab", withFont(10)), AttributedString("cd", withFont(20))},
  };
  for (const auto& c : cases) {
    AttributedString copied = c.a, moved = c.a, other = c.b;
    copied.append(c.b);
    moved.append(std::move(other));
    EXPECT_EQ(moved, copied) << c.name;
    AttributedStringBuilder builder;
    builder.append(AttributedString(c.a));
    builder.append(AttributedString(c.b));
    EXPECT_EQ(std::move(builder).build(), copied) << c.name;
  }
  AttributedString mixed("a", withFont(10));
  AttributedString tail("b", withFont(10));
  tail.append(AttributedString("c", withFont(20)));
  mixed.append(std::move(tail));
  using R = std::vector<std::pair<TextRange, std::optional<double>>>;
  EXPECT_EQ(fontRuns(mixed), (R{{{0, 2}, 10}, {{2, 1}, 20}}));
}

// Appending a text filled in with attributes must give what filling the
// text and then appending it gives: runs made equal by the filling join,
// with each other and with the run before them, and shared content too.
TEST(AttributedStringTest, AppendingFilledMatchesFillingThenAppending) {
  auto runsOf = [](std::initializer_list<std::pair<const char*, TextAttributes>> spans) {
    AttributedString s;
    for (const auto& [text, attributes] : spans) s.append(AttributedString(text, attributes));
    return s;
  };
  const TextAttributes plain;
  const TextAttributes colored{.foregroundColor = Color::black()};
  const struct {
    const char* name;
    AttributedString before, text;
    bool shared;
  } cases[] = {
      {"onto empty", AttributedString(), runsOf({{"ab", plain}, {"cd", withFont(10)}}), false},
      {"filled runs join", AttributedString("x", withFont(10)), runsOf({{"ab", plain}, {"cd", withFont(20)}, {"ef", plain}}),
       false},
      {"own attributes kept", AttributedString("x", withFont(20)), runsOf({{"ab", colored}, {"cd", withFont(20)}}), false},
      {"empty text", AttributedString("x", withFont(10)), AttributedString(), false},
      {"shared content", AttributedString("x", withFont(10)), runsOf({{"ab", plain}, {"cd", withFont(20)}}), true},
  };
  for (const auto& c : cases) {
    AttributedString text = c.text, filled = c.text;
    if (c.shared) text.share();
    filled.fillAttributes(withFont(10), {0, filled.length()});
    AttributedString expected = c.before;
    expected.append(filled);
    AttributedStringBuilder builder;
    builder.append(AttributedString(c.before));
    builder.appendFilled(std::move(text), withFont(10));
    EXPECT_EQ(std::move(builder).build(), expected) << c.name;
  }
}

// Tab stops and attachments are copied with every run, by reference.
TEST(AttributedStringTest, TabStopsAndAttachmentsCompareByValue) {
  ParagraphStyle defaults;
  ASSERT_EQ(defaults.tabStops.size(), 12u);
  EXPECT_EQ(defaults.tabStops[11].location, 336);
  ParagraphStyle one;
  one.tabStops = {{TextAlignment::left, 40}};
  EXPECT_EQ(one.tabStops.size(), 1u);
  EXPECT_NE(one, defaults);
  ParagraphStyle same;
  same.tabStops = {{TextAlignment::left, 40}};
  EXPECT_EQ(same, one) << "separate lists with the same stops";
  std::vector<TextTab> twelve(defaults.tabStops.begin(), defaults.tabStops.end());
  same.tabStops = twelve;
  EXPECT_EQ(same, defaults);

  TextAttributes a{.attachment = TextAttachment{Image(), {0, 0, 8, 8}}};
  TextAttributes b{.attachment = TextAttachment{Image(), {0, 0, 8, 8}}};
  EXPECT_EQ(a, b);
  b.attachment = TextAttachment{Image(), {0, 0, 9, 9}};
  EXPECT_NE(a, b);
  b.attachment.reset();
  EXPECT_FALSE(b.attachment);
  b.merge(a, MergePolicy::keepCurrent);
  EXPECT_EQ(b.attachment->bounds.width(), 8);
}

TEST(AttributedStringTest, FillKeepsExistingValuesAndAddReplacesThem) {
  AttributedString s("ab", withColor(Color::white()));
  s.setAttributes({}, {1, 1});
  TextAttributes defaults = withColor(Color::black());
  defaults.font = Font::systemFont(12);
  AttributedString filled = s;
  filled.fillAttributes(defaults, {0, 2});
  EXPECT_EQ(filled.attributes(0).foregroundColor, Color::white());
  EXPECT_EQ(filled.attributes(1).foregroundColor, Color::black());
  EXPECT_EQ(filled.attributes(0).font, Font::systemFont(12));
  AttributedString added = s;
  added.addAttributes(defaults, {0, 2});
  EXPECT_EQ(added.attributes(0).foregroundColor, Color::black());
  EXPECT_EQ(added.runs().size(), 1u);
}

TEST(AttributedStringTest, ReplacementsShiftRunsAndInheritAttributes) {
  AttributedString s("one", withFont(10));
  s.append(AttributedString(" two", withFont(20)));
  s.append("!");  // takes the last character's attributes
  using R = std::vector<std::pair<TextRange, std::optional<double>>>;
  EXPECT_EQ(fontRuns(s), (R{{{0, 3}, 10}, {{3, 5}, 20}}));
  s.replaceCharacters({0, 3}, "ONE!");  // takes the first replaced character's
  EXPECT_EQ(s.string(), "ONE! two!");
  EXPECT_EQ(fontRuns(s), (R{{{0, 4}, 10}, {{4, 5}, 20}}));
  s.insert(AttributedString("👋", withFont(30)), 4);
  EXPECT_EQ(fontRuns(s), (R{{{0, 4}, 10}, {{4, 2}, 30}, {{6, 5}, 20}}));
  s.deleteCharacters({2, 6});
  EXPECT_EQ(s.string(), "ONwo!");
  EXPECT_EQ(fontRuns(s), (R{{{0, 2}, 10}, {{2, 3}, 20}}));
  s.replaceCharacters({0, 0}, "x");  // at index 0: the next character's
  EXPECT_EQ(s.attributes(0).font->pointSize(), 10);
  s.deleteCharacters({0, 100});
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.runs().empty());
  EXPECT_TRUE(s.attributes(0).empty());
}

// A text shared by its copies: each copy reads its own text whatever the
// others add, share or fill in after it was made.
TEST(AttributedStringTest, SharedContentReadsTheSameInEveryCopy) {
  AttributedString head("head ", withFont(10));
  head.share();
  AttributedString other = head;
  head.append(AttributedString("one", withFont(10)));
  head.share();  // fills the store in place
  other.append(AttributedString("two", withFont(20)));
  other.share();  // the store is filled past it: a store of its own
  EXPECT_EQ(head.string(), "head one");
  EXPECT_EQ(other.string(), "head two");
  using R = std::vector<std::pair<TextRange, std::optional<double>>>;
  EXPECT_EQ(fontRuns(head), (R{{{0, 8}, 10}}));
  EXPECT_EQ(fontRuns(other), (R{{{0, 5}, 10}, {{5, 3}, 20}}));
  EXPECT_EQ(head.sharedPartCount(), 1u);
  EXPECT_EQ(other.sharedPartCount(), 2u);

  // Filled in over all of it: the copies made before keep their runs.
  AttributedString version = head;
  version.append("!");
  TextAttributes color = withColor(Color::black());
  version.fillAttributes(color, {0, version.length()});
  EXPECT_EQ(version.string(), "head one!");
  EXPECT_EQ(version.runs().size(), 1u);
  EXPECT_EQ(version.attributes(2).foregroundColor, Color::black());
  EXPECT_FALSE(head.attributes(2).foregroundColor.has_value());
  AttributedString filledAgain = head;
  filledAgain.fillAttributes(withColor(Color::white()), {0, head.length()});
  EXPECT_EQ(filledAgain.attributes(2).foregroundColor, Color::white());
  EXPECT_EQ(version.attributes(2).foregroundColor, Color::black());

  // Equal to the same text built afresh, and edited like it.
  AttributedString fresh("head one!", withFont(10));
  fresh.fillAttributes(color, {0, fresh.length()});
  EXPECT_EQ(version, fresh);
  version.replaceCharacters({0, 4}, "HEAD");
  fresh.replaceCharacters({0, 4}, "HEAD");
  EXPECT_EQ(version, fresh);
  EXPECT_GT(version.sharedPartCount(), 0u) << "an edit within the shared content keeps the rest shared";
  version.replaceCharacters({7, 2}, "e?");
  fresh.replaceCharacters({7, 2}, "e?");
  EXPECT_EQ(version, fresh);
  EXPECT_EQ(version.sharedPartCount(), 0u) << "an edit that reaches past the shared content copies it";
}

// A streamed text filled in at every length it reaches, as a transcript
// shows it: the filled-in runs lie in stores with room for about the runs
// they hold, not for all their originals may come to hold (a new store has
// room for twice the runs of the one before), and every filled copy reads
// as the same text filled in afresh, the copies made before it too.
TEST(AttributedStringTest, FilledInStreamedTextHasRoomForTheRunsItHolds) {
  const TextAttributes fill = withColor(Color::black());
  AttributedString streamed;
  AttributedString fresh;
  std::vector<std::pair<AttributedString, AttributedString>> copies;  // filled in, and its fresh match
  AttributedString early, earlyFresh;  // not filled in
  // 49 runs: stores with room for 16, 32 and 64 runs, the last holding one.
  for (int i = 0; i < 49; ++i) {
    AttributedString piece("w" + std::to_string(i) + " ", withFont(10 + i % 2));
    streamed.append(piece);
    fresh.append(piece);
    streamed.share();
    AttributedString filled = streamed;
    filled.fillAttributes(fill, {0, filled.length()});
    AttributedString expected = fresh;
    expected.fillAttributes(fill, {0, expected.length()});
    ASSERT_EQ(filled, expected) << i;
    copies.emplace_back(std::move(filled), std::move(expected));
    if (i == 20) early = streamed, earlyFresh = fresh;
  }
  EXPECT_EQ(streamed.sharedRunRoom(), (std::pair<size_t, size_t>{16 + 32 + 64, 49}));
  const auto [room, held] = copies.back().first.sharedRunRoom();
  EXPECT_EQ(held, 49u);
  EXPECT_LE(room, 2 * held);
  for (const auto& [filled, expected] : copies) EXPECT_EQ(filled, expected) << expected.length();

  // Filled in again with what its runs all hold (a view filling in its
  // defaults over a text filled in with the markdown's): the stores are
  // read as they are, and one more run that lacks them is filled in.
  AttributedString again = copies.back().first;
  again.fillAttributes(withColor(Color::white()), {0, again.length()});
  EXPECT_EQ(again, copies.back().second);
  EXPECT_EQ(again.sharedRunRoom(), copies.back().first.sharedRunRoom());
  AttributedString unfilled = streamed;
  unfilled.fillAttributes(withFont(30), {0, unfilled.length()});
  EXPECT_EQ(unfilled, fresh);
  EXPECT_EQ(unfilled.sharedRunRoom(), streamed.sharedRunRoom());
  early.fillAttributes(withFont(30), {0, early.length()});  // a copy made before reaches less far
  EXPECT_EQ(early, earlyFresh);
  streamed.append(AttributedString("plain"));
  fresh.append(AttributedString("plain"));
  streamed.share();
  unfilled = streamed;
  unfilled.fillAttributes(withFont(30), {0, unfilled.length()});
  AttributedString expected = fresh;
  expected.fillAttributes(withFont(30), {0, expected.length()});
  EXPECT_EQ(unfilled, expected);
  EXPECT_EQ(unfilled.attributes(0).font, Font::systemFont(10));
  EXPECT_EQ(unfilled.attributes(unfilled.length() - 1).font, Font::systemFont(30));
}

// Edits of stretches of a long shared text (a streamed reply whose links
// change target, whose last line feeds are dropped) leave the rest of it
// shared, read as the same edits of an unshared copy, and change no copy
// made before them.
TEST(AttributedStringTest, EditsWithinSharedContentKeepTheRestShared) {
  AttributedString shared, plain;
  for (int i = 0; i < 6; ++i) {
    for (AttributedString* s : {&shared, &plain}) {
      s->append(AttributedString("word " + std::to_string(i) + " ", withFont(10)));
      s->append(AttributedString("link", withColor(Color::black())));
      s->append(AttributedString(" more\n", withFont(10)));
    }
    shared.share();
  }
  const AttributedString before = shared;
  ASSERT_EQ(plain.sharedPartCount(), 0u) << "the string that the edits are checked against";
  const TextAttributes link{.link = "https://example.com/a"};
  const struct {
    const char* name;
    std::function<void(AttributedString&)> edit;
  } cases[] = {
      {"a link in the middle", [&](AttributedString& s) { s.addAttributes(link, {24, 4}); }},
      {"the same stretch again", [&](AttributedString& s) { s.addAttributes({.link = "https://example.com/b"}, {24, 4}); }},
      {"over two stretches", [&](AttributedString& s) { s.setAttributes(withFont(12), {20, 30}); }},
      {"filled in partly", [&](AttributedString& s) { s.fillAttributes(withFont(14), {3, 40}); }},
      {"a longer text", [&](AttributedString& s) { s.replaceCharacters({30, 4}, AttributedString("LINKED", withFont(20))); }},
      {"inserted at the start", [&](AttributedString& s) { s.replaceCharacters({0, 0}, AttributedString(">")); }},
      {"deleted inside", [&](AttributedString& s) { s.deleteCharacters({5, 10}); }},
      {"the last line feed dropped", [&](AttributedString& s) { s.deleteCharacters({s.length() - 1, 1}); }},
  };
  for (const auto& c : cases) {
    c.edit(shared);
    c.edit(plain);
    EXPECT_EQ(shared, plain) << c.name;
    EXPECT_EQ(shared.string(), plain.string()) << c.name;
    EXPECT_GT(shared.sharedPartCount(), 0u) << c.name;
    AttributedString grown = shared;
    grown.append(AttributedString(" end", withFont(10)));
    grown.share();
    AttributedString grownPlain = plain;
    grownPlain.append(AttributedString(" end", withFont(10)));
    EXPECT_EQ(grown, grownPlain) << c.name << ", grown and shared";
  }
  EXPECT_EQ(before.string().substr(0, 12), "word 0 link ");
  EXPECT_FALSE(before.attributes(24).link);
}

// Links of a long shared text that take new targets while a copy of it is
// shown filled in (a streamed reply whose late definition streams in):
// filling in the edited text reads as filling in an unshared copy edited
// alike, with the attributes filled in before or with others. Links set
// alone (setLinks) read as links added as attributes, shared or not.
TEST(AttributedStringTest, EditsOfFilledInSharedContentFillInLikeAnUnsharedCopy) {
  AttributedString shared, plain;
  for (int i = 0; i < 6; ++i) {
    for (AttributedString* s : {&shared, &plain}) {
      s->append(AttributedString("word " + std::to_string(i) + " and some more words ", withFont(10)));
      s->append(AttributedString("link", withColor(Color::black())));
      s->append(AttributedString(" and the rest of its line\n", withFont(10)));
    }
    shared.share();
  }
  const TextAttributes defaults = withColor(Color::white());
  AttributedString shown = shared;
  shown.fillAttributes(defaults, {0, shown.length()});
  using Edits = std::vector<std::pair<TextRange, TextAttributes>>;
  const Edits rounds[] = {
      {{{27, 4}, {.link = "https://example.com/a"}}, {{141, 4}, {.link = "https://example.com/a"}}},
      {{{27, 4}, {.link = "https://example.com/ab"}}, {{141, 4}, {.link = "https://example.com/ab"}}},
      {{{3, 2}, withFont(12)}, {{200, 30}, {.link = "https://example.com/c"}}},
  };
  // Copies whose links are set alone where an edit holds nothing else.
  AttributedString linked = shared, linkedPlain = plain;
  auto setLinks = [](AttributedString& s, const Edits& edits) {
    const bool linksOnly = std::all_of(edits.begin(), edits.end(), [](const auto& edit) {
      return edit.second == TextAttributes{.link = edit.second.link} && edit.second.link;
    });
    if (!linksOnly) return s.addAttributes(edits);
    std::vector<std::pair<TextRange, std::string>> links;
    for (const auto& [range, attributes] : edits) links.emplace_back(range, *attributes.link);
    s.setLinks(links);
  };
  for (const Edits& edits : rounds) {
    shared.addAttributes(edits);
    for (const auto& [range, attributes] : edits) plain.addAttributes(attributes, range);
    ASSERT_EQ(shared, plain);
    setLinks(linked, edits);
    setLinks(linkedPlain, edits);
    ASSERT_EQ(linked, plain);
    ASSERT_EQ(linkedPlain, plain);
    EXPECT_GT(linked.sharedPartCount(), 0u);
    AttributedString filledLinks = linked;
    filledLinks.fillAttributes(defaults, {0, filledLinks.length()});
    AttributedString filledShown = plain;
    filledShown.fillAttributes(defaults, {0, filledShown.length()});
    EXPECT_EQ(filledLinks, filledShown);
    EXPECT_GT(shared.sharedPartCount(), 0u);
    for (const TextAttributes& fill : {defaults, withFont(14)}) {
      AttributedString filled = shared, filledPlain = plain;
      filled.fillAttributes(fill, {0, filled.length()});
      filledPlain.fillAttributes(fill, {0, filledPlain.length()});
      EXPECT_EQ(filled, filledPlain) << edits.front().first.location;
      EXPECT_EQ(filled.string(), plain.string());
    }
  }
  EXPECT_FALSE(shown.attributes(27).link) << "the copy filled in before keeps its runs";
  EXPECT_EQ(shown.attributes(27).foregroundColor, Color::black());
}

TEST(AttributedStringTest, AttachmentsTakeOneObjectCharacter) {
  TextAttachment a{Image::named("dot", {8, 8}), Rect{}};
  AttributedString s = AttributedString::withAttachment(a);
  EXPECT_EQ(s.length(), 1u);
  EXPECT_EQ(s.utf16()[0], u'\uFFFC');
  EXPECT_EQ(s.attributes(0).attachment->effectiveBounds(), (Rect{0, 0, 8, 8}));
}

}  // namespace
}  // namespace zorb::ui
