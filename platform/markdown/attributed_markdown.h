// Markdown to attributed text: a visitor over a parsed markdown document
// that turns it into styled text at a base font size. Headings grow and turn
// bold, emphasis is italic, strong text bold, inline and block code
// monospaced, strikethrough struck, links carry their destination, list
// items get a bullet or their number and an indent per level, block quotes
// are indented; the markdown syntax characters are not shown. Blocks are
// separated by line breaks.
//
// A pure function of its input; any thread.
//
//   AttributedString s = attributedStringFromMarkdown(parseDocument("# Hi\n*there*"), 15);
#pragma once

#include <string_view>

#include "platform/markdown/markup.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markup {

ui::AttributedString attributedStringFromMarkdown(const Markup& document, double baseSize);

// Inline markdown only (emphasis, strong, inline code, strikethrough,
// links): the text as one paragraph whose runs carry those styles over
// `base`; block syntax (headings, lists, quotes) stays as typed, and line
// breaks stay line breaks.
ui::AttributedString attributedStringFromInlineMarkdown(std::string_view text, const ui::TextAttributes& base = {});

}  // namespace zorb::markup
