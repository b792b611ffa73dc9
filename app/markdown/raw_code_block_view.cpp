/*
 * Keeps the highlighted text of a code block in step with its code, theme and colour scheme.
 * Appearance and theme changes highlight at once through selectThemeAndHighlight, while code
 * changes pass through throttled; both paths end in highlight, whose callback writes to the
 * owner's binding. The public entry points that change state assert the main loop, and the
 * throttle state relies on that instead of a lock.
 */
#include "app/markdown/raw_code_block_view.h"

namespace zorb::markdown {

RawCodeBlockView::RawCodeBlockView(runtime::MainLoop& loop, CodeHighlighter* highlighter,
                                   ui::Binding<std::optional<ui::AttributedString>> attributedCode,
                                   std::optional<std::string> language, std::string code, CodeHighlighterTheme theme)
    : loop_(loop),
      highlighter_(highlighter),
      attributedCode_(std::move(attributedCode)),
      language_(std::move(language)),
      code_(std::move(code)),
      theme_(std::move(theme)) {}

// Pending callbacks hold their own reference to this flag, so they can still read it after the
// view is destroyed.
RawCodeBlockView::~RawCodeBlockView() { *alive_ = false; }

const std::string& RawCodeBlockView::themeName(const CodeHighlighterTheme& theme, ColorScheme scheme) {
  return scheme == ColorScheme::dark ? theme.darkModeThemeName : theme.lightModeThemeName;
}

void RawCodeBlockView::onAppear(ColorScheme scheme) {
  loop_.assertCurrent();
  // There is no equality check here, unlike in setColorScheme: the first display must highlight
  // even when the scheme equals the initial light.
  scheme_ = scheme;
  selectThemeAndHighlight();
}

void RawCodeBlockView::setColorScheme(ColorScheme scheme) {
  loop_.assertCurrent();
  if (scheme == scheme_) return;
  scheme_ = scheme;
  selectThemeAndHighlight();
}

void RawCodeBlockView::setTheme(CodeHighlighterTheme theme) {
  loop_.assertCurrent();
  if (theme == theme_) return;
  theme_ = std::move(theme);
  selectThemeAndHighlight();
}

void RawCodeBlockView::setCode(std::string code) {
  loop_.assertCurrent();
  if (code == code_) return;
  // Stored before throttling, so a theme change during an open interval highlights the newest code
  // and not the last one sent.
  code_ = code;
  throttled(std::move(code));
}

void RawCodeBlockView::selectThemeAndHighlight() {
  if (!highlighter_) return;
  // The theme is selected before the request, so that the highlight asked for next follows it.
  highlighter_->setTheme(themeName(theme_, scheme_));
  highlight(code_);
}

void RawCodeBlockView::highlight(std::string code) {
  if (!highlighter_) return;
  auto language = language_ ? highlighter_->language(*language_) : std::nullopt;
  // The callback captures the binding and the flag, not the view itself, so it touches no member
  // of a view that may be gone.
  highlighter_->highlight(std::move(code), std::move(language), /*fastRender=*/true,
                          [alive = alive_, binding = attributedCode_](std::optional<ui::AttributedString> result) {
                            // Nothing back leaves the last highlight in place.
                            if (*alive && result) binding.set(std::move(*result));
                          });
}

// At most one highlight per interval: the first code of a quiet period goes
// at once, later ones wait for the interval's end, where only the newest is
// highlighted (then a new interval starts).
void RawCodeBlockView::throttled(std::string code) {
  // With codes arriving at 0, 0.3 and 0.7 s, the first is highlighted at once, the second is
  // overwritten here by the third, and the third is highlighted at 1 s.
  if (windowOpen_) {
    pending_ = std::move(code);
    return;
  }
  highlight(std::move(code));
  openWindow();
}

void RawCodeBlockView::openWindow() {
  windowOpen_ = true;
  loop_.asyncAfter(kThrottleInterval, [this, alive = alive_] {
    // This check must come before any member access, because the timer can fire after the view is
    // destroyed.
    if (!*alive) return;
    windowOpen_ = false;
    // Nothing arrived during the interval, so it stays closed and the next code is highlighted
    // immediately.
    if (!pending_) return;
    std::string next = std::move(*pending_);
    // Moving the string out leaves the optional engaged, so without the reset the next interval
    // would find a pending code again.
    pending_.reset();
    highlight(std::move(next));
    openWindow();
  });
}

}  // namespace zorb::markdown
