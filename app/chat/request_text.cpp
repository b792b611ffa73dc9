/*
 * Small text helpers for building a request, each working on its arguments alone and keeping the
 * order of what it returns.
 */
#include "app/chat/request_text.h"

#include <regex>
#include <unordered_set>

#include "app/models/text_utils.h"

namespace zorb::chat {

std::string messageTextOrPlaceholder(std::string text, std::size_t attachedFileCount) {
  if (attachedFileCount > 0 && models::trimmedWhitespaceAndNewlines(text).empty()) return "What's this?";
  return text;
}

std::vector<std::string> uniqued(const std::vector<std::string>& texts) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& text : texts) {
    // insert().second is false for a text already seen, so a repeat is passed over.
    if (seen.insert(text).second) out.push_back(text);
  }
  return out;
}

std::optional<std::string> researchPreset(const std::optional<models::Composition::Properties::Capability>& capability) {
  using Capability = models::Composition::Properties::Capability;
  // An empty optional equals neither value, so no capability gives no preset.
  if (capability == Capability::plumbex) return "deep";
  if (capability == Capability::plumbexer) return "deeper";
  return std::nullopt;
}

std::vector<std::string> extractURLs(std::string_view text) {
  static const std::regex pattern(R"(https?://[^\s<>"'()\[\]{}]+)", std::regex::icase);
  std::vector<std::string> urls;
  // The regex iterators point into this string, so it has to outlive the loop.
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pattern); it != std::sregex_iterator(); ++it) {
    // The pattern lets sentence punctuation through, so "…/a?b=1)." stops at the bracket and
    // "…/a?b=1." loses its dot here.
    std::string url = it->str();
    while (!url.empty() && std::string_view(".,;:!?").find(url.back()) != std::string_view::npos) url.pop_back();
    urls.push_back(std::move(url));
  }
  return urls;
}

}  // namespace zorb::chat
