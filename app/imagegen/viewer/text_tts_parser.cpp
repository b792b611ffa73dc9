#include "app/imagegen/viewer/text_tts_parser.h"

namespace zorb::imagegen {

std::string TextTTSParser::parse(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '[') {
      const std::size_t close = text.find(']', at);
      if (close == std::string_view::npos) {
        out += '[';
        ++at;
      } else {
        out.append(text.substr(at, close - at + 1));
        at = close + 1;
      }
      continue;
    }
    // Brackets are single bytes in UTF-8, so a byte scan never splits a character.
    const std::size_t next = text.find('[', at);
    const std::size_t end = next == std::string_view::npos ? text.size() : next;
    out += "[Ivra: ";
    out.append(text.substr(at, end - at));
    out += ']';
    at = end;
  }
  return out;
}

}  // namespace zorb::imagegen
