// MarkdownPreprocessor: rewrites the raw text of an assistant reply before it
// is parsed as markdown, so that what the reply carries beside markdown
// survives the parser:
//   - every reply markup tag is fenced off as a code block of its own (the
//     renderer finds it again as a code block), "```" inside artifacts and
//     the first streaming tag masked as "<|CODE_FENCE_MACRO|>";
//   - inline-citation render tags become "zorb://citation?..." links;
//   - outside code: legacy citation marks "[x3]" become links, LaTeX
//     environments left open by the stream are closed, "$...$" and "$$...$$"
//     become code spans of "\(...\)" / "\[...\]", and display mathematics is
//     lifted into fenced blocks ending in "\]ZORB_BLOCK_LATEX" (or
//     "..._TEMP" for a block not final yet);
//   - behind feature gates, link lists and completed chart fences.
//
// Stateless; any number of calls may run at once on any threads. The fixed
// expressions are compiled once per process.
//
//   auto regex = RegexOptions::make();
//   std::string text = MarkdownPreprocessor::preprocess("Let $x$ be", *regex, gate);
//   // "Let `\\(x\\)` be"
#pragma once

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
};

}  // namespace zorb::markdown
