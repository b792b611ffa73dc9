// ShareContentRepresentation: one piece of content the share extension hands
// to the app: a link, a text, an image, or a marker for content it did not
// take. Produced one per query item of the share hand-off link.
//
// Plain value; the image is shared and never mutated. No equality.
//
//   auto item = ShareContentRepresentation::text("Hello");
//   if (const auto* url = item.url()) open(*url);
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/models/platform_image.h"

namespace zorb::models {

class ShareContentRepresentation {
 public:
  static ShareContentRepresentation url(std::string url) {
    return ShareContentRepresentation(Url{std::move(url)});
  }
  static ShareContentRepresentation text(std::string text) {
    return ShareContentRepresentation(Text{std::move(text)});
  }
  static ShareContentRepresentation image(std::shared_ptr<const PlatformImage> image) {
    return ShareContentRepresentation(std::move(image));
  }
  static ShareContentRepresentation unhandled() { return ShareContentRepresentation(Unhandled{}); }

  const std::string* url() const {
    const auto* u = std::get_if<Url>(&value_);
    return u ? &u->value : nullptr;
  }
  const std::string* text() const {
    const auto* t = std::get_if<Text>(&value_);
    return t ? &t->value : nullptr;
  }
  const std::shared_ptr<const PlatformImage>* image() const {
    return std::get_if<std::shared_ptr<const PlatformImage>>(&value_);
  }
  bool isUnhandled() const { return std::holds_alternative<Unhandled>(value_); }

 private:
  struct Url {
    std::string value;
  };
  struct Text {
    std::string value;
  };
  struct Unhandled {};
  using Value = std::variant<Url, Text, std::shared_ptr<const PlatformImage>, Unhandled>;

  template <class T>
  explicit ShareContentRepresentation(T value) : value_(std::move(value)) {}

  Value value_;
};

}  // namespace zorb::models
