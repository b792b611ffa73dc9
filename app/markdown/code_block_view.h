// The framed code block of the declarative markdown views and its parts:
//  - `CodeBlockView`: a header (the upper-cased language, when there is one,
//    and a copy button) over the highlighted code, on a faint tint, clipped
//    to a rounded rectangle;
//  - `CopyButton`: copies a text to the pasteboard and reads "Copied!" with
//    a checkmark for two seconds;
//  - `RawCodeBlockViewWrapper`: owns the highlighted text so it survives
//    re-creation of the inner view, and drives a `RawCodeBlockView`
//    (highlight on appear and on appearance changes, code changes through
//    the once-a-second throttle). The code is one text, 5 points between
//    its lines: the highlighted part and the plain rest joined, so the two
//    never lie over each other.
//
// Built and evaluated on the main loop. The pasteboard, the loop (for the
// confirmation's two seconds and the highlight throttle) and the highlighter
// (absent: the code stays plain) are passed in.
//
//   Node block = CodeBlockView({loop, &window.system().pasteboard, highlighter},
//                              "swift", code, CodeHighlighterTheme{});
#pragma once

#include <optional>
#include <string>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/code_highlighter_theme.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::markdown {

struct CodeBlockServices {
  runtime::MainLoop& loop;
  ui::Pasteboard* pasteboard = nullptr;
  CodeHighlighter* highlighter = nullptr;
};

inline constexpr double kCopiedConfirmationSeconds = 2;
// The extra space between the lines of a code block's text.
inline constexpr double kCodeLineSpacing = 5;

// The text a code block draws, once: the highlighted text where it is the
// start of `code` (the rest, arrived since, follows in the plain style),
// else the plain code until the highlighter catches up with an edit.
ui::AttributedString displayedCode(const std::string& code, const std::optional<ui::AttributedString>& highlighted);

ui::Node CopyButton(const CodeBlockServices& services, std::string content);
ui::Node RawCodeBlockViewWrapper(const CodeBlockServices& services, std::optional<std::string> language,
                                 std::string code, CodeHighlighterTheme theme);
ui::Node CodeBlockView(const CodeBlockServices& services, std::optional<std::string> language, std::string code,
                       CodeHighlighterTheme theme);

}  // namespace zorb::markdown
