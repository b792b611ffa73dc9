/*
 * Classifies files by name extension or MIME type and turns the result back into a MIME type, an
 * extension and a type identifier. Both ways in lower-case their input and search constant tables,
 * giving none when nothing matches. Text types carry a subtype string that selects their output
 * values, while the other kinds take theirs from one switch. Several spellings fold into one kind,
 * so the outputs are a normal form and not always the text that came in.
 */
#include "app/models/file_mime_type.h"

#include <array>
#include <utility>

#include "app/models/text_utils.h"

namespace zorb::models {

namespace {

using Kind = FileMimeType::Kind;

// The extension of the last path component of a path or URL; empty when the
// name has no dot, ends in one, or is a dot-file name such as ".profile".
std::string pathExtension(std::string_view url) {
  // Only input with a scheme loses its host, query and fragment; in a plain path, "?" and "#" can
  // be part of the name. The host has to go because its last label would otherwise pass for an
  // extension. A remaining "/docs/Report.PDF?v=2" is cut to "/docs/Report.PDF" and ends as "PDF".
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    auto slash = url.find('/');
    url = slash == std::string_view::npos ? std::string_view{} : url.substr(slash);
    if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
  }
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  if (auto slash = url.rfind('/'); slash != std::string_view::npos) url.remove_prefix(slash + 1);
  // The last dot decides, so "archive.tar.gz" gives "gz".
  auto dot = url.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(url.substr(dot + 1));
}

// One known extension; textSubtype is read for Kind::text alone and stays empty for the other
// kinds.
struct ExtensionEntry {
  std::string_view extension;
  Kind kind;
  std::string_view textSubtype;
};

// Keys are lower case and without the dot, because fromURL lower-cases before comparing. The array
// size must follow the entries: too small does not compile, too large adds blank entries at the
// end. Each text subtype used here also has a row in kTextSubtypes.
constexpr std::array<ExtensionEntry, 41> kExtensions{{
    {"png", Kind::image_png, ""},     {"jpeg", Kind::image_jpg, ""},
    {"jpg", Kind::image_jpg, ""},     {"webp", Kind::image_webp, ""},
    {"pdf", Kind::pdf, ""},           {"txt", Kind::text, "plain"},
    {"md", Kind::text, "markdown"},   {"py", Kind::text, "x-python"},
    {"swift", Kind::text, "x-swift"}, {"js", Kind::text, "javascript"},
    {"mjs", Kind::text, "javascript"}, {"cjs", Kind::text, "javascript"},
    {"ts", Kind::text, "x-typescript"}, {"tsx", Kind::text, "x-typescript"},
    {"java", Kind::text, "x-java"},   {"c", Kind::text, "x-c"},
    {"cpp", Kind::text, "x-cpp"},     {"cxx", Kind::text, "x-cpp"},
    {"cc", Kind::text, "x-cpp"},      {"cs", Kind::text, "x-csharp"},
    {"go", Kind::text, "x-go"},       {"rb", Kind::text, "x-ruby"},
    {"php", Kind::text, "x-php"},     {"rs", Kind::text, "x-rust"},
    {"kt", Kind::text, "x-kotlin"},   {"kts", Kind::text, "x-kotlin"},
    {"sh", Kind::text, "x-sh"},       {"bash", Kind::text, "x-sh"},
    {"html", Kind::text, "html"},     {"htm", Kind::text, "html"},
    {"css", Kind::text, "css"},       {"csv", Kind::csv, ""},
    {"json", Kind::json, ""},         {"yaml", Kind::yaml, ""},
    {"yml", Kind::yaml, ""},          {"xml", Kind::xml, ""},
    {"toml", Kind::toml, ""},         {"doc", Kind::doc, ""},
    {"docx", Kind::doc, ""},          {"xls", Kind::spreadsheet, ""},
    {"xlsx", Kind::spreadsheet, ""},
}};

struct TextSubtypeEntry {
  std::string_view ext;
  std::string_view fileExtension;
  std::string_view identifier;
};

// One row per subtype, holding the preferred extension for writing. That is how "cc" and "cxx"
// both become "x-cpp" and come out as "cpp". Languages without an identifier of their own here use
// "public.plain-text".
constexpr std::array<TextSubtypeEntry, 18> kTextSubtypes{{
    {"plain", "txt", "public.plain-text"},
    {"markdown", "md", "net.daringfireball.markdown"},
    {"x-python", "py", "public.python-script"},
    {"x-swift", "swift", "public.swift-source"},
    {"javascript", "js", "com.netscape.javascript-source"},
    {"x-typescript", "ts", "public.plain-text"},
    {"x-java", "java", "com.sun.java-source"},
    {"x-c", "c", "public.c-source"},
    {"x-cpp", "cpp", "public.c-plus-plus-source"},
    {"x-csharp", "cs", "public.plain-text"},
    {"x-go", "go", "public.plain-text"},
    {"x-ruby", "rb", "public.ruby-script"},
    {"x-php", "php", "public.php-script"},
    {"x-rust", "rs", "public.plain-text"},
    {"x-kotlin", "kt", "public.plain-text"},
    {"x-sh", "sh", "public.shell-script"},
    {"html", "html", "public.html"},
    {"css", "css", "public.css"},
}};

// Compares exactly, case included. Null means an unlisted subtype, which callers must handle with
// their plain-text fallback.
const TextSubtypeEntry* findTextSubtype(const std::string& ext) {
  for (const auto& entry : kTextSubtypes) {
    if (entry.ext == ext) return &entry;
  }
  return nullptr;
}

struct KindValues {
  std::string_view mimeType;
  std::string_view fileExtension;
  std::string_view identifier;
};

// The views point to string literals, so they stay valid after the return. The class's methods
// handle text before calling this, since "text/" alone lacks the subtype.
KindValues valuesOf(Kind kind) {
  switch (kind) {
    case Kind::image_png: return {"image/png", "png", "public.png"};
    case Kind::image_jpg: return {"image/jpg", "jpg", "public.jpeg"};
    case Kind::image_webp: return {"image/webp", "webp", "public.webp"};
    case Kind::text: return {"text/", "txt", "public.plain-text"};
    case Kind::csv: return {"application/csv", "csv", "public.comma-separated-values-text"};
    case Kind::json: return {"application/json", "json", "public.json"};
    case Kind::yaml: return {"application/x-yaml", "yaml", "public.yaml"};
    case Kind::xml: return {"application/xml", "xml", "public.xml"};
    case Kind::toml: return {"application/toml", "toml", "public.plain-text"};
    case Kind::pdf: return {"application/pdf", "pdf", "com.adobe.pdf"};
    case Kind::doc:
      return {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx",
              "org.openxmlformats.wordprocessingml.document"};
    case Kind::spreadsheet:
      return {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx",
              "org.openxmlformats.spreadsheetml.sheet"};
  }
  // Reached only by a value outside the enum. With no default label above, compilers can warn when
  // a new kind has no case.
  return {"", "", ""};
}

}  // namespace

std::optional<FileMimeType> FileMimeType::fromURL(std::string_view url) {
  const std::string ext = asciiLowercased(pathExtension(url));
  if (ext.empty()) return std::nullopt;
  for (const auto& entry : kExtensions) {
    if (entry.extension != ext) continue;
    // Text goes through the factory because the one-argument constructor would leave the subtype
    // empty.
    if (entry.kind == Kind::text) return FileMimeType::text(std::string(entry.textSubtype));
    return FileMimeType(entry.kind);
  }
  return std::nullopt;
}

std::optional<FileMimeType> FileMimeType::fromMimeType(std::string_view mimeType) {
  const std::string type = asciiLowercased(mimeType);
  if (type == "image/png") return FileMimeType(Kind::image_png);
  // Both spellings give the same kind, and mimeType() then writes "image/jpg" for either.
  if (type == "image/jpg" || type == "image/jpeg") return FileMimeType(Kind::image_jpg);
  if (type == "image/webp") return FileMimeType(Kind::image_webp);
  // Skips the five characters of "text/" and accepts whatever subtype follows, listed or not.
  // "Text/X-Lua" becomes subtype "x-lua", which mimeType() returns as "text/x-lua" and
  // fileExtension() as "txt".
  if (type.starts_with("text/")) return FileMimeType::text(type.substr(5));
  // Two YAML spellings are read, but valuesOf writes only "application/x-yaml".
  static constexpr std::pair<std::string_view, Kind> kApplication[] = {
      {"application/csv", Kind::csv},
      {"application/json", Kind::json},
      {"application/x-yaml", Kind::yaml},
      {"application/yaml", Kind::yaml},
      {"application/xml", Kind::xml},
      {"application/toml", Kind::toml},
      {"application/pdf", Kind::pdf},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", Kind::doc},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", Kind::spreadsheet},
  };
  for (const auto& [text, kind] : kApplication) {
    if (type == text) return FileMimeType(kind);
  }
  return std::nullopt;
}

std::string FileMimeType::mimeType() const {
  if (kind_ == Kind::text) return "text/" + ext_;
  return std::string(valuesOf(kind_).mimeType);
}

// Gives the preferred extension, not the one the file came with: "photo.jpeg" is classified as
// image_jpg and yields "jpg".
std::string FileMimeType::fileExtension() const {
  if (kind_ == Kind::text) {
    const auto* entry = findTextSubtype(ext_);
    return std::string(entry ? entry->fileExtension : "txt");
  }
  return std::string(valuesOf(kind_).fileExtension);
}

std::string FileMimeType::uniformTypeIdentifier() const {
  if (kind_ == Kind::text) {
    const auto* entry = findTextSubtype(ext_);
    return std::string(entry ? entry->identifier : "public.plain-text");
  }
  return std::string(valuesOf(kind_).identifier);
}

}  // namespace zorb::models
