// MarkdownPreprocessor: rewrites the raw text of an assistant reply before it
// is parsed as markdown, so that what the reply carries beside markdown
// survives the parser:
//   - every reply markup tag is fenced off as a code block of its own (the
//     renderer finds it again as a code block), "```" inside artifacts and
//     the first streaming tag masked as "<|CODE_FENCE_MACRO|>";
//   - inline-citation render tags become "zorb://citation?..." links;
//   - outside code: legacy citation marks "[x3]" become links, LaTeX
//     environments left open by the stream are closed, "$...$" and "$$...$$"
//     become code spans of "\(...\)" / "\[...\]" (so do the formulas the
//     reply delimits so itself; a delimiter without a pair stays an
//     escape), and display mathematics is
//     lifted into fenced blocks ending in "\]ZORB_BLOCK_LATEX" (or
//     "..._TEMP" for a block not final yet; a display formula is closed as
//     still streaming only at the end of the text);
//   - behind feature gates, link lists and completed chart fences.
//
// The text is converted to UTF-16 once on the way in (ranges count UTF-16
// units) and back once on the way out; each step reads the text of the step
// before and writes its own in one pass, so the cost per byte does not grow
// with the text.
//
// A growing text (a streamed reply) can also be rewritten piece by piece:
// the rewriting of the whole text is its pieces rewritten one after another,
// each after the decisions carried out of the pieces before it, as long as
// every piece but the last settles (see `Piece`).
//
// Stateless; any number of calls may run at once on any threads. The fixed
// expressions are compiled once per process.
//
//   const RegexOptions& regex = *MarkdownOptions::shared().regexOptions;
//   std::string text = MarkdownPreprocessor::preprocess("Let $x$ be", regex, gate);
//   // "Let `\\(x\\)` be"
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/markdown/feature_gate.h"
#include "app/markdown/markdown_options.h"

namespace zorb::markdown {

class MarkdownPreprocessor {
 public:
  // Where legacy citation links point; the link attributer draws them as
  // pills by their text, whatever the destination.
  static constexpr std::string_view kLegacyCitationURL = "https://citation.zorb.invalid/";

  static std::string preprocess(std::string_view text, const RegexOptions& regex, const FeatureGate& gate = {});

  // The UTF-16 ranges of `text` outside inline code spans and fenced code
  // blocks, in order; one range for a text without code, none for "".
  static std::vector<foundation::TextRange> outsideCodeRanges(std::u16string_view text, const RegexOptions& regex);

  // What the pieces of a text decided for the pieces after them, per tag
  // kind in the order of the tag lists: kinds whose complete tags were read
  // as inline citations (every later tag of the kind is read so too), and
  // kinds whose complete tags were fenced as blocks. Also, for the steps
  // that rewrite outside code (citation marks, mathematics, LaTeX
  // environments, line-break dashes), whether a code span is left open for
  // them: one that a backtick that follows may close.
  struct Carry {
    std::array<bool, 6> citationKinds{};
    std::array<bool, 6> fencedKinds{};
    std::array<bool, 4> codeSpanOpen{};
    // Whether a display delimiter ("\\[" or "\\]") without a pair is in the
    // text outside code that the piece ends in: an opening one left at the
    // end of the text is then no formula still being written.
    bool strayBracket = false;
    friend bool operator==(const Carry&, const Carry&) = default;
  };

  struct Piece {
    std::string text;
    // Only for a piece with more text to follow: whatever follows, the piece
    // is rewritten as here, and the text after it as if on its own after
    // `carry`. The piece must end in a line feed (in a blank line when a link
    // step runs) and leave nothing open: no tag, code span (but one that the
    // steps may carry, see Carry: a lone backtick with nothing after it that
    // a step rewrites) or fence, display formula, "$$", LaTeX environment or
    // chart fence.
    bool settles = false;
    // False when a tag of the piece contradicts what the pieces before
    // decided (an inline citation of a kind they fenced as blocks): the
    // whole text must then be rewritten at once.
    bool consistent = true;
    Carry carry;
  };

  // Rewrites `text`, the piece of a longer text that follows pieces which
  // carried `before`. `continues` says that more text follows, beginning at
  // the start of the line after the piece with a character that is not white
  // space, "$", "<" or "`" (code there would end, in the whole text, the
  // range outside code that the piece ends in, and the expressions would see
  // that end where the piece sees the next line); only then is `settles`
  // worked out.
  static Piece preprocessPiece(std::string_view text, const RegexOptions& regex, const FeatureGate& gate,
                               const Carry& before, bool continues);
};

}  // namespace zorb::markdown
