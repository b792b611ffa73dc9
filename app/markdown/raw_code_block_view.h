// RawCodeBlockView: the syntax-highlighted text of one code block. The plain
// code always sizes the block; the highlighted text, kept by the owner
// through `attributedCode`, is laid over it once the shared highlighter has
// coloured it, so code that is still streaming in shows at once.
//
// Highlighting: on first display and on every appearance or theme change the
// view selects the scheme's theme name on the highlighter and highlights the
// current code; code changes go through a throttle that highlights at most
// once per second, the newest text of each interval. The language tag names
// the highlighter's language as `CodeHighlighter::language` reads it (any
// case, an alias, a media subtype); an unknown tag lets the highlighter
// guess. Without a highlighter nothing is highlighted.
//
// Lives on the main loop; completions arriving after the view is gone are
// dropped. Time is read from the loop's clock.
//
//   RawCodeBlockView view(loop, highlighter, binding, "swift", code, theme);
//   view.onAppear(ColorScheme::light);
//   view.setCode(moreCode);   // highlighted within a second
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/code_highlighter_theme.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

enum class ColorScheme { light, dark };

class RawCodeBlockView {
 public:
  static constexpr runtime::Clock::Duration kThrottleInterval = std::chrono::seconds(1);

  RawCodeBlockView(runtime::MainLoop& loop, CodeHighlighter* highlighter,
                   ui::Binding<std::optional<ui::AttributedString>> attributedCode, std::optional<std::string> language,
                   std::string code, CodeHighlighterTheme theme);
  ~RawCodeBlockView();
  RawCodeBlockView(const RawCodeBlockView&) = delete;
  RawCodeBlockView& operator=(const RawCodeBlockView&) = delete;

  // The theme name for `scheme`.
  static const std::string& themeName(const CodeHighlighterTheme& theme, ColorScheme scheme);

  // The view is shown: select the scheme's theme, highlight the code.
  void onAppear(ColorScheme scheme);
  // The appearance changed: select the new scheme's theme, highlight again.
  void setColorScheme(ColorScheme scheme);
  // The theme changed: select its name for the current scheme, highlight again.
  void setTheme(CodeHighlighterTheme theme);
  // New code: shown plain at once, highlighted through the throttle.
  void setCode(std::string code);

  const std::string& code() const { return code_; }
  std::optional<ui::AttributedString> attributedCode() const { return attributedCode_.get(); }

 private:
  void selectThemeAndHighlight();
  void highlight(std::string code);
  void throttled(std::string code);
  void openWindow();

  runtime::MainLoop& loop_;
  CodeHighlighter* highlighter_;
  ui::Binding<std::optional<ui::AttributedString>> attributedCode_;
  std::optional<std::string> language_;
  std::string code_;
  CodeHighlighterTheme theme_;
  ColorScheme scheme_ = ColorScheme::light;
  // Throttle: whether an interval is open, and the newest code received in it.
  bool windowOpen_ = false;
  std::optional<std::string> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::markdown
