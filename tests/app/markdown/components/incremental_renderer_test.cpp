// A reply rendered version by version as it streams in: every version gives
// exactly the components the whole pipeline gives for that text, while the
// settled head of the reply is rendered once.
#include "app/markdown/components/incremental_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

#include "app/markdown/components/content_loader.h"
#include "platform/ui/text/reference_text_measurer.h"
#include "tests/app/markdown/component_difference.h"
#include "tests/app/markdown/corpus_fixture.h"

namespace zorb::markdown {
namespace {

using testing::firstDifference;
using testing::readCorpus;

// Both renderers under comparison get the services built here, so a difference between them can
// only come from how the text was rendered. The display typesetter ignores its argument and
// returns the same 4 by 4 image named "f" each time, which keeps results equal from call to call.
RendererServices services(bool gatesOn) {
  RendererServices s;
  // The gate callback is assigned only when `gatesOn` is true, and then it answers true to any
  // name. Otherwise the member keeps its default value, so the two settings cover a renderer with
  // a gate that is open and one that was given no gate here.
  if (gatesOn) s.gate = [](std::string_view) { return true; };
  s.typesetter.inlineSVG = testing::standInInlineFormula;
  s.typesetter.displayImage = [](const std::string&) -> Result<ui::Image> { return ui::Image::named("f", {4, 4}); };
  return s;
}

// The expected result of each comparison: the one-shot pipeline over the full text of a version,
// with nothing carried over from an earlier call. Pass the same `s` that the incremental renderer
// was built with, or the two sides would differ for reasons that have nothing to do with
// streaming.
ComponentList whole(const std::string& text, const RendererServices& s) {
  return ContentLoader::render(text, false, RendererConfiguration::shared(), false, s);
}

// True where cutting the text at byte `i` splits no UTF-8 character. Continuation bytes have the
// form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them alone: in "é", bytes C3 A9, index 1
// holds A9, A9 & C0 is 80, and the cut is refused. An index at or past the end counts as a start,
// which is what stops the callers' `while (!startsCharacter(...)) ++end` loops at the end of the
// text.
bool startsCharacter(const std::string& text, std::size_t i) {
  return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// Where the versions of a streamed text end: steps of one to nine bytes, as
// tokens come, never inside a character; the last version is the text.
std::vector<std::size_t> versionEnds(const std::string& text, unsigned seed) {
  // The ends rise strictly, because each round adds at least one byte, and the last one equals
  // `text.size()`. An empty text gives no ends at all, so a caller that loops over them would
  // check nothing; the corpus tests assert that the text is not empty first.
  std::vector<std::size_t> ends;
  for (std::size_t end = 0; end < text.size();) {
    // A linear congruential step on an unsigned value, whose overflow wraps by definition. The
    // sequence depends on the seed alone, so a failing version comes back at the same byte on the
    // next run.
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat with short periods, so the step is taken from bit 16
    // up. The remainder is 0 to 8 and the added 1 makes it 1 to 9. The loop below may then stretch
    // a step to finish a character: nine bytes that stop one byte into a four-byte character
    // become twelve.
    end = std::min(text.size(), end + 1 + (seed >> 16) % 9);
    while (!startsCharacter(text, end)) ++end;
    ends.push_back(end);
  }
  return ends;
}

// Streams the versions of `text` ending at `ends` through one renderer and
// expects each to render as its whole text does.
void expectEveryVersionAsWhole(IncrementalRenderer& renderer, const std::string& text,
                               const std::vector<std::size_t>& ends, const RendererServices& s,
                               const std::string& label) {
  // The renderer comes in by reference and keeps its state from one end to the next, so each
  // version is rendered on top of the head that the versions before it settled. The ends are
  // expected in rising order, as a growing reply gives them. Reusing one renderer here is the
  // point: a new one for each version would never exercise a settled head.
  for (std::size_t end : ends) {
    const std::string version = text.substr(0, end);
    // `firstDifference` returns a description of the first mismatch, and an empty string stands
    // for equal lists, so the assertion below prints what differs and not just that something
    // does.
    const std::string difference = firstDifference(renderer.render(version), whole(version, s));
    // A failed ASSERT returns from this helper only, not from the test that called it. The caller
    // goes on with its next file, case or step size, and the versions after the failing one are
    // skipped, as they would build on the same wrong state.
    ASSERT_EQ(difference, "") << label << ", version of " << end << " bytes:\n" << version;
  }
}

// Streams `text` in steps of each of `steps` bytes (never inside a
// character), each step size through a renderer of its own, and expects
// every version to render as its whole text does.
void expectEveryVersionInSteps(const std::string& name, const std::string& text, std::initializer_list<std::size_t> steps,
                               const RendererServices& s) {
  // Different step sizes leave the renderer in different states for the same text: with a step of
  // 1 it sees nearly every prefix, while with a large one several blocks can arrive, close and
  // settle within a single call. A renderer of its own for each size keeps those histories apart.
  for (std::size_t step : steps) {
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::vector<std::size_t> ends;
    // The bound is `size + step` so that exactly one end reaches or passes the size, and the full
    // text is always the last version. With 10 bytes and a step of 4 the ends are 4, 8 and 12, the
    // last cut to 10; with 8 bytes they are 4 and 8. A step longer than the text gives one
    // version, the whole text. A step of zero would never end.
    for (std::size_t end = step; end < text.size() + step; end += step) {
      std::size_t at = std::min(end, text.size());
      while (!startsCharacter(text, at)) ++at;
      // Ends may repeat here, unlike in `versionEnds`. A three-byte character streamed in steps of
      // 1 gives 3, 3, 3, so the renderer is also handed a text that has not changed since the last
      // call and must return the same components again.
      ends.push_back(at);
    }
    expectEveryVersionAsWhole(renderer, text, ends, s, name + " in steps of " + std::to_string(step));
  }
}

// Whole replies are streamed in uneven steps, once with the gate open and once with none set.
// Comparing versions alone would also pass for a renderer that settles nothing and renders it all
// each time, so the test asks for the settled length as well.
TEST(IncrementalRendererTest, EveryVersionOfAStreamedReplyRendersAsItsWholeText) {
  const char* const files[] = {"guide_reply.md", "math_reply.md",  "sources_reply.md", "scripts_reply.md",
                               "citations.md",   "code.md",        "mathematics.md",   "mixed_streaming.md",
                               "nested_lists.md", "tables.md"};
  for (bool gatesOn : {true, false}) {
    const RendererServices s = services(gatesOn);
    // The seed starts again at 7 for each gate setting and grows by one for each file. Both passes
    // therefore cut a file at the same places, and a failure in only one of them points at the
    // gate and not at the cuts.
    unsigned seed = 7;
    for (const char* file : files) {
      const std::string text = readCorpus(file);
      // An empty text has no versions, so without this check a corpus file that reads as empty
      // would pass with nothing compared. In the test body the failed ASSERT ends the whole test.
      ASSERT_FALSE(text.empty()) << file;
      IncrementalRenderer renderer(RendererConfiguration::shared(), s);
      expectEveryVersionAsWhole(renderer, text, versionEnds(text, ++seed), s,
                                std::string(file) + (gatesOn ? " (gates on)" : " (gates off)"));
      // In a short file one open block at the end can be most of the text, so the share is asked
      // of files above 1000 bytes only. For 1500 bytes the product is taken first, 3000 / 3, and
      // more than 1000 bytes must have settled by the last version.
      if (text.size() > 1000) {
        EXPECT_GT(renderer.settledLength(), text.size() * 2 / 3) << file << ": the head settles as the reply grows";
      }
    }
  }
}

// Each case is streamed one character at a time, so every half-written state occurs: one backtick
// of a fence, a delimiter row cut after its first hyphen, a tag without its closing bracket. In
// many of these states the last line reads as another kind of block than it becomes one character
// later, and a head settled too early would keep the wrong reading.
TEST(IncrementalRendererTest, StreamedEdgeCasesRenderAsTheirWholeText) {
  // One complete citation tag, put after words in the middle of paragraphs. Since the versions end
  // at every character, dozens of them stop inside the tag, where the text so far is only an
  // opened bracket or half an attribute.
  const std::string citation =
      "<zorb:render card_id=\"c1\" card_type=\"citation_card\" type=\"render_inline_citation\">"
      "<argument name=\"citation_id\">7</argument></zorb:render>";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a fence opened late",
       "Intro paragraph.\n\nMore prose before the code.\n\n```python\ndef f():\n\n    return 1\n\n\nprint(f())\n```\n\n"
       "After the code.\n\nAnd one more paragraph.\n"},
      {"a table growing row by row",
       "Plans:\n\n| Plan | Price |\n|------|------:|\n| Basic | 5 |\n| Plus | 10 |\n| Pro | 25 |\n\nPrices exclude tax.\n"},
      {"a display formula split across updates",
       "The integral is\n\n$$\n\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n$$\n\nand the display\n\n\\[\na^2 + b^2 = c^2\n\\]\n\n"
       "closes the proof.\n"},
      {"a citation tag split across updates",
       "The river is long" + citation + " and old" + citation + ".\n\nA second paragraph" + citation + ".\n\nThe end.\n"},
      {"a list continued after a blank line", "Steps:\n\n1. one\n\n2. two\n\n- dash\n\n10. ten\n\nDone.\n"},
      {"headings in a row", "# Title\n\n## Part\n\nText.\n\n## Next\n\n### Sub\n\nMore.\n"},
      {"headings after settled headings",
       "Intro.\n\n## One\n\n## Two\n\n### Three\n\nText under three.\n\nTitle\n=====\n\nSub\n---\n\n# Last\n\n"
       "See [d].\n\n## After a definition\n\n[d]: /d\n\n## Closing\n\n    indented code\n\n---\n\nEnd.\n"},
      {"tables streamed row by row",
       "Intro.\n\n| A | B |\n|:--|--:|\n| 1 | *two* |\n| `c|d` | [l](/x) |\n| only one |\n| a | b | extra |\n"
       "lazy row\n| \\| escaped |\n| last |\n\n## T\n| H |\n|---|\n| r |\n> quote after\n\n"
       "| X |\n|---|\n| [ref] |\n| [ref]: /not-a-definition |\n| y |\nEnd.\n\n[ref]: /ref\n"},
      {"a table first and a table right after a paragraph",
       "| A |\n|---|\n| 1 |\n| 2 |\n\nText\n| B | C |\n|---|---|\n| 3 | 4 |\n| 5 | 6 |\n- item\n"},
      {"blocks closed on their own line, without a blank line after",
       "Para\n## Heading\nText under it\n```sh\nls\n```\nAfter the fence\n***\nAfter the break\nTitle\n===\nUnder it\n"
       "- item\n## Out of the list\n> quote\n# \n## Refs\n[a]: /x\n\"Title\"\nSee [a].\n#hashtag\n####### seven\n"
       "    ```\n    indented\n    ```\nlazy\n---\n- a\n---\nEnd\n"},
      {"a setext underline arriving late", "Intro.\n\nA title\nstill the title\n---\n\nText.\n\nMore\n===\n\nEnd.\n"},
      {"a link defined at the end", "See [the docs] and [x1].\n\nMore text here.\n\n[the docs]: https://example.com\n"},
      {"a display formula right before code", "$$\nx^2\n$$\n\n```sh\nls\n```\n\n$$\ny\n$$\n\n`a` and b.\n"},
      {"\"]:\" in a code block", "Check:\n\n```python\nif a[0]:\n    print(a)\n```\n\nSee [0] and [a].\n\nMore.\n"},
      {"\"]:\" in inline code", "Write `[prop]: val` here.\n\nAnd [prop] there.\n\n`[prop]: x`\n\nEnd [prop].\n"},
      {"definitions completed late, used before and after",
       "See [the docs] and [Other][ref].\n\nMore text.\n\n## Heading\n\nText [ref] again.\n\n"
       "[the docs]: https://example.com/a \"Title\"\n\nAfter.\n\n[REF]:\n  /ref\n\nLast [the docs] and [ref].\n"},
      {"a label defined twice", "[d]: /first\n\nUse [d].\n\n[d]: /second\n\nAgain [D].\n"},
      {"definitions in a quote and a list", "Use [q] and [l].\n\n> [q]: /quote\n\n- [l]: /list\n\nAgain [q], [l].\n"},
      {"labels that fold alike", "See [Straße], [Ärger] and [a\n  b].\n\nText.\n\n[STRASSE]: /s\n[ärger]: /a\n[A B]: /ab\n"},
      {"a definition that the preprocessor completes", "See [foo] and [bar].\n\nText.\n\n[foo]<br>-: /x\n\n[bar]: $y$\n"},
      {"escaped brackets", "See [a\\[b] and \\[c].\n\nText.\n\n[a\\[b]: /x\n\n\\[c]: /y\n"},
      {"a definition followed by nothing", "See [e].\n\n[e]:\n\nText [e].\n\n[e]: /late\n"},
      {"a definition beside one in code",
       "See [c] and [d].\n\nText.\n\n```\n[c]: /in-code\n\n```\n[d]: /real \"Title\"\n\nEnd [c] [d].\n\n[c]: /real-c\n"},
      {"a stray backtick before code spans and formulas",
       "Press \\` or ` to quote.\n\n- one `a` and $x$ too\n- two \\(y\\) and `b`\n\nText ` and $$z$$ here.\n\n"
       "[x2] and \\begin{align}a\\end{align} go on `c`.\n\nEnd $w$ and ` last.\n"},
      {"definitions after their uses, in headings, lists, quotes and code",
       "# See [a]\n\nText [a] and [B][] and [c][a].\n\n- item [b]\n- item [A]\n\n```\n[a]\n```\n\n## [c] heading\n\n"
       "> Quoted [d].\n\nMore [e] text.\n\n[a]: /a \"A\"\n[b]: /b\n[B]: /dup\n> [c]: /c\n\n- [d]: /d\n\n"
       "End [a] [e].\n\n[e]: /e\n"},
      {"duplicate definitions after their uses", "Use [x] and [y].\n\nText.\n\n[x]: /first\n\n[x]: /second\n[y]: /y 'ti\ntle'\n\n"
       "[Y]: /other\n\nEnd [x] [y].\n"},
      {"definitions before an HTML comment still open",
       "Use [h] and [i].\n\nText.\n\n[h]: /h\n[i]:\n  /i\n\n<!-- still open\n\n[j]: /j\n\nmore -->\n\nEnd [h].\n"},
      {"a title on the line after a definition", "Use [t] here.\n\nMore.\n\n[t]: /t\n\"The title\"\n\nEnd.\n"},
      {"inline links whose texts are labels defined later",
       "The [a](https://a.example/x) and ![b](/img.png) and [c](/y z) and [t][d](/w) and [e]() and [f](<g>).\n\n"
       "Text [a](/a) line\nand more.\n\n[a]: /A\n[b]: /B\n[c]: /C\n[d]: /D\n[e]: /E\n[f]: /F\n\nEnd.\n"},
      {"definitions line by line after an HTML comment",
       "Use [a], [b], [c], [d], [e] and [f].\n\n- last item\n\n<!-- Links -->\n[a]: /a\n[b]: /b \"B\"\n[c]: /c 'multi\n[d]: /d'\n"
       "[d]:\n[e]: /e\n[e]\n[f]: /f\n[f] | g\n--- | ---\n[a]: /again\n[x] | y\n"},
      {"bullet items without blank lines",
       "Changes:\n* one `a`\n* two [link](https://a.example)\n- another bullet\n+ plus\n  continued\nlazy line\n"
       "* **bold** item\n*emphasis* after\n\nAfter.\n"},
      {"items holding blocks",
       "- a\n  ```\n  code\n- b\n  > quote\n- <div>\n  html\n- c\n  - nested\n- $x$ and \\(y\\)\n- \\[a^2\\] lifted\n- - inner\n* * *\n- last\n"},
      {"ordered lists and bullets", "1. one\n2. two\n- bullet\n3. three\n10. ten\n- end\n\n- loose\n\n- items\n"},
      {"escapes and closing brackets before the words a line goes on with",
       "Changes:\n\n* \\[[`3729e33`](https://a.example/c)] - **doc**: add a collaborator to the list (Name) "
       "[#50217](https://a.example/p/50217)\n* \\[[`18862e4`](/d)] - **fs**: add `flush` option (Colin) [#50095](/p)\n\n"
       "A line with \\*stars\\* and a] bracket, then [a link](/l) and words after it, [b] and [c](/c) go on\n\n"
       "Text \\[ with *open emphasis and \\* more words going on here* and [x](/y) too\n\n"
       "Word ]( not a link) and more words here [x](/y) and then more words\n\n"
       "An \\_escaped_ underscore and \\__double then words go on [l](/l) and on\n\n"
       "Entities &amp; and &#91; brackets &#93; with more words [l](/l) and on\n\n"
       "End [x]: and ] then [ref] words and words [ref] and more words\n\n[ref]: /r\n"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) {
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::vector<std::size_t> ends;
    // Starts at 1, so the empty text is never rendered, and runs up to and including the size,
    // where `startsCharacter` is true by its range check. Ends inside a character are dropped here
    // and not moved forward, so no version comes twice.
    for (std::size_t end = 1; end <= c.text.size(); ++end) {
      if (startsCharacter(c.text, end)) ends.push_back(end);
    }
    expectEveryVersionAsWhole(renderer, c.text, ends, s, c.name);
  }
}

// The openings hold something that looks like a link definition, or a definition whose label no
// section uses, and all the sections use [prop] and [a]. A renderer that waited for those labels,
// or took `a[0]:` or `[prop]: val` inside code for a definition, would still give the right
// components but settle far less. That is why the settled length is checked at the end.
TEST(IncrementalRendererTest, TextThatDefinesNoLinkDoesNotHoldTheHeadBack) {
  const std::string section = "Some prose about [prop] and [a], long enough to be a paragraph of a reply.\n\n";
  const struct {
    const char* name;
    std::string opening;
  } cases[] = {
      {"code", "```python\nif a[0]:\n    print(a)\n```\n\n"},
      {"inline code", "e.g. `[{ [prop]: val }]` evaluates to `[{}]`.\n\n"},
      {"a definition used by no piece", "[unused]: https://example.com/unused\n\n"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) {
    // The opening stands first, so whatever doubt it raises lies before all thirty sections. If it
    // held the head back, the settled length would stay near zero instead of falling short by one
    // section at most.
    std::string text = c.opening;
    for (int i = 0; i < 30; ++i) text += section;
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    // Steps of 40 bytes need no adjustment to character starts, because the texts of this test are
    // plain ASCII. The added 40 in the bound brings in the final, full version, as in
    // `expectEveryVersionInSteps`.
    for (std::size_t end = 40; end < text.size() + 40; end += 40) {
      const std::string version = text.substr(0, std::min(end, text.size()));
      ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << c.name << " at " << end;
    }
    // The last section may stay unsettled even though a blank line follows it, so the bound leaves
    // room for exactly one. It is a lower bound: a renderer that settles the whole text would pass
    // too.
    EXPECT_GE(renderer.settledLength(), text.size() - section.size()) << c.name;
  }
}

TEST(IncrementalRendererTest, ABulletListSettlesItemByItem) {
  // Items as changelogs write them, the second with an escaped bracket that
  // the preprocessor writes as code; the head never goes back as they come,
  // also while the last item holds only its marker.
  for (const std::string item : {"* [`", "* \\[[`", "- `x", "* `"}) {
    std::string text = "Commits:\n\n";
    // Numbers from 1000 to 1199 keep each item's code text at four digits. The item beginnings
    // vary what stands before the closing backtick and bracket: a real link, an escaped bracket
    // before a link, and code followed by a bracket that nothing opened.
    for (int i = 0; i < 200; ++i) text += item + std::to_string(1000 + i) + "`](https://example.com/c) - fix *item* " + std::to_string(i) + "\n";
    const RendererServices s = services(true);
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::size_t settled = 0;
    for (std::size_t end = 40; end < text.size() + 40; end += 40) {
      const std::string version = text.substr(0, std::min(end, text.size()));
      ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << item << " at " << end;
      // Checks the settled length against that of the version before, not just at the end. A head
      // that went back at some item and caught up later would render correctly and also end in the
      // right place, and only this line would show it.
      ASSERT_GE(renderer.settledLength(), settled) << item << " at " << end;
      settled = renderer.settledLength();
    }
    // The text ends with a line feed, and still the last item stays in the tail: an indented or
    // lazy line could follow and belong to it. `rfind` finds that item because the beginning,
    // marker included, does not occur again within the item's own words.
    EXPECT_EQ(renderer.settledLength(), text.rfind(item)) << item << ": all but the last item settle";
  }
}

TEST(IncrementalRendererTest, AStrayBacktickDoesNotHoldBackTheBlocksAfterIt) {
  // A backtick that opens no code span (escaped, or without a pair) opens
  // none past its own block: every block after it settles as it would
  // without it.
  const struct {
    const char* name;
    // `last` is searched from the back to find the expected settled length, so it must occur for
    // the last time at the start of the final piece. Change the counts in the loops below and the
    // number in it must change too: 120 items end at "- item 119", 60 at "- item 59".
    std::string text, last;  // `last`: the piece left unsettled at the end
  } cases[] = {
      {"an escaped backtick in a bullet list", [] {
         // The text is built by a lambda that is called on the spot, as the loop cannot stand in
         // the initialiser of the array itself.
         std::string text = "Changes:\n\n";
         for (int i = 0; i < 120; ++i) {
           // The escaped backtick comes at item 20, after enough items for the head to have
           // settled some, and 99 items follow it. If it blocked settling, the settled length
           // would stop near item 20 and miss the expected end by most of the list.
           text += i == 20 ? "- quote a backtick with \\` in names\n" : "- item " + std::to_string(i) + " fixes *this*\n";
         }
         return text;
       }(), "- item 119"},
      {"a stray backtick in a paragraph", [] {
         std::string text = "Use ` to start.\n\n";
         for (int i = 0; i < 40; ++i) text += "Paragraph " + std::to_string(i) + " of plain prose goes on.\n\n";
         return text + "End";
       }(), "End"},
      {"a backtick that pairs with a later one", [] {
         // Here the lone backtick does have later backticks to pair with, those around `code` in
         // the next item, but they stand in another block. Inline parsing in Markdown works within
         // one block, so the items must settle in spite of the odd number of backticks before
         // them.
         std::string text = "- a lone ` here\n";
         for (int i = 0; i < 60; ++i) text += "- item " + std::to_string(i) + " with `code` in it\n";
         return text;
       }(), "- item 59"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) {
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::size_t settled = 0;
    for (std::size_t end = 40; end < c.text.size() + 40; end += 40) {
      const std::string version = c.text.substr(0, std::min(end, c.text.size()));
      ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << c.name << " at " << end;
      // The head may not go back when a later backtick arrives. Right components alone would not
      // show such a retreat, since the pieces would simply be rendered again.
      ASSERT_GE(renderer.settledLength(), settled) << c.name << " at " << end;
      settled = renderer.settledLength();
    }
    EXPECT_EQ(renderer.settledLength(), c.text.rfind(c.last)) << c.name << ": all but the last piece settle";
  }
}

// A table is one block that can grow for a long time, so waiting for its end would mean rendering
// all earlier rows for each new one. The test follows one table to its last row, then closes it,
// then streams a second one whose rows use and resemble link definitions.
TEST(IncrementalRendererTest, ATableSettlesRowByRowAndHeadingsSettle) {
  std::string text = "## Prices\n\n| Plan | Price | Note |\n|:-----|------:|------|\n";
  for (int i = 0; i < 150; ++i) text += "| plan " + std::to_string(i) + " | " + std::to_string(i * 5) + " | *fix* `a|b` |\n";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  std::size_t settled = 0;
  for (std::size_t end = 40; end < text.size() + 40; end += 40) {
    const std::string version = text.substr(0, std::min(end, text.size()));
    ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << "at " << end;
    // Rows have to stay settled once they are, also while the row after them is cut in the middle
    // of a cell, of the emphasis or of the code.
    ASSERT_GE(renderer.settledLength(), settled) << "at " << end;
    settled = renderer.settledLength();
  }
  // The search is for "| plan" in lower case, so the header row "| Plan" cannot match and the
  // result is the start of the last row. That row stays in the tail although its line feed has
  // come.
  EXPECT_EQ(renderer.settledLength(), text.rfind("| plan")) << "all but the last row settle, the heading with them";
  // `text` already ends with a line feed, so the one added here makes a blank line, which closes
  // the table. Table end, paragraph and last word all arrive in one version, and the head is
  // expected to move over the first two in that single call.
  const std::string after = text + "\nAfter the table.\n\nEnd";
  EXPECT_EQ(firstDifference(renderer.render(after), whole(after, s)), "");
  EXPECT_EQ(renderer.settledLength(), after.find("End")) << "the table closes";

  // A row that uses a label defined after the table, and a row that reads
  // as a definition: the head settles past both once the definition comes.
  const std::string defined = "| A |\n|---|\n| [zlib] |\n| [x]: /row |\n| b |\n\nText.\n\n[zlib]: /z\n\nSee [x].\n\nEnd";
  // A new renderer, as the second text does not continue the first. It is streamed byte by byte,
  // so that the versions also stop within the row that reads as a definition and within the real
  // definition after the table.
  IncrementalRenderer again(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= defined.size(); ++end) {
    const std::string version = defined.substr(0, end);
    ASSERT_EQ(firstDifference(again.render(version), whole(version, s)), "") << "at " << end;
  }
  EXPECT_EQ(again.settledLength(), defined.find("End"));
}

// No blank line separates these blocks from the text after them. What closes them is their own
// last line: a heading's line, the closing fence, the setext underline, the break. So the head
// should move past them as soon as another line has begun.
TEST(IncrementalRendererTest, BlocksClosedOnTheirLastLineSettleBeforeTheLineAfterThem) {
  const struct {
    // `tail` is what must remain after the head once the whole text has come, so each expectation
    // can be read as text and not as an offset. In the last case it is the list together with the
    // heading: no text follows the heading there, and neither of the two has settled yet.
    std::string text, tail;  // the tail left unsettled
  } cases[] = {
      {"Intro.\n\n## License\nBy contributing you agree", "By contributing you agree"},
      {"Intro.\n\n```cmake\nadd_subdirectory(x)\n```\nEither way, link", "Either way, link"},
      {"Intro.\n\nTitle\n=====\nUnder the title", "Under the title"},
      {"Intro.\n\n***\nAfter the break", "After the break"},
      {"Intro.\n\n| A |\n|---|\n| 1 |\n| 2 |\n| 3", "| 3"},
      {"Intro.\n\nPara\n## H\nText", "Text"},
      {"Intro.\n\n- a\n## H\n", "- a\n## H\n"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) {
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    for (std::size_t end = 1; end <= c.text.size(); ++end) {
      const std::string version = c.text.substr(0, end);
      ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << c.text << " at " << end;
    }
    // Cutting the text at the settled length and comparing the rest makes a failure show the very
    // words that were settled too early or too late.
    EXPECT_EQ(c.text.substr(renderer.settledLength()), c.tail) << c.text;
  }
}

// A paragraph of prose settles line by line: the head ends inside it, and
// each version renders only its last lines. What comes later may still
// change what those lines were: the head then goes back to before the
// paragraph.
TEST(IncrementalRendererTest, AParagraphSettlesLineByLineAndGoesBackWhenItTurnsOutOtherwise) {
  // Thirty repeats without a line feed between them make one very long line. Settling at line ends
  // cannot help here, so the versions exercise cuts inside the line, before and after links, code
  // and emphasis.
  std::string longLine = "Intro.\n\n";
  for (int i = 0; i < 30; ++i) longLine += "Some words, a [link](/x), `code` and *more* text " + std::to_string(i) + " ";
  longLine += "and the end.\n\nAfter.\n";
  // The cases pair prose that may settle early with endings that overturn it. A setext underline
  // turns all the lines of its paragraph into a heading, and a delimiter row turns just the line
  // above it into a table header. In CommonMark a single hyphen under a paragraph is such an
  // underline already, so "Some text, more text, -" changes its meaning with its last byte.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"wrapped prose",
       "Intro.\n\nThe dev branch is where all contributions are merged before\nreaching release. If you plan "
       "to propose a patch,\nplease commit into the dev branch.\nFor more, read [the guide](/guide).\n\nAfter.\n"},
      {"a setext underline after several lines", "Intro.\n\nA title that\ngoes on over\nthree lines\n===\n\nText.\n"},
      {"a setext underline of hyphens", "Intro.\n\nSome text\nmore text\n---\nAfter\n"},
      {"a table whose header is a line of prose",
       "Intro.\n\nLine one\nName | Value\n--- | ---\nx | y\n\nA | B\nmore\n|---|---|\n"},
      {"blocks that end a paragraph",
       "Line one\nline two\n# Heading\nText\nmore\n- item\nText\nagain\n> quote\nText\nthen\n```\ncode\n```\n"
       "Text\nand\n1. one\nText\nwith\n2 items\nand\n***\nEnd\n"},
      {"inlines over several lines",
       "Some *emphasis\ncontinued* here\nand `code\nspan` and [link\ntext](/x) and <b\nclass=\"c\">bold</b>\nend ~~a\nb~~ "
       "and **strong\nstrong**\nlast \\*\nline\n"},
      {"inlines over lines, closed before the lines after them",
       "Unfortunately, **the pip team cannot provide support for\nconflict errors**. Please _only_ open a ticket on\n"
       "[the tracker](https://x) if you believe\nthat it is a bug.\n\nSome `code\nspan` here and\nmore ``a ` b`` text\n"
       "and `` ` `` too\nlast\n\nA *b\nc\nd* e\nf **g** h\ni\n"},
      {"underscores, dollars and backslashes in prose",
       "Call snake_case_name and\nthe __init__ method or\n_private_ and a_ b\nand _c d_ e\ncosts $5 or \\ one\nand a\\\nhard break $ here\n"
       "then a_\n_b and x\n\nfoo _bar\nmid line\nbaz_ qux\n"},
      {"inlines over three lines",
       "Some *emphasis\nover three\nlines* here.\n\nSome `code\nover\nthree` here.\n\nA [link\nover\nthree](/x) here.\n\n"
       "And <span\nover\nthree>.\n"},
      {"closed inlines on each line",
       "Text with *emphasis*, `code` and\n[a link](/x) on a line,\n**strong** here\nand ~~struck~~ there.\n"},
      {"hard breaks", "Line with two spaces  \nnext line\\\nafter a backslash\nlast line\n"},
      {"a label defined later", "See [ref] in this\nparagraph line\nand more.\n\n[ref]: /x\n\nAgain [ref].\n"},
      {"a label defined after prose that settles",
       "See [x] first.\n\nProse line one\nline two here\nline three\n\nMore.\n\n[x]: /late\n\nProse again\nand [x]\nthen more\nend"},
      {"a label defined before", "[d]: /d\n\nUses [d] on\nthis line and\nthat line\nand [d] again.\n"},
      {"lazy lines of a quote and an item", "> quote line\nlazy line\nmore lazy\n\n- item\nlazy item line\nmore\n"},
      {"a final hyphen", "Some text\nmore text\n-"},
      {"a paragraph after a heading", "# Title\nLine one\nline two\nline three\n## Next\nLine\nline\n"},
      {"a paragraph after a table", "| A |\n|---|\n| 1 |\nLine one\nline two\nline three\n"},
      {"non-ASCII prose", "Éléphant\nÜber alles\n日本語の文\nまだ続く\n"},
      {"lines that begin with brackets, quotes, digits and emphasis",
       "See the [parent](/p) at GitHub or the\n[AUTHORS](A) file for\n(the list) and \"quotes\"\n'single'\n"
       "2 items and\n10 more\n**Bold** then\n*it* and\n_under_ and\n__strong__\n[x]: /not-a-definition\n"
       "2. not an item\n1) nor this\n* item\n***\n"},
      {"long last lines with inlines",
       "Intro.\n\nFor more information, please read [CONTRIBUTING](CONTRIBUTING.md) and the [guide][g] first.\n"
       "Chart.js is available under the [MIT license](LICENSE.md), see `LICENSE` or *the file* itself.\n"
       "Mail <https://example.com/list> or www.example.com/archive and me@example.com for help, **today**.\n"
       "Escapes \\* and &amp; entities, snake_case_names and a_ b, ~~struck~~ text and ~one~ tilde here.\n\n"
       "[g]: /guide\n\nUse [g] [and] [g][] and [x] [y] in a line long enough to be cut inside itself.\n"},
      {"long lines that turn out otherwise",
       "Intro.\n\nA long line of prose that becomes a heading once its underline comes\n===\n\n"
       "A long line of prose that becomes a table's header row | with cells\n|---|---|\n| a | b |\n\n"
       "A long first line of prose, then a long line that is its header\nName of it | Value of it here\n--- | ---\n"
       "x | y\n\nA long line that costs $5 and then some more of it, $6 in all, so far.\n\n"
       "A long line with [a link that spans the cut and goes on for a while](/x) and more.\n\n"
       "A long line with *emphasis that spans the cut and goes on* for a while, and `code that spans it` too.\n"},
      {"long lines after other blocks",
       "# A heading\nA long line of prose right after a heading, with a [link](/x) in it.\n## Next\n\n"
       "- an item\n\nA long line of prose after a list and a blank line, going on a while.\n\n"
       "| A |\n|---|\n| 1 |\n\nA long line of prose after a table and a blank line, going on.\n\n"
       "> A quote\n\nA long line of prose after a quote, then a line that ends the text without a line feed"},
      {"one long line", longLine},
      {"long bullet items on one line",
       "Changes:\n\n* Updated `node::MakeCallback()` to require an `Isolate*` as its first argument, see the [notes](/n).\n"
       "* \\[[`16ac5e1ca8`](https://github.com/nodejs/node/commit/16ac5e1ca8)] - **zlib**: fix discovery of "
       "cpu-features.h (MatteoBax) [#49828](https://github.com/nodejs/node/pull/49828)\n"
       "- A long item with a code span `that spans the cut and goes on` and *emphasis that does too* here\n"
       "+ A long item with a label [ref] used before its definition, and more words\n\n[ref]: /ref\n\n"
       "- [ ] a task item that is long enough to be cut inside itself if it were no task\n"
       "1. An ordered item that is long enough to be cut if it were a bullet item\n"
       "## H\n- A long item right after a heading, without a blank line, long enough\n"
       "- a\n\n- A long item in a loose list that is long enough to be cut inside\n\n- next\n"
       "- A long last item that ends the text without a line feed and goes on a while"},
      {"long bullet items over several lines",
       "Examples:\n\n- [Dictionary decompression](dictionary_decompression.c) :\n"
       "  Decompress multiple files using the same dictionary.\n  Result remains in memory.\n"
       "  Introduces usage of : `ZSTD_createDDict()` and `ZSTD_decompress_usingDDict()`\n"
       "+ A long item that goes on over a lazy\ncontinuation line, not indented, and more words after it\n"
       "- A long item with a hard break at the end of this line  \n  and a second line long enough to be cut\n"
       "- A long item whose next line opens a nested list of its own, long\n  - nested item long enough to be cut\n"
       "- A long item whose line turns into a heading once its underline comes\n  ---\n"
       "- A long item with a fence after its line, going on for a while here\n  ```\n  code\n  ```\n"
       "- A long item | with a pipe, then a line that could be a delimiter row\n  |---|---|\n"
       "- A long item, a blank line and a paragraph indented under it, going on\n\n  Its paragraph that is long.\n\n"
       "- A long item with a carriage return\rin the middle of it and more words after it\n"
       "- A long item with a [link that spans the cut and goes on for a while](/x) here\n  and its second line\n"},
      {"long items of ordered lists",
       "Further resources on this topic:\n\n1. The LLVM project's [Benchmarking\n   tips](https://llvm.org/docs/Benchmarking.html).\n"
       "1. The Arch Wiki [Cpu frequency\nscaling](https://wiki.archlinux.org/title/CPU_frequency_scaling) page.\n\n"
       "8. Eight, a long item that is cut inside itself while it is the last one\n9. Nine, one more long item of it\n"
       "10. Ten, whose marker is wider than the others and changes them all\n\n"
       "1) One with a parenthesis and a long line of words after it, going on\n"
       "   - a nested item in it\n2) Two, a long item after the nested list that goes on\n\n"
       "1. One\n2. [ ] a task in an ordered list, long enough to be cut inside itself\n\n"
       "- A bullet list whose first item is long enough\n- and whose last item is long enough to be cut too\n"
       "  continued on an indented line that is long as well\n"},
      {"long list items with formulas, tags and other text",
       "- Starts the text: a long first item line that is cut inside itself, and more\n"
       "- The cost is $x^2$ and then $$y$$ more words here and \\(z\\) after it all\n"
       "- Emoji 😀 and 日本語の文 in a long line of an item, going on 😀 and on\n"
       "-\tA tab after the marker and a long line of words after it, more\n"
       "- An item with a citation <zorb:render card_id=\"c1\" card_type=\"citation_card\" "
       "type=\"render_inline_citation\"><argument name=\"citation_id\">7</argument></zorb:render> and more words\n\n"
       "> - A quoted list item with a long line of words that goes on and on\n\n"
       "1. One long item line that goes on\n2. Two\n3. Three\n4. Four\n5. Five\n6. Six\n7. Seven\n8. Eight\n"
       "9. Nine with a long line of words\n10. Ten with a long line of words that goes on\n\n"
       "- An item that ends the text with trailing spaces and more words   "},
  };
  const RendererServices s = services(true);
  // A step of 1 visits each prefix, 7 and 40 stop at scattered places within words and markup, and
  // with 400 a whole short case, or many lines of a long one, comes in a single call. The head
  // must give the same components whether it settled a paragraph in many small moves or met it
  // complete.
  for (const auto& c : cases) expectEveryVersionInSteps(c.name, c.text, {1, 7, 40, 400}, s);

  // Inlines over several lines settle once they close.
  const std::string spanning = "Intro.\n\nSome **strong text\nover two lines** then\nmore text\nand the last l";
  // The components are not looked at in this loop, only where the head ends after it. The strong
  // text opens on one line and closes on the next, so the first line cannot settle alone; with the
  // closing asterisks the lines up to the unfinished last one can.
  IncrementalRenderer spans(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= spanning.size(); ++end) spans.render(spanning.substr(0, end));
  EXPECT_EQ(spanning.substr(spans.settledLength()), "and the last l");

  // Prose settles up to its last line, which each version renders alone.
  const std::string prose = "Intro.\n\nFirst line of prose\nsecond line of it\nthird line\nlast line so f";
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= prose.size(); ++end) renderer.render(prose.substr(0, end));
  // Three lines of an unfinished paragraph are settled here, which sets up the next step: without
  // them there would be nothing for the underline to take back.
  EXPECT_EQ(prose.substr(renderer.settledLength()), "last line so f");
  // The added text ends the last line and underlines it, which makes one heading of all four
  // lines, three of which the head had already rendered as prose. The head has to drop them and
  // render the paragraph anew, so this is a case where the settled length may not be assumed to
  // grow only.
  const std::string underlined = prose + "ar\n===\n\nAfter";
  EXPECT_EQ(firstDifference(renderer.render(underlined), whole(underlined, s)), "");
  EXPECT_EQ(underlined.substr(renderer.settledLength()), "After") << "the heading settles as one block";
}

// The reference measurer, counting the texts it measures: a list renders
// its markers through it, a line of prose does not.
class CountingMeasurer final : public ui::TextMeasurer {
 public:
  ui::FontLineMetrics lineMetrics(const ui::Font& font) const override { return reference_.lineMetrics(font); }
  // Forwards the call unchanged after counting it, so components built through this class compare
  // equal to others measured by the reference. Line metrics are not counted, hence a version that
  // only asks for those still reads as one that measured no text.
  void advances(const ui::Font& font, std::u16string_view text, std::span<double> out) const override {
    ++measured;
    reference_.advances(font, text, out);
  }
  // Mutable because the overridden methods are const. The test reads it directly through the
  // shared pointer it keeps, before and after a call.
  mutable int measured = 0;

 private:
  ui::ReferenceTextMeasurer reference_;
};

// The last line of a list's last item settles inside itself: while it grows
// (and no line comes after it), a version renders the rest of that line
// alone, not the list; a line after it takes the list back whole. Every
// version renders as its whole text.
TEST(IncrementalRendererTest, AListSettlesInsideTheLastLineOfItsLastItem) {
  // The line is 65 bytes long and the versions below start at 40 of them, "with a [link](/x),
  // `code` and words that", where the link and the code are already closed. What grows after that
  // is plain words, the state in which the rest of the line can be rendered on its own.
  const std::string line = "with a [link](/x), `code` and words that go on and on for a while";
  for (const std::string list : {"- first item\n- An item ", "1. first item\n2. An item ", "* An item\n  wrapped, ",
                                 "* \\[[`3729e33`](/c)] - **doc**: An item "}) {
    RendererServices s = services(true);
    auto measurer = std::make_shared<CountingMeasurer>();
    // The services share ownership of the measurer with the test, so copies of `s` count into the
    // same object. `whole` is called with these services too, and its measuring lands in the same
    // counter.
    s.measurer = measurer;
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    const std::string text = "Intro.\n\n" + list + line;
    int listRenders = 0;
    for (std::size_t end = text.size() - line.size() + 40; end <= text.size(); ++end) {
      const std::string version = text.substr(0, end);
      // The count is taken right before the incremental render and compared right after it, ahead
      // of the call to `whole`. Were the comparison of components moved above the check, the
      // measuring done by the full render would be added to the renderer's own.
      const int before = measurer->measured;
      const ComponentList components = renderer.render(version);
      if (measurer->measured > before) ++listRenders;
      ASSERT_EQ(firstDifference(components, whole(version, s)), "") << list << ", version of " << end << " bytes";
    }
    // The loop makes 26 versions, and at most one of them may measure any text. That one is the
    // first, where the renderer has no head yet and must render the list with its markers.
    // Rendering the list again for each added byte would make it 26.
    EXPECT_LE(listRenders, 1) << list;
    const std::string more = text + "\n- next item";
    const int before = measurer->measured;
    EXPECT_EQ(firstDifference(renderer.render(more), whole(more, s)), "") << list;
    EXPECT_GT(measurer->measured, before) << list << ": the list renders again once a line follows";
  }
}

// A piece settling between blocks is rendered with the line after it while
// that is the last line, still being written; whatever that line turns out
// to be, each version renders as its whole text.
TEST(IncrementalRendererTest, APieceAndTheLastLineAfterItRenderAsTheirWholeText) {
  // The blank line after a piece is the delicate moment. Some blocks end there, while fences, some
  // kinds of raw HTML and loose lists run on through it, and the line after it may be a definition
  // that changes a piece before it. The cases place each of these just before a last line that is
  // still growing.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"paragraphs", "Copyright (c) 1998 The Project\n\nCopyright (c) 1995 Someone Else\n\nAll rights reserved."},
      {"a paragraph settled line by line, then a blank line",
       "Intro.\n\nFirst line of prose\nsecond line of it\nthird line\n\nAfter it, the last line"},
      {"a heading and then a heading", "Intro.\n\n## One\n\n## Two"},
      {"a heading and then text", "# Title\n\nText under the title that goes on"},
      {"blocks still open at the blank line",
       "Intro.\n\n~~~\ncode\n\nstill code\n~~~\n\n<pre>\n\ninside pre\n</pre>\n\n<div>\n\nafter the div"},
      {"a list, then text", "Intro.\n\n- one\n- two\n\nText after the list\n\n1. first\n\n2. second\n\nEnd"},
      {"a last line that defines or uses a label",
       "See [a] and [b].\n\n[a]: /a\n\nUse [a] here\n\n[b]: /b \"B\"\n\n[c]: /c\n\nText [c]"},
      {"a last line that becomes another block",
       "Intro.\n\nA title\n===\n\n| A | B |\n|---|---|\n\n    indented\n\n> quote\n\nA line then\n---\n\n-"},
      {"a last line with spaces and a hyphen", "Intro.\n\nText  \n\n-\n\nMore   "},
      {"bullet items", "Authors:\n\n- Aleksey Sanin\n- Nick Wellnhofer\n  - nested\n- last one\n\n- loose\n\n"},
      {"blocks closed on their last line",
       "## Heading\nText under it\n\n## One\n## Two\n```sh\nls\n```\nAfter the fence\n***\nAfter the break\n"},
      {"blocks that take in the line after them",
       "<div>\n- in the html\n\n<!-- a comment\n- still in it -->\n- after\n\n~~~\n- in the fence\n~~~\nEnd"},
      {"a closer in the text", "- item\n<!-- -->\n\nText\n\n<!-- -->\n- last"},
      {"raw HTML closed on the last line",
       "Intro.\n\n<!-- a comment\n\nthat ends here -->\n\n<pre>\n\ntext </pre> after\n\n<?php\n\necho 1; ?>\n\n"
       "<script>\n\nx </script>\n\n<![CDATA[\n\ny ]]>\n\nEnd"},
  };
  const RendererServices s = services(true);
  // One renderer streams a case for each step size. With a step of 1 the last line passes through
  // each of its beginnings; with 40 a blank line, the line after it and its end can all come in
  // one version, so that the intermediate states are never seen.
  for (const auto& c : cases) expectEveryVersionInSteps(c.name, c.text, {1, 3, 7, 40}, s);
}

// Bullet items indented by one to three spaces settle item by item, and an
// item indented as far as the content of the item before it stays in that
// item.
TEST(IncrementalRendererTest, IndentedBulletItemsSettleUnlessTheyAreInTheItemBefore) {
  // What decides is the column where the content of the item before begins. After "* a" that is
  // column 2, so an item indented by two spaces nests and one indented by one space is its
  // sibling. After "1. one" it is column 3, so three spaces nest while two begin a list of their
  // own.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"indented lists under headings",
       "### Changes [1 Jan 1999]\n\n  * One change\n  * Another change\n  * A third\n\n### Older\n\n"
       "  * Four\n   - five\n + six\n"},
      {"nested and sibling items",
       "* a\n  * nested\n  * nested too\n * sibling\n* top\n- a\n   - nested at three\n-    wide\n  * in it\n"
       "  *  not in it\n"},
      {"items of an ordered list", "1. one\n   * nested\n  * a list of its own\n10. ten\n   * nested\n    * deeper\n"},
      {"tabs", "*\tone\n  * two\n* three\n\t* four\n  * five\n"},
      {"wrapped items", "  * A long item\n    wrapped here\n  * next item\n  lazy line\n  * last\n"},
      {"indented items after other blocks",
       "Para\n  * item\n  * item two\n## H\n  * a\n  * b\n> * q\n  * after the quote\n\n    * code\n\n"
       "```\nx\n```\n  * after a fence\n\n| A |\n|---|\n| 1 |\n  * after a table\n"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) expectEveryVersionInSteps(c.name, c.text, {1, 3, 7, 40}, s);

  // Takes the first case by its index, so that case has to stay at the front of the array. Its
  // last lines, indented by two, three and one spaces, use three different markers, and none
  // reaches the content of the item above it.
  const std::string changes = std::string(cases[0].text);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= changes.size(); ++end) renderer.render(changes.substr(0, end));
  // Only the last item is left, leading space included: the head ends at the start of the line and
  // not at the marker.
  EXPECT_EQ(changes.substr(renderer.settledLength()), " + six\n");
}

TEST(IncrementalRendererTest, ALateDefinitionReRendersTheHeadThatUsesIt) {
  const std::string head = "See [the docs].\n\nMore prose.\n\n";
  const std::string text = head + "[the docs]: https://example.com/docs\n\nAfter the definition.\n\nEnd";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  // The head settles while [the docs] is still plain bracketed text, because nothing defines it
  // yet. The word "Still" is the open last line and keeps the paragraphs before it complete.
  renderer.render(head + "Still");
  // A precondition of what follows. If the use of the label were not settled at this point, the
  // next render would not have to repair anything and the test would prove nothing.
  ASSERT_EQ(renderer.settledLength(), head.size());
  EXPECT_EQ(firstDifference(renderer.render(text), whole(text, s)), "");
  EXPECT_EQ(renderer.settledLength(), text.find("End")) << "the head settles again, the definition with it";
  // The definition now lies in the head and the new use in the tail. If the tail were rendered
  // from its own text alone, [the docs] in it would stay plain text, so the renderer has to carry
  // the definitions it has settled over to each tail.
  const std::string more = text + " of the reply, which uses [the docs] once more.";
  EXPECT_EQ(firstDifference(renderer.render(more), whole(more, s)), "") << "the tail sees the head's definition";
}

// A definition that comes late re-renders the head from the first piece
// that uses its label: the texts before it stay those rendered first; a
// second definition of a label changes nothing and re-renders nothing.
TEST(IncrementalRendererTest, ALateDefinitionReRendersFromTheFirstPieceThatUsesIt) {
  const std::string text =
      "Intro.\n\n```python\nx = 1\n```\n\n[a]: https://example.com/a\n\nUses [a].\n\nThen [b].\n\n```sh\nls\n```\n\n"
      "More.\n\n[b]: https://example.com/b\n\n[a]: https://example.com/again\n\nEnd [a] [b].";
  // Returns the address of the text and not the text, so the comparisons below ask for the same
  // object and not for equal contents. A text rendered again would be equal and still live
  // elsewhere. `std::get` throws if component `i` is not a text, which guards the indexes used
  // further down.
  auto textOf = [](const ComponentList& list, std::size_t i) {
    return &std::get<component::Text>(list[i].content).text();
  };
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  // Keeps an older version alive while newer ones are made. That matters for comparing addresses:
  // two objects that exist at the same time cannot share one, so equal pointers prove that the
  // later version uses the earlier text.
  ComponentList earlier;
  for (std::size_t end = 1; end <= text.size(); ++end) {
    const std::string version = text.substr(0, end);
    const ComponentList components = renderer.render(version);
    ASSERT_EQ(firstDifference(components, whole(version, s)), "") << "at " << end;
    // The version that ends just before the definition of [b] begins. The search includes the
    // colon and the space, so it skips the use "Then [b]." and finds the definition line.
    if (end == text.find("[b]: ")) earlier = components;
    if (end == text.find("[a]: https://example.com/again")) {
      // The five components are the intro, the Python block, the text with both uses, the shell
      // block and the text "More.". The intro is component 0 and lies before the first use of [b],
      // so the definition of [b] gives no reason to touch it.
      ASSERT_EQ(components.size(), 5u);
      EXPECT_EQ(textOf(components, 0), textOf(earlier, 0)) << "the text before [b]'s first use is not rendered again";
    }
    // The snapshot is replaced by the version that ends where the last paragraph begins. Component
    // 2 of it is the text that uses both labels, and this is compared with the finished reply
    // after the loop.
    if (end == text.find("End")) earlier = components;
  }
  // The loop has already rendered the full text as its last version, so this call repeats it
  // unchanged. It must return the shared texts again and leave the settled length as it was.
  const ComponentList last = renderer.render(text);
  EXPECT_EQ(textOf(last, 2), textOf(earlier, 2)) << "a second definition of [a] re-renders nothing";
  EXPECT_EQ(renderer.settledLength(), text.find("End"));
}

// A changelog whose every section defines the label it uses, after using
// it: each definition takes the head back to the section's first piece. The
// head's texts, shared with every version, must not grow their storage at
// each of these (it once doubled, and ran out of memory within 40
// sections).
TEST(IncrementalRendererTest, ADefinitionAfterEverySectionTakesTheHeadBackEveryTime) {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    // Each section uses its own label, c0 to c59, in its first list item and defines it only in
    // its last line. So no definition serves another section, and each one has a use in pieces
    // that may have settled before it came.
    text += "## Version " + n + "\n\n- fix by [c" + n + "]\n- more text here\n\n[c" + n + "]: https://example.com/" + n + "\n\n";
  }
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= text.size(); ++end) {
    const std::string version = text.substr(0, end);
    const ComponentList components = renderer.render(version);
    // `whole` renders from the first byte each time, so its cost grows with the text and comparing
    // all the versions would grow with its square. The renderer itself still gets every version,
    // so its head goes through all sixty returns; only the comparison is thinned out, with the
    // last version always included.
    if (end % 97 == 0 || end == text.size()) {
      ASSERT_EQ(firstDifference(components, whole(version, s)), "") << "at " << end;
    }
  }
  // The last section is 79 bytes long, so the tail may hold all of it and 20 bytes of the section
  // before it at most. The bound shows that the head comes forward again after each time it is
  // taken back.
  EXPECT_GT(renderer.settledLength(), text.size() - 100);
}

// Link reference definitions at the end of a document, as API references
// keep them: the pieces that use their labels are rendered again in place,
// and the head never goes back to before them.
TEST(IncrementalRendererTest, DefinitionsAfterTheirUsesKeepTheHead) {
  std::string text = "# API\n\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    // Three forms of reference are mixed in one paragraph: the collapsed [`run()`][], the full one
    // with a separate label, and the shortcut [spec]. The option labels repeat every seven
    // methods, so one definition at the end, such as that of opt0, changes paragraphs 0, 7, 14 and
    // so on up to 35.
    text += "## Method " + n + "\n\nCalls [`run()`][] and [the " + n + "th option][opt" + std::to_string(i % 7) + "], see [spec].\n\n";
    // Every fifth method adds a code block, eight in all, which splits the prose into several text
    // components. The uses of a label are therefore spread over different components and not
    // gathered in one.
    if (i % 5 == 0) text += "```js\nrun(" + n + ");\n```\n\n";
  }
  // The size before the definitions are added, and so the offset of the first one. The last check
  // compares the settled length with it.
  const std::size_t definitions = text.size();
  for (int i = 0; i < 7; ++i) text += "[opt" + std::to_string(i) + "]: https://example.com/opt/" + std::to_string(i) + "\n";
  text += "[`run()`]: https://example.com/run \"Run\"\n[spec]: https://example.com/spec\n";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  std::size_t settled = 0;
  for (std::size_t end = 7; end < text.size() + 7; end += 7) {
    const std::string version = text.substr(0, std::min(end, text.size()));
    ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << "at " << end;
    // This is the stricter promise of the two: right components could also come from taking the
    // head back to the first use, which here is near the top of the document. Only a settled
    // length that never falls shows that the pieces were changed where they stand. The message
    // prints the tail to show what the head gave up.
    ASSERT_GE(renderer.settledLength(), settled) << "at " << end << " from " << settled << " to " << renderer.settledLength() << ": [" << version.substr(renderer.settledLength()) << "]";
    settled = renderer.settledLength();
  }
  EXPECT_GE(renderer.settledLength(), definitions) << "the pieces before the definitions stay settled";
}

// Pieces that hold other blocks than text (a quote, a table without outer
// pipes, a table's rows, a list holding a quote or code, text before a
// quote) and use labels
// defined further on: rendered again in place when each definition comes
// (as it grows, in the tail, and once it settles), the head never going
// back to before them.
TEST(IncrementalRendererTest, QuotesTablesAndNestedListsUsingALabelDefinedLaterKeepTheHead) {
  // A definition right after a table's last row, before the table's piece
  // settles: its rows are rendered again while the table is still open.
  const std::string open = "| A |\n|---|\n| [o] |\n| [p] |\n\n[o]: /o\n\n[p]: /p\n\nEnd [o] [p].\n";
  const RendererServices s = services(true);
  // Its own renderer for the small open table, apart from the large document below. Both rows use
  // labels that are defined right after the table, so the versions include some where the first
  // label is defined and the second is not.
  IncrementalRenderer first(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= open.size(); ++end) {
    const std::string version = open.substr(0, end);
    ASSERT_EQ(firstDifference(first.render(version), whole(version, s)), "") << "at " << end;
  }
  std::string text = "# API\n\n";
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    // The quotes take s0, s1 and s2 in turn, so each of these definitions reaches four of the
    // twelve sections. The number at the end makes each quote's text its own, and a quote put in
    // the place of another would show as a difference.
    text += "## Method " + n + "\n\n> Stability: see [stable][s" + std::to_string(i % 3) + "] " + n + "\n\n";
    text += "Name | Kind\n--- | ---\n`m" + n + "` | [kind][k]\n\n";
    text += "| Name | Kind |\n|:--|--|\n| `a" + n + "` | [kind][k] |\n| plain | row |\n| b | [stable][s1] |\n\n";
    // The label [q] stands in the item, [s0] in a quote inside that item and [k] in the item after
    // the code. A renewal that only reached the top-level text of the list would leave the nested
    // quote with its old brackets.
    text += "- item [q] " + n + "\n\n  > nested [s0] quote\n\n  ```js\n  f(" + n + ")\n  ```\n- last [k]\n\n";
    text += "Before the quote [q].\n> quoted [k] " + n + "\n\n";
    // The label s1 is defined once in the middle, after section 5. Sections up to there used it
    // before its definition, and those after it find it defined already.
    if (i == 5) text += "[s1]: https://example.com/s1\n\n";
  }
  const std::size_t definitions = text.size();
  // The block defines s1 a second time, with another address. In Markdown the first definition of
  // a label wins, so the links made after section 5 must keep their target when this one arrives.
  text += "[s0]: https://example.com/s0 \"Stable\"\n[k]: https://example.com/k\n\n[q]: https://example.com/q\n"
          "[s1]: https://example.com/not-this-one\n[s2]: https://example.com/s2\n";
  for (std::size_t step : {3, 40}) {
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::size_t settled = 0;
    for (std::size_t end = step; end < text.size() + step; end += step) {
      const std::string version = text.substr(0, std::min(end, text.size()));
      ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << "at " << end << " in steps of " << step;
      ASSERT_GE(renderer.settledLength(), settled) << "at " << end << " in steps of " << step;
      settled = renderer.settledLength();
    }
    EXPECT_GE(renderer.settledLength(), definitions) << "the pieces before the definitions stay settled";
  }
}

// A definition still being written at the end of the reply, for labels
// that settled pieces use: while its destination grows, the links to it
// in those pieces take each new target (an inline link to what was the
// target once keeps its own), and a label that turns defined or undefined
// (a title still open is no definition) turns their text into a link or
// back.
TEST(IncrementalRendererTest, SettledLinksFollowADefinitionAsItStreams) {
  const std::string uses =
      "See [d], the [inline](https://example.com/d) one, [d][] and [text][d] with [x12][d].\n\n"
      "- an item [D]\n- another [d] item\n\n"
      "Before code [d].\n\n```sh\nls\n```\n\n"
      "> quoted [d]\n\nText [d] *and [d]*.\n\n";
  // The definitions change their state while they are being written: a destination that gets
  // longer, a title that opens on one line and closes on the next, and an empty destination
  // followed by a second line for the same label. Each of them streams after the same settled
  // uses.
  const struct {
    const char* name;
    std::string definition;
  } cases[] = {
      {"a destination", "[d]: https://example.com/docs/all"},
      {"a title still open, then closed", "[d]: https://example.com/docs 'The ti\ntle' \"no\"\n\n[d]: /second"},
      {"an empty destination, then one", "[d]: <>\n[d]: https://example.com/late"},
  };
  const RendererServices s = services(true);
  for (const auto& c : cases) {
    const std::string text = uses + c.definition;
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::vector<std::size_t> ends;
    // The versions start two bytes early, before the line feeds that end the last paragraph of
    // `uses`. That paragraph is thus still the open last line at first, and settles in the same
    // stream that then brings the definition.
    for (std::size_t end = uses.size() - 2; end <= text.size(); ++end) ends.push_back(end);
    expectEveryVersionAsWhole(renderer, text, ends, s, c.name);
    // The definition itself may stay in the tail, as it is still growing or could still take a
    // title. The pieces before it must not go back for that, so the bound is the offset where the
    // definition starts.
    EXPECT_GE(renderer.settledLength(), uses.size()) << c.name << ": the pieces that use the label stay settled";
  }
  // The text of the first piece, with the first link to [d] and the inline
  // link, as the versions show them.
  auto firstText = [](const ComponentList& list) { return std::get<component::Text>(list.front().content).text(); };
  // Both are positions in the shown text, not in the source. "See " puts the first label at 4. The
  // inline link is at 11, counted in "See d, the ", where the brackets of [d] are gone, so this
  // second offset only holds once [d] has become a link.
  const std::size_t label = std::string("See ").size(), inlineLink = std::string("See d, the ").size();
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  renderer.render(uses);
  const std::string definition = "[d]: https://example.com/docs";
  // The first four bytes are "[d]:", a label with no destination, which defines nothing. The link
  // must therefore still be absent.
  ASSERT_FALSE(firstText(renderer.render(uses + definition.substr(0, 4))).attributes(label).link) << "no definition yet";
  // Without its last three bytes the definition ends in "/d", exactly the target of the inline
  // link. For this one version the two links point to the same address, and the settled text holds
  // nothing in their targets to tell them apart.
  ComponentList shown = renderer.render(uses + definition.substr(0, definition.size() - 3));
  EXPECT_EQ(firstText(shown).attributes(label).link, "https://example.com/d") << "the label turned defined";
  EXPECT_EQ(firstText(shown).attributes(inlineLink).link, "https://example.com/d");
  shown = renderer.render(uses + definition);
  // One step later the definition reads "/docs" and the reference must follow it. A renderer that
  // replaced each link whose target was "/d" would pass this line and move the inline link along
  // with it, which the next line rules out.
  EXPECT_EQ(firstText(shown).attributes(label).link, "https://example.com/docs");
  EXPECT_EQ(firstText(shown).attributes(inlineLink).link, "https://example.com/d") << "the inline link keeps its target";
  EXPECT_EQ(firstDifference(shown, whole(uses + definition, s)), "");
}

// A definition streaming in retargets the links of its settled users at
// every version: the head keeps one record of that for each user, not one
// for each version, and every version still renders as its whole text.
TEST(IncrementalRendererTest, ADefinitionStreamingInKeepsOneRecordForEachUser) {
  // Four paragraphs with one use each, so four settled users of the label. The number 4 in the
  // last check counts them and has to change with this text.
  const std::string uses = "See [d] here.\n\nThen [d] again.\n\nAnd [d] once more.\n\nLast [d].\n\n";
  const std::string text = uses + "[d]: https://example.com/documents/all/of/them";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  std::vector<std::size_t> ends;
  for (std::size_t end = uses.size(); end <= text.size(); ++end) ends.push_back(end);
  expectEveryVersionAsWhole(renderer, text, ends, s, "a definition streaming in");
  // If the users were still in the tail they would be rendered afresh for each version, and a low
  // count of records would say nothing. So the test first makes sure that all four are in the
  // head.
  ASSERT_GE(renderer.settledLength(), uses.size());
  // The definition is 46 bytes long and comes in 47 versions, in most of which the destination is
  // longer than before. A record for each user at each of those would add up to far more than the
  // 8 allowed, and would keep growing with the length of the address.
  EXPECT_LE(renderer.spliceCount(), 2 * 4u) << "the label turning defined, then its links retargeted, for each user";
}

// Settled texts that use labels nothing defines yet, which the text then
// defines one by one (in the tail as the line streams in, then settled):
// each version renders as its whole text, whether the label turning
// defined is the only one, the first or the second of two, the text of a
// full reference ("[text][label]", both bracketed), an image's, a code
// span's or one with a title (on the destination's line or the next, the
// destination in angle brackets or not), and the text keeps following
// the definition's destination as it grows.
TEST(IncrementalRendererTest, SettledTextsTakeLabelsDefinedLater) {
  // Several labels share a line on purpose. [never] is defined nowhere and has to stay bracketed
  // text next to a link, [alone] also occurs inside a code span where it must not become one, and
  // "A supported version" is both the text of a full reference and a label of its own.
  const std::string uses =
      "- [A supported version][versions] of it\n  * with pip\n"
      "- one [alone] here\n"
      "- two [first] and [second]\n"
      "- an image ![logo][img] and `code [alone]`\n"
      "- titled [t] and [never]\n"
      "- angle [ab] and [sq]\n\n"
      "Prose [first] and [A supported version] after.\n\n";
  // The order differs from that of the uses: [second] is defined before [first], so of two labels
  // in one item the later turns into a link first and shifts the text after it. The label "A
  // supported version" comes last, when the full reference with that text already links to its own
  // target.
  const std::string definitions =
      "[versions]: https://example.com/versions\n"
      "[alone]: https://example.com/alone\n"
      "[second]: https://example.com/second\n"
      "[img]: https://example.com/logo.png\n"
      "[first]: https://example.com/first\n"
      "[t]: https://example.com/t \"The title\"\n"
      "[ab]:\n    <https://example.com/a b>\n    \"Angle\"\n"
      "[sq]: <https://example.com/sq> 'Single'\n"
      "[A supported version]: https://example.com/supported\n";
  const std::string text = uses + "More prose.\n\n" + definitions;
  const RendererServices s = services(true);
  expectEveryVersionInSteps("labels defined later", text, {1, 5, 40}, s);
}

// A long run of definitions after an HTML comment, as changelogs end: it
// settles line by line, the tail holding only the definition being written.
TEST(IncrementalRendererTest, ARunOfDefinitionsSettlesLineByLine) {
  // Only the first two of the sixty labels are used, so nearly all the definitions change no
  // settled piece. The comment line closes itself with its own end mark, so the definitions begin
  // on the very next line without a blank one between.
  std::string text = "Fixes [CVE-0] and [CVE-1].\n\n* the last change\n\n<!-- Links -->\n";
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    text += "[CVE-" + n + "]: https://example.com/vulnerabilities.html#CVE-" + n + "\n";
  }
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  for (std::size_t end = 7; end < text.size() + 7; end += 7) {
    const std::string version = text.substr(0, std::min(end, text.size()));
    ASSERT_EQ(firstDifference(renderer.render(version), whole(version, s)), "") << "at " << end;
  }
  // The last definition stays in the tail although its line is finished, since Markdown lets a
  // title follow on the next line. The 59 before it have settled, each one once the next line
  // showed that no title was coming.
  EXPECT_EQ(text.substr(renderer.settledLength()), "[CVE-59]: https://example.com/vulnerabilities.html#CVE-59\n");
}

// Real documents with link reference definitions (READMEs of the machine's
// packages, kept with the benchmarks' corpus), streamed in 40-byte steps.
TEST(IncrementalRendererTest, RealDocumentsWithDefinitionsStreamAsTheirWholeText) {
  const RendererServices s = services(true);
  for (const char* file : {"nodejs_glossary.md", "zstd_README.md", "python3-pip_html_installation.md", "node-semver_README.md",
                           "libgrpc-dev_README.md", "nodejs_GOVERNANCE.md", "openssl_README.md", "node-llhttp_README.md",
                           "nodejs_BUILDING.md"}) {
    // The directory is a macro that must expand to a string literal when this is compiled. Binary
    // mode keeps the bytes as they are on disk, with no translation of line ends, so that offsets
    // and carriage returns reach the renderer unchanged.
    std::ifstream in(std::string(ZORB_MARKDOWN_BENCH_CORPUS_DIR) + "/" + file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    // A file that cannot be opened also ends up here: reading from it puts nothing into the string
    // stream, and the empty text fails the assertion with the name of the file.
    ASSERT_FALSE(text.empty()) << file;
    IncrementalRenderer renderer(RendererConfiguration::shared(), s);
    std::vector<std::size_t> ends;
    for (std::size_t end = 40; end < text.size() + 40; end += 40) {
      std::size_t at = std::min(end, text.size());
      while (!startsCharacter(text, at)) ++at;
      // These documents may hold characters of several bytes, so each end is moved forward to the
      // next character start, at most to the end of the text.
      ends.push_back(at);
    }
    expectEveryVersionAsWhole(renderer, text, ends, s, file);
  }
}

// The code holds blank lines, which would end a paragraph but do not end a fence. If the head
// settled at one of them, the rest of the code would be read as prose.
TEST(IncrementalRendererTest, AFenceStillOpenKeepsTheHeadBeforeIt) {
  const std::string before = "Intro paragraph.\n\nMore prose.\n\n";
  const std::string text = before + "```python\ndef f():\n\n    return 1\n\n\nprint(f())\n```\n\nAfter the code.\n\nEnd.";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  for (std::size_t end = 1; end <= text.size(); ++end) {
    renderer.render(text.substr(0, end));
    // The last version checked by this bound ends with the line feed of the closing fence. Even
    // then the block has to wait, and it may settle only after more text has come.
    if (end < text.find("After")) {
      EXPECT_LE(renderer.settledLength(), before.size()) << "at " << end;
    }
  }
  // Once "End" is the open last line, both the code block and the paragraph after it are complete,
  // so the head moves from before the fence to the start of that word.
  EXPECT_EQ(renderer.settledLength(), text.find("End")) << "the code and the paragraph after it settle";
}

TEST(IncrementalRendererTest, VersionsShareTheSettledHeadsComponents) {
  // Prose before the first block view: the head's leading text is shared too.
  const std::string head = "Intro with *style*.\n\n```python\nx = 1\n```\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n";
  const RendererServices s = services(true);
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  // This list has to stay alive for the address comparison below. The tail is a single word, so
  // the three blocks before it are settled by this first call.
  const ComponentList earlier = renderer.render(head + "Tail");
  ASSERT_EQ(renderer.settledLength(), head.size());
  const ComponentList later = renderer.render(head + "Tail grows");
  // Text, code, table and the tail's text. It is an ASSERT because the loop after it reads the
  // first three by index.
  ASSERT_EQ(later.size(), 4u);
  // Comparing the addresses of the elements shows that the second version refers to the same
  // components as the first. Copies would compare equal in content and still fail here. The fourth
  // component is left out, as the tail has changed and must be rendered again.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(&later[i], &earlier[i]) << "component " << i << " is not copied";
  EXPECT_EQ(firstDifference(later, whole(head + "Tail grows", s)), "");
}

TEST(IncrementalRendererTest, StartsOverForAnotherTextOrAnotherGate) {
  // Declared before the renderer because the gate refers to it, so it outlives whatever the
  // renderer keeps of that gate. Changing it later changes the gate's answer without the renderer
  // being told.
  bool chartsOn = true;
  RendererServices s = services(false);
  // Closes just one name and leaves the others open, so the switch affects the chart block alone
  // while the paragraphs around it could be rendered as before.
  s.gate = [&](std::string_view name) { return name != "ios_display_chartjs_charts" || chartsOn; };
  IncrementalRenderer renderer(RendererConfiguration::shared(), s);
  const std::string chart = "Intro.\n\n```chartjs\n{}\n```\n\nMore text.\n\nLast";
  renderer.render(chart);
  // Something must have settled while the gate was open, or the next render would build it all
  // anew in any case and could not show a stale component.
  ASSERT_GT(renderer.settledLength(), 0u);
  // The text only grows from here, so comparing texts gives no reason to drop the head. The
  // renderer has to notice the gate's new answer by itself, or the chart would still be shown as
  // it was when the gate was open.
  chartsOn = false;
  EXPECT_EQ(firstDifference(renderer.render(chart + " words"), whole(chart + " words", s)), "");

  // Differs from the chart reply in its first letter, so no part of the old head can be kept. The
  // gate stays closed, which makes the text the one thing that changed.
  const std::string other = "A different reply.\n\nWith its own text.\n\nEnd";
  EXPECT_EQ(firstDifference(renderer.render(other), whole(other, s)), "");
  // The settled length counts bytes of the latest text. A value left over from another reply could
  // point beyond the end of this one.
  EXPECT_LE(renderer.settledLength(), other.size());
}

}  // namespace
}  // namespace zorb::markdown
