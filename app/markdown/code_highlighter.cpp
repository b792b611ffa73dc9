#include "app/markdown/code_highlighter.h"

#include <cctype>
#include <cstdlib>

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
  if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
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
  if (!context->evaluate(*script, "highlight.js").ok()) return nullptr;
  auto names = context->call("zorbHighlight.languages");
  if (!names.ok() || !names->is_array()) return nullptr;
  std::vector<std::string> languages;
  for (const auto& name : *names) {
    if (name.is_string()) languages.push_back(name.get<std::string>());
  }
  context->setTimeLimit(kHighlightTimeLimit);
  return std::unique_ptr<CodeHighlighter>(
      new CodeHighlighter(mainLoop, std::move(resources), std::move(context), std::move(languages)));
}

CodeHighlighter::CodeHighlighter(runtime::MainLoop& mainLoop, Resources resources,
                                 std::unique_ptr<javascript::JsContext> context, std::vector<std::string> languages)
    : mainLoop_(mainLoop),
      resources_(std::move(resources)),
      context_(std::move(context)),
      languages_(std::move(languages)),
      queue_(1, mainLoop) {}

CodeHighlighter::~CodeHighlighter() = default;

void CodeHighlighter::setTheme(std::string name) {
  queue_.post([this, name = std::move(name)] { applyTheme(name); });
}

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
  std::lock_guard lock(themeMutex_);
  theme_ = std::move(theme);
}

void CodeHighlighter::highlight(std::string code, std::optional<std::string> language, bool /*fastRender*/,
                                Completion completion) {
  queue_.postWithReply([this, code = std::move(code), language = std::move(language)] { return highlightNow(code, language); },
                       [completion = std::move(completion)](std::optional<ui::AttributedString> result) {
                         if (completion) completion(std::move(result));
                       });
}

Result<nlohmann::json> CodeHighlighter::callEngine(const std::string& code, const std::optional<std::string>& language) {
  return context_->call("zorbHighlight.highlight",
                        nlohmann::json::array({code, language ? nlohmann::json(*language) : nlohmann::json(nullptr)}));
}

std::optional<ui::AttributedString> CodeHighlighter::highlightNow(const std::string& code,
                                                                  const std::optional<std::string>& language) {
  auto result = callEngine(code, language);
  if (!result.ok() || !result->is_object()) return std::nullopt;
  auto html = result->find("html");
  if (html == result->end() || !html->is_string()) return std::nullopt;
  std::shared_ptr<const HighlightTheme> theme;
  {
    std::lock_guard lock(themeMutex_);
    theme = theme_;
  }
  static const HighlightTheme kNoTheme;
  return (theme ? *theme : kNoTheme).attributedString(html->get<std::string>());
}

}  // namespace zorb::markdown
