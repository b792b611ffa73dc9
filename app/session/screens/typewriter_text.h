// TypewriterText: a line that types itself out, one character every
// `interval` seconds, followed by a blinking underscore, in a monospaced
// font at half opacity. Typing starts when the row first comes into view;
// coming back into view after the text is complete types nothing again.
// Characters are scheduled on the main loop all at once (the first at
// once); a scheduled character whose row is gone is dropped.
//
// Declarative node; built and run on the main loop.
//
//   Node tagline = TypewriterText(loop, "Fathom the Cosmos", 0.03);
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::runtime {
class MainLoop;
}

namespace zorb::session::screens {

ui::Node TypewriterText(runtime::MainLoop& loop, std::string text, double interval);

// The characters of UTF-8 `text` as the typewriter types them (whole code
// points; a malformed byte is its own character).
std::vector<std::string> typewriterCharacters(const std::string& text);

}  // namespace zorb::session::screens
