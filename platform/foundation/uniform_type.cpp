/*
 * Answers questions about file types from one fixed table: which type an extension names, which
 * extension a type prefers and whether one type is a kind of another. The table is a graph in
 * which each entry names its direct parents, and conformance walks it upwards. Identifiers are
 * looked up before an object is made from them, so both factories yield only types listed in the
 * table.
 */
#include "platform/foundation/uniform_type.h"

#include <algorithm>
#include <cctype>

namespace zorb::foundation {

namespace {

// The views point at string literals, which last for the whole run; a row built from temporary
// strings would dangle.
struct Known {
  std::string_view identifier;
  std::vector<std::string_view> parents;
  std::vector<std::string_view> extensions;  // the preferred one first
};

// Built on first use and constant afterwards, so the pointers that find returns stay valid.
const std::vector<Known>& known() {
  static const std::vector<Known> table = {
      {"public.item", {}, {}},
      {"public.content", {}, {}},
      {"public.data", {"public.item"}, {}},
      {"public.composite-content", {"public.content"}, {}},
      {"public.text", {"public.data", "public.content"}, {}},
      {"public.plain-text", {"public.text"}, {"txt", "text"}},
      {"public.utf8-plain-text", {"public.plain-text"}, {}},
      {"public.rtf", {"public.text"}, {"rtf"}},
      {"public.html", {"public.text"}, {"html", "htm"}},
      {"public.xml", {"public.text"}, {"xml"}},
      {"public.json", {"public.text"}, {"json"}},
      {"public.yaml", {"public.text"}, {"yaml", "yml"}},
      {"public.css", {"public.text"}, {"css"}},
      {"public.comma-separated-values-text", {"public.text"}, {"csv"}},
      {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown"}},
      {"public.source-code", {"public.plain-text"}, {}},
      {"public.script", {"public.source-code"}, {}},
      {"public.shell-script", {"public.script"}, {"sh"}},
      {"public.python-script", {"public.script"}, {"py"}},
      {"public.ruby-script", {"public.script"}, {"rb"}},
      {"public.php-script", {"public.script"}, {"php"}},
      {"com.netscape.javascript-source", {"public.source-code"}, {"js"}},
      {"public.swift-source", {"public.source-code"}, {"swift"}},
      {"com.sun.java-source", {"public.source-code"}, {"java"}},
      {"public.c-source", {"public.source-code"}, {"c"}},
      {"public.c-plus-plus-source", {"public.source-code"}, {"cpp", "cc", "cxx"}},
      {"public.image", {"public.data", "public.content"}, {}},
      {"public.png", {"public.image"}, {"png"}},
      {"public.jpeg", {"public.image"}, {"jpeg", "jpg"}},
      {"public.webp", {"public.image"}, {"webp"}},
      {"public.heic", {"public.image"}, {"heic"}},
      {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}},
      {"org.openxmlformats.wordprocessingml.document", {"public.data", "public.composite-content"}, {"docx"}},
      {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}},
      {"org.openxmlformats.spreadsheetml.sheet", {"public.data", "public.composite-content"}, {"xlsx"}},
      {"com.microsoft.excel.xls", {"public.data", "public.composite-content"}, {"xls"}},
      {"public.zip-archive", {"public.data"}, {"zip"}},
  };
  return table;
}

const Known* find(std::string_view identifier) {
  for (const auto& k : known()) {
    if (k.identifier == identifier) return &k;
  }
  return nullptr;
}

// Depth-first walk over the parents; a type descends from itself. For example, public.shell-script
// reaches public.item in six steps, through script, source-code, plain-text, text and data.
// Several parents are tried in turn, so com.adobe.pdf reaches public.content through
// public.composite-content after public.data has failed.
bool descends(std::string_view from, std::string_view to, int depth = 0) {
  if (from == to) return true;
  const Known* k = find(from);
  // The depth limit ends the walk should the table ever hold a cycle, and leaves ample room for
  // chains like the one above.
  if (!k || depth > 16) return false;
  return std::any_of(k->parents.begin(), k->parents.end(),
                     [&](std::string_view p) { return descends(p, to, depth + 1); });
}

}  // namespace

std::optional<UniformType> UniformType::fromIdentifier(std::string_view identifier) {
  if (!find(identifier)) return std::nullopt;
  return UniformType(std::string(identifier));
}

std::optional<UniformType> UniformType::fromFilenameExtension(std::string_view extension) {
  std::string lower(extension);
  // The unsigned char parameter matters, since tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.empty()) return std::nullopt;
  for (const auto& k : known()) {
    // The first row listing the extension wins, so a later row with the same one would never be
    // found. The extension is expected without its dot: "JPG" gives public.jpeg, ".jpg" gives
    // nothing.
    if (std::find(k.extensions.begin(), k.extensions.end(), lower) != k.extensions.end()) {
      return UniformType(std::string(k.identifier));
    }
  }
  return std::nullopt;
}

// The direction matters: public.png conforms to public.image, but not the other way round.
bool UniformType::conforms(const UniformType& other) const { return descends(identifier_, other.identifier_); }

std::optional<std::string> UniformType::preferredFilenameExtension() const {
  const Known* k = find(identifier_);
  // Group types such as public.image list no extension and so have no value here. For public.jpeg
  // the answer is "jpeg", even if the type was found through "jpg".
  if (!k || k->extensions.empty()) return std::nullopt;
  return std::string(k->extensions.front());
}

}  // namespace zorb::foundation
