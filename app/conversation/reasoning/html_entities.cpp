/*
 * Decodes by running one replacement pass per entity over a copy of the text.
 */
#include "app/conversation/reasoning/html_entities.h"

namespace zorb::conversation {

namespace {

void replaceAll(std::string& text, std::string_view entity, std::string_view character) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, start)) {
    out.append(text, start, at - start);
    out += character;
    // Continues after the entity in the source text, so characters just written are not scanned
    // again in this pass: "&amp;amp;" yields "&amp;", not "&".
    start = at + entity.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace

std::string decodeHTMLEntities(std::string_view text) {
  std::string out(text);
  replaceAll(out, "&lt;", "<");
  replaceAll(out, "&gt;", ">");
  replaceAll(out, "&quot;", "\"");
  replaceAll(out, "&apos;", "'");
  replaceAll(out, "&amp;", "&");
  return out;
}

}  // namespace zorb::conversation
