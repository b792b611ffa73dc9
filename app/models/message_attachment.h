// MessageAttachment: one file or image attached to a message, while it is
// composed, once sent, and when it comes back in a stored conversation.
//
// Plain value; identity is `localID`. Equality compares all seven fields;
// hashing feeds them in declaration order.
//
//   MessageAttachment a{.localID = uuid, .mimeType = FileMimeType(Kind::image_png)};
#pragma once

#include <optional>
#include <string>

#include "app/models/file_mime_type.h"
#include "app/models/hasher.h"
#include "app/models/message_attachment_source.h"

namespace zorb::models {

struct MessageAttachment {
  std::string localID;
  std::optional<FileMimeType> mimeType;
  std::optional<std::string> remoteKey;
  std::optional<std::string> filename;
  std::optional<MessageAttachmentSource> source;
  bool hasError = false;
  bool isExpandedHorizontally = false;

  const std::string& id() const { return localID; }

  // An image picked in the composer.
  static MessageAttachment pickedImage(std::string localID, std::optional<std::string> remoteKey,
                                       std::shared_ptr<const PlatformImage> image);
  // A file of a stored reply; none unless the id, MIME type and URI are all
  // non-empty. An unknown MIME type is taken as plain text.
  static std::optional<MessageAttachment> storedFile(const std::string& metadataID,
                                                     const std::string& mimeType,
                                                     const std::string& uri,
                                                     std::optional<std::string> filename);

  friend bool operator==(const MessageAttachment&, const MessageAttachment&) = default;
  void hashInto(Hasher& h) const {
    h.combine(localID);
    h.combine(mimeType);
    h.combine(remoteKey);
    h.combine(filename);
    h.combine(source);
    h.combine(hasError);
    h.combine(isExpandedHorizontally);
  }
};

}  // namespace zorb::models
