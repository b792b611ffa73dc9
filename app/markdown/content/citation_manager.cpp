/*
 * Builds the text keys of the two pill caches, stores sizes under them and empties both caches
 * together; the key functions are static and need no instance.
 */
#include "app/markdown/content/citation_manager.h"

#include <charconv>

namespace zorb::markdown {

void CitationManager::storeSize(ui::Size size, const std::string& title, const ui::Font& font) {
  sizeCache[sizeKey(title, font)] = size;
}

void CitationManager::reset() {
  sizeCache.clear();
  snapshotCache.clear();
}

std::string CitationManager::pointSizeText(double pointSize) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, pointSize);
  // `to_chars` writes no terminating zero, so the string is built from the pointer range.
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // A dot, an exponent or the n of "nan" and "inf" leaves the text alone: 11 becomes "11.0", 12.5
  // stays "12.5".
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

std::string CitationManager::sizeKey(const std::string& title, const ui::Font& font) {
  return title + "_" + pointSizeText(font.pointSize());
}

std::string CitationManager::snapshotKey(const std::string& fullURL, const ui::Font& font, std::size_t location,
                                         const std::string& messageID, const ui::TraitCollection& traits) {
  return fullURL + "_" + pointSizeText(font.pointSize()) + "_" + std::to_string(location) + "_" + messageID + "_" +
         (traits.isDark() ? "dark" : "light");
}

}  // namespace zorb::markdown
