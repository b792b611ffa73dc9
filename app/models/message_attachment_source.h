// MessageAttachmentSource: where the local content of an attachment comes
// from: an image already in memory, an item of the photo picker, a local file,
// or one of the composer's placeholder tiles (camera, photos, files), which is
// no real attachment.
//
// Plain value; equality is the same case with an equal payload (images by
// their own equality test). Hashing feeds the case index, then the payload.
//
//   auto tile = MessageAttachmentSource::templateTile(TemplateKind::camera);
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/models/hasher.h"
#include "app/models/platform_image.h"

namespace zorb::models {

// An item of the platform's photo picker, known by its library identifier.
struct PhotosPickerItem {
  std::string itemIdentifier;
  friend bool operator==(const PhotosPickerItem&, const PhotosPickerItem&) = default;
  void hashInto(Hasher& h) const { h.combine(itemIdentifier); }
};

class MessageAttachmentSource {
 public:
  enum class Case { platformImage, photosPickerItem, fileURL, template_ };
  enum class TemplateKind { camera, photos, files };

  static MessageAttachmentSource platformImage(std::shared_ptr<const PlatformImage> image) {
    return MessageAttachmentSource(std::move(image));
  }
  static MessageAttachmentSource photosPickerItem(PhotosPickerItem item) {
    return MessageAttachmentSource(std::move(item));
  }
  static MessageAttachmentSource fileURL(std::string url) {
    return MessageAttachmentSource(FileURL{std::move(url)});
  }
  static MessageAttachmentSource templateTile(TemplateKind kind) {
    return MessageAttachmentSource(kind);
  }

  Case which() const { return static_cast<Case>(payload_.index()); }
  bool isTemplate() const { return which() == Case::template_; }

  const std::shared_ptr<const PlatformImage>* image() const {
    return std::get_if<std::shared_ptr<const PlatformImage>>(&payload_);
  }
  const PhotosPickerItem* pickerItem() const { return std::get_if<PhotosPickerItem>(&payload_); }
  const std::string* fileURL() const {
    const auto* url = std::get_if<FileURL>(&payload_);
    return url ? &url->url : nullptr;
  }
  std::optional<TemplateKind> templateKind() const {
    if (const auto* kind = std::get_if<TemplateKind>(&payload_)) return *kind;
    return std::nullopt;
  }

  friend bool operator==(const MessageAttachmentSource& a, const MessageAttachmentSource& b);
  void hashInto(Hasher& h) const;

 private:
  struct FileURL {
    std::string url;
    friend bool operator==(const FileURL&, const FileURL&) = default;
  };
  using Payload =
      std::variant<std::shared_ptr<const PlatformImage>, PhotosPickerItem, FileURL, TemplateKind>;

  template <typename T>
  explicit MessageAttachmentSource(T payload) : payload_(std::move(payload)) {}

  Payload payload_;
};

}  // namespace zorb::models
