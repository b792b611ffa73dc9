// CodeHighlighter: syntax highlighting by highlight.js running in the app's
// JavaScript engine. The highlighted code comes back as an attributed string
// whose runs carry the selected theme's colours (and bold or italic traits).
//
// The engine and the theme live on the highlighter's own serial queue (a
// one-thread pool); `setTheme` and `highlight` are queued there in call
// order, so a highlight uses the theme selected before it was asked for.
// Completions are delivered on the main loop. `create` answers none when
// the bundle cannot be loaded.
//
// Threading: every method may be called from any thread; completions run on
// the main loop given at creation.
// Ownership: the caller owns a created highlighter; queued work is dropped
// when it is destroyed (completions already posted still run).
//
// A view names its code's language by a tag (a fence's info string, an
// artifact's file type) and asks `language` for the name to highlight with;
// with no name the highlighter guesses among the common languages, which
// compiles only their grammars.
//
// Example:
//   auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
//   highlighter->setTheme("color-brewer");
//   highlighter->highlight(code, highlighter->language("Swift"), true,
//                          [](std::optional<AttributedString> s) { ... });
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/markdown/highlight_theme.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::javascript {
class JsContext;
}  // namespace zorb::javascript

namespace zorb::markdown {

class CodeHighlighter {
 public:
  struct Resources {
    std::filesystem::path bundle;          // highlight.js bundle exposing `zorbHighlight`
    std::filesystem::path themeDirectory;  // highlight.js themes, "<name>.css"
  };
  using Completion = std::function<void(std::optional<ui::AttributedString>)>;

  // The bundle and themes in `folder` ("highlight.js" and
  // "highlight-styles"); with no folder, those built with the app.
  static Resources defaultResources(const std::filesystem::path& folder = {});

  // Starts the engine and loads the bundle; null when it cannot start.
  // Blocks the caller while the bundle loads.
  static std::unique_ptr<CodeHighlighter> create(runtime::MainLoop& mainLoop, Resources resources);

  ~CodeHighlighter();
  CodeHighlighter(const CodeHighlighter&) = delete;
  CodeHighlighter& operator=(const CodeHighlighter&) = delete;

  // highlight.js's language names, lower-case, read once at start.
  const std::vector<std::string>& supportedLanguages() const { return languages_; }

  // The supported language that `tag` names, ignoring case: a language's
  // name or one of highlight.js's aliases of it ("HTML" and "svg" name
  // "xml"). A media subtype names the language of its part before a "+",
  // else of its suffix after it ("svg+xml" is "xml" by "svg", "ld+json" is
  // "json"), and one with an "x-" prefix that of the rest ("x-python").
  // None when nothing matches: the tag is then no language to the
  // highlighter and it guesses.
  std::optional<std::string> language(std::string_view tag) const;

  // The languages whose grammar the engine has compiled so far (a grammar
  // is compiled when first used and kept): what highlighting has cost.
  // Synchronous, on the calling thread.
  std::vector<std::string> compiledLanguages();

  // Selects the theme used by later highlights. A name with no theme file
  // (or an unreadable file) keeps the previous theme; before any theme is
  // selected highlights carry no colours.
  void setTheme(std::string name);

  // Highlights `code` with `language`, a name or an alias (guessed among the
  // common languages when absent), and
  // calls `completion` on the main loop with the result, or with nothing when
  // highlighting failed (an unknown language, a script error or time-out).
  // Exactly one call per request while the highlighter lives. `fastRender`
  // is accepted for callers that ask for it: the HTML is always converted by
  // the direct span mapper, never by a full HTML layout.
  void highlight(std::string code, std::optional<std::string> language, bool fastRender, Completion completion);

  // The same work done synchronously on the calling thread, with the current
  // theme; for the engine's own callers and for measuring the queue's cost.
  std::optional<ui::AttributedString> highlightNow(const std::string& code, const std::optional<std::string>& language);

  // The raw engine call (HTML out), the baseline the bridge is measured by.
  Result<nlohmann::json> callEngine(const std::string& code, const std::optional<std::string>& language);

 private:
  CodeHighlighter(runtime::MainLoop& mainLoop, Resources resources, std::unique_ptr<javascript::JsContext> context,
                  std::vector<std::string> languages, std::unordered_map<std::string, std::string> names);
  void applyTheme(const std::string& name);

  runtime::MainLoop& mainLoop_;
  Resources resources_;
  std::unique_ptr<javascript::JsContext> context_;
  std::vector<std::string> languages_;
  // Each language's name and aliases, lower-case, to its name; read once.
  std::unordered_map<std::string, std::string> names_;
  std::mutex themeMutex_;
  std::shared_ptr<const HighlightTheme> theme_;
  // Themes read so far, by name; queue only. Views select their theme each
  // time they appear, so a theme file is read and parsed once.
  std::map<std::string, std::shared_ptr<const HighlightTheme>> themes_;
  runtime::ThreadPool queue_;  // last: destroyed first, while the engine still lives
};

}  // namespace zorb::markdown
