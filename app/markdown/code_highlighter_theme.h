// CodeHighlighterTheme: the code highlighter's theme names for the light and
// the dark appearance. A plain value; any thread.
//
//   CodeHighlighterTheme theme;   // "color-brewer" / "ir-black"
#pragma once

#include <string>

namespace zorb::markdown {

struct CodeHighlighterTheme {
  std::string lightModeThemeName = "color-brewer";
  std::string darkModeThemeName = "ir-black";

  friend bool operator==(const CodeHighlighterTheme&, const CodeHighlighterTheme&) = default;
};

}  // namespace zorb::markdown
