// Printing markdown back as markdown, and rendering it as HTML, the way a
// reply is copied: the text is parsed as CommonMark with the GitHub tables,
// strikethrough and task lists (bare addresses stay text) and with smart
// punctuation (curly quotes, en and em dashes, ellipses), then printed with
// fixed settings: "-" bullets, ordered lists numbered 1, 2, 3, every code
// block fenced without a default language, "-----" thematic breaks, "*"
// emphasis, condensed autolinks, "#" headings and no re-wrapping.
//
// Pure; any thread. Never fails: any text is some document.
//
//   std::string plain = printMarkdownForCopy("* one\n* two");  // "- one\n- two\n"
//   std::string html = renderHTMLForCopy("\"quoted\"");      // "<p>“quoted”</p>\n"
#pragma once

#include <string>
#include <string_view>

namespace zorb::markup {

std::string printMarkdownForCopy(std::string_view text);
// An HTML fragment of `text` (raw HTML in the text is left out).
std::string renderHTMLForCopy(std::string_view text);

}  // namespace zorb::markup
