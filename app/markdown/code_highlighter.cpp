/*
 * Turns code into styled text by calling a JavaScript bundle and mapping the HTML it returns
 * through a theme. Creation loads the bundle and reads its language names and aliases, from which
 * later tag lookups are answered without the engine. Theme changes and highlights are posted to a
 * one-thread queue and so run in call order. The current theme is guarded by a mutex, because
 * highlightNow can also run directly on a caller's thread.
 */
#include "app/markdown/code_highlighter.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/file_utils.h"
#include "platform/javascript/js_context.h"

namespace zorb::markdown {
namespace {

// A highlight that runs longer than this is stopped (pathological input
// against a grammar's regular expressions) and yields nothing.
constexpr std::chrono::milliseconds kHighlightTimeLimit{3000};

// Theme names become file names: letters, digits, '-', '_' and inner dots
// only, so a name can never leave the theme folder.
bool isThemeName(const std::string& name) {
  // "../x" is refused here for its leading dot, and "a/b" in the loop for its slash, so the name
  // stays a single path component.
  if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Each language's name and aliases (as the bundle lists them) to its name.
// As in highlight.js, a language's own name wins over another's alias, and
// of two languages with one alias the later listed wins.
std::unordered_map<std::string, std::string> namesOf(const nlohmann::json& aliases) {
  std::unordered_map<std::string, std::string> names;
  for (const auto& entry : aliases) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_array()) continue;
    for (const auto& alias : entry[1]) {
      if (alias.is_string()) names[lowercase(alias.get<std::string>())] = entry[0].get<std::string>();
    }
  }
  // Runs after the aliases are in, so that names overwrite them: if "b" is an alias of "a" and
  // also a language, it maps to "a" first and to "b" in the end. An entry whose alias list is
  // malformed still adds its name here.
  for (const auto& entry : aliases) {
    if (entry.is_array() && !entry.empty() && entry[0].is_string()) {
      names[lowercase(entry[0].get<std::string>())] = entry[0].get<std::string>();
    }
  }
  return names;
}

}  // namespace

CodeHighlighter::Resources CodeHighlighter::defaultResources(const std::filesystem::path& folder) {
  if (!folder.empty()) return {folder / "highlight.js", folder / "highlight-styles"};
  return {std::filesystem::path(ZORB_HIGHLIGHT_BUNDLE), std::filesystem::path(ZORB_HIGHLIGHT_THEME_DIR)};
}

std::unique_ptr<CodeHighlighter> CodeHighlighter::create(runtime::MainLoop& mainLoop, Resources resources) {
  auto script = foundation::readFile(resources.bundle);
  if (!script) return nullptr;
  auto context = javascript::JsContext::create();
  if (!context->evaluateKept(std::move(*script), "highlight.js").ok()) return nullptr;
  auto names = context->call("zorbHighlight.languages");
  if (!names.ok() || !names->is_array()) return nullptr;
  std::vector<std::string> languages;
  for (const auto& name : *names) {
    if (name.is_string()) languages.push_back(name.get<std::string>());
  }
  auto aliases = context->call("zorbHighlight.aliases");
  if (!aliases.ok() || !aliases->is_array()) return nullptr;
  // Set after the bundle has loaded and the lists are read, so this limit does not cut that work
  // short.
  context->setTimeLimit(kHighlightTimeLimit);
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<CodeHighlighter>(new CodeHighlighter(mainLoop, std::move(resources), std::move(context),
                                                              std::move(languages), namesOf(*aliases)));
}

CodeHighlighter::CodeHighlighter(runtime::MainLoop& mainLoop, Resources resources,
                                 std::unique_ptr<javascript::JsContext> context, std::vector<std::string> languages,
                                 std::unordered_map<std::string, std::string> names)
    : mainLoop_(mainLoop),
      resources_(std::move(resources)),
      context_(std::move(context)),
      languages_(std::move(languages)),
      names_(std::move(names)),
      queue_(1, mainLoop) {}

// Tries the whole tag first, then the parts around a '+', then the rest after "x-". The order
// matters: split at its first '+', "c++" would be looked up as "c".
std::optional<std::string> CodeHighlighter::language(std::string_view tag) const {
  auto named = [this](std::string_view name) -> std::optional<std::string> {
    // An empty part matches nothing, so "+json" goes on to its suffix.
    if (name.empty()) return std::nullopt;
    auto found = names_.find(lowercase(name));
    if (found == names_.end()) return std::nullopt;
    return found->second;
  };
  if (auto name = named(tag)) return name;
  // A media subtype: "svg+xml" by "svg", else by its suffix "xml".
  if (std::size_t plus = tag.find('+'); plus != std::string_view::npos) {
    // The recursion also strips an "x-" from the left part. It goes one level deep, since that
    // part ends before the first '+'.
    if (auto name = language(tag.substr(0, plus))) return name;
    return named(tag.substr(plus + 1));
  }
  if (tag.size() > 2 && lowercase(tag.substr(0, 2)) == "x-") return named(tag.substr(2));
  return std::nullopt;
}

// An engine error gives an empty list, the same answer as when no grammar has been compiled.
std::vector<std::string> CodeHighlighter::compiledLanguages() {
  std::vector<std::string> compiled;
  auto names = context_->call("zorbHighlight.compiledLanguages");
  if (!names.ok() || !names->is_array()) return compiled;
  for (const auto& name : *names) {
    if (name.is_string()) compiled.push_back(name.get<std::string>());
  }
  return compiled;
}

// Defined here, where JsContext is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CodeHighlighter::~CodeHighlighter() = default;

void CodeHighlighter::setTheme(std::string name) {
  queue_.post([this, name = std::move(name)] { applyTheme(name); });
}

// Each early return leaves theme_ as it was. Names that fail are not stored, so a later call tries
// the file again.
void CodeHighlighter::applyTheme(const std::string& name) {
  std::shared_ptr<const HighlightTheme> theme;
  if (auto known = themes_.find(name); known != themes_.end()) {
    theme = known->second;
  } else {
    if (!isThemeName(name)) return;
    auto css = foundation::readFile(resources_.themeDirectory / (name + ".css"));
    if (!css) return;
    auto parsed = HighlightTheme::parse(*css);
    if (!parsed.ok()) return;
    theme = std::make_shared<const HighlightTheme>(std::move(*parsed));
    themes_.emplace(name, theme);
  }
  // The file has been read and parsed by now; the lock covers just the pointer swap, so a
  // highlight on another thread hardly waits.
  std::lock_guard lock(themeMutex_);
  theme_ = std::move(theme);
}

void CodeHighlighter::highlight(std::string code, std::optional<std::string> language, bool /*fastRender*/,
                                Completion completion) {
  // The work runs on the queue's thread and the reply on the main loop. The task owns its copies
  // of the code and the language, as the caller's may be gone by then.
  queue_.postWithReply([this, code = std::move(code), language = std::move(language)] { return highlightNow(code, language); },
                       [completion = std::move(completion)](std::optional<ui::AttributedString> result) {
                         if (completion) completion(std::move(result));
                       });
}

Result<nlohmann::json> CodeHighlighter::callEngine(const std::string& code, const std::optional<std::string>& language) {
  // The language is passed as JSON null when absent, which leaves the choice to the engine.
  return context_->call("zorbHighlight.highlight",
                        nlohmann::json::array({code, language ? nlohmann::json(*language) : nlohmann::json(nullptr)}));
}

std::optional<ui::AttributedString> CodeHighlighter::highlightNow(const std::string& code,
                                                                  const std::optional<std::string>& language) {
  auto result = callEngine(code, language);
  // A failed call, a result that is no object and a missing "html" text all end the same way, with
  // no value.
  if (!result.ok() || !result->is_object()) return std::nullopt;
  auto html = result->find("html");
  if (html == result->end() || !html->is_string()) return std::nullopt;
  std::shared_ptr<const HighlightTheme> theme;
  {
    // Copies the shared pointer and lets go of the lock before the conversion; the copy keeps this
    // theme alive if applyTheme replaces it meanwhile.
    std::lock_guard lock(themeMutex_);
    theme = theme_;
  }
  // Stands in until a theme has been applied, so the text still comes back.
  static const HighlightTheme kNoTheme;
  return (theme ? *theme : kNoTheme).attributedString(html->get<std::string>());
}

}  // namespace zorb::markdown
