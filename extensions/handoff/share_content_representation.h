// ShareContentRepresentation: one piece of content the share extension hands
// to the app: a link, a text, an image, or a marker for content it did not
// take. The extension makes one per loaded attachment; the app makes one per
// query item of the hand-off link.
//
// Each side holds the picture in its own type: the extension as pixels it
// encodes, the app as its platform image; `Image` names that type.
//
// Plain value; no equality.
//
//   auto item = ShareContentRepresentation<Pixels>::text("Hello");
//   if (const auto* url = item.url()) open(*url);
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zorb::handoff {

template <class Image>
class ShareContentRepresentation {
 public:
  struct Url {
    std::string value;
  };
  struct Text {
    std::string value;
  };
  struct Unhandled {};
  using Value = std::variant<Url, Text, Image, Unhandled>;

  static ShareContentRepresentation url(std::string url) { return ShareContentRepresentation(Url{std::move(url)}); }
  static ShareContentRepresentation text(std::string text) { return ShareContentRepresentation(Text{std::move(text)}); }
  static ShareContentRepresentation image(Image image) { return ShareContentRepresentation(std::move(image)); }
  static ShareContentRepresentation unhandled() { return ShareContentRepresentation(Unhandled{}); }

  const std::string* url() const {
    const auto* u = std::get_if<Url>(&value_);
    return u ? &u->value : nullptr;
  }
  const std::string* text() const {
    const auto* t = std::get_if<Text>(&value_);
    return t ? &t->value : nullptr;
  }
  const Image* image() const { return std::get_if<Image>(&value_); }
  bool isUnhandled() const { return std::holds_alternative<Unhandled>(value_); }
  const Value& value() const { return value_; }

 private:
  template <class T>
  explicit ShareContentRepresentation(T value) : value_(std::move(value)) {}

  Value value_;
};

}  // namespace zorb::handoff
