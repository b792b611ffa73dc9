// Copying a reply: the reply's displayed markdown goes on the pasteboard as
// one item with two representations, the markdown printed back with the
// copy settings (smart punctuation, "-" bullets, numbered lists, fenced
// code) and a whole HTML document of its rendering. The item replaces
// whatever the pasteboard held. Nothing is logged and no feedback shown.
//
// Main loop (the pasteboard is the window's).
//
//   copyReplyToPasteboard(window.system().pasteboard, state.displayedZorbMessageContent);
#pragma once

#include <string>

namespace zorb::ui {
class Pasteboard;
}

namespace zorb::conversation::reply {

inline constexpr const char* kPlainTextType = "public.text";
inline constexpr const char* kHTMLType = "public.html";

// The HTML document of a reply: the rendering of `markdown` in a body.
std::string replyHTMLDocument(const std::string& markdown);

void copyReplyToPasteboard(ui::Pasteboard& pasteboard, const std::string& markdown);

}  // namespace zorb::conversation::reply
