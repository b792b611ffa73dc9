#include "app/chat/request_text.h"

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
    if (seen.insert(text).second) out.push_back(text);
  }
  return out;
}

}  // namespace zorb::chat
