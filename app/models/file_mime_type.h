// FileMimeType: the one classification of attached files. Built from a file's
// name extension or from a MIME type text, and turned back into the MIME type
// sent with an upload, the file name extension used when a file is written
// out, and the platform's uniform type identifier.
//
// Plain value; equality compares the case and, for `text`, the subtype text
// exactly. Hashing feeds the case index, then the subtype for `text`.
//
//   auto type = FileMimeType::fromMimeType("text/markdown");  // text("markdown")
//   type->fileExtension();                                      // "md"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/models/hasher.h"

namespace zorb::models {

class FileMimeType {
 public:
  enum class Kind {
    image_png,
    image_jpg,
    image_webp,
    text,
    csv,
    json,
    yaml,
    xml,
    toml,
    pdf,
    doc,
    spreadsheet,
  };

  // A payload-less case; `kind` must not be `text`, which needs its subtype.
  explicit FileMimeType(Kind kind) : kind_(kind) {}
  static FileMimeType text(std::string ext) { return FileMimeType(Kind::text, std::move(ext)); }

  // From a file path or URL: the lower-cased extension of its last path
  // component. None for an unknown extension or none at all.
  static std::optional<FileMimeType> fromURL(std::string_view url);
  // From a MIME type text, compared whole after lower-casing.
  static std::optional<FileMimeType> fromMimeType(std::string_view mimeType);

  Kind kind() const { return kind_; }
  // The subtype of a `text` type; empty for the other cases.
  const std::string& ext() const { return ext_; }

  std::string mimeType() const;
  std::string fileExtension() const;
  std::string uniformTypeIdentifier() const;

  friend bool operator==(const FileMimeType&, const FileMimeType&) = default;
  void hashInto(Hasher& h) const {
    h.combine(static_cast<unsigned>(kind_));
    if (kind_ == Kind::text) h.combine(ext_);
  }

 private:
  FileMimeType(Kind kind, std::string ext) : kind_(kind), ext_(std::move(ext)) {}

  Kind kind_;
  std::string ext_;
};

}  // namespace zorb::models
