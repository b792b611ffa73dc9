/*
 * Turns a file type into a short label: most kinds have a fixed name, and the text kind falls out
 * of the switch to be named from its subtype.
 */
#include "app/conversation/cells/attachments/file_type_display_name.h"

#include <cctype>

namespace zorb::conversation {

namespace {

// Upper-cases the first letter of each word and lower-cases the rest; any
// character that is not a letter or digit separates words.
std::string capitalisedWords(const std::string& text) {
  std::string out = text;
  bool wordStart = true;
  for (char& c : out) {
    // The cast keeps non-ASCII bytes from reaching the character functions as negative values.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
      // A leading digit uses up the word start, so "3gpp" stays "3gpp".
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

}  // namespace

std::string fileTypeDisplayName(const models::FileMimeType& type) {
  using K = models::FileMimeType::Kind;
  switch (type.kind()) {
    case K::image_png:
    case K::image_jpg:
    case K::image_webp:
      return "Image";
    case K::csv:
      return "CSV";
    case K::json:
      return "JSON";
    case K::yaml:
      return "YAML";
    case K::xml:
      return "XML";
    case K::toml:
      return "TOML";
    case K::pdf:
      return "PDF";
    case K::doc:
      return "Doc";
    case K::spreadsheet:
      return "Sheet";
    case K::text:
      break;
  }
  // The general path below would turn this into "Plain".
  if (type.ext() == "plain") return "Text";
  if (type.ext() == "markdown") return "Markdown";
  std::string subtype = type.ext();
  // Removes "x-" wherever it occurs, not just in front, resuming at the same position because
  // erasing shifts the text left. "x-c++src" becomes "c++src" and then "C++Src", as each plus sign
  // starts a new word.
  for (std::size_t at = subtype.find("x-"); at != std::string::npos; at = subtype.find("x-", at)) subtype.erase(at, 2);
  return capitalisedWords(subtype);
}

}  // namespace zorb::conversation
