// UniformType: a file type known by its uniform type identifier
// ("public.png"), with the types it conforms to ("public.png" is an image,
// an image is data) and the file-name extensions that carry it. Only the
// types the app meets are known: documents, images, text and source code.
// Conformance runs up the parents, so "public.rtf" conforms to
// "public.text" but not to "public.plain-text".
//
// An immutable value; any thread.
//
//   auto pdf = UniformType::fromIdentifier("com.adobe.pdf");
//   UniformType::fromFilenameExtension("RTF")->conforms(*UniformType::fromIdentifier("public.text"));  // true
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::foundation {

class UniformType {
 public:
  // A known type; nothing for an identifier that names none.
  static std::optional<UniformType> fromIdentifier(std::string_view identifier);
  // The type a file-name extension (any case, no dot) carries; nothing when unknown.
  static std::optional<UniformType> fromFilenameExtension(std::string_view extension);

  const std::string& identifier() const { return identifier_; }
  // This type is `other` or descends from it.
  bool conforms(const UniformType& other) const;
  std::optional<std::string> preferredFilenameExtension() const;

  bool operator==(const UniformType& other) const { return identifier_ == other.identifier_; }

 private:
  explicit UniformType(std::string identifier) : identifier_(std::move(identifier)) {}
  std::string identifier_;
};

}  // namespace zorb::foundation
