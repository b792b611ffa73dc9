/*
 * Compares and hashes an attachment's source by the kind it holds, and builds attachments from a
 * picked image or from a file already stored by the service. Platform images are compared through
 * the image object, not the pointer, and the hash follows the same rule.
 */
#include "app/models/message_attachment.h"

namespace zorb::models {

bool operator==(const MessageAttachmentSource& a, const MessageAttachmentSource& b) {
  if (a.payload_.index() != b.payload_.index()) return false;
  if (const auto* image = a.image()) {
    const auto& other = *b.image();
    // With at least one pointer null, comparing pointers gives the answer and avoids a null
    // dereference: equal only if both are null.
    if (!*image || !other) return *image == other;
    return (*image)->isEqual(*other);
  }
  return a.payload_ == b.payload_;
}

void MessageAttachmentSource::hashInto(Hasher& h) const {
  // The index goes in first, so different kinds holding similar payloads feed the hash
  // differently.
  h.combine(static_cast<unsigned>(payload_.index()));
  switch (which()) {
    case Case::platformImage: {
      const auto& image = *this->image();
      // A null image hashes as 0, in line with two null images being equal.
      h.combine(image ? image->hashValue() : std::size_t{0});
      break;
    }
    case Case::photosPickerItem: h.combine(*pickerItem()); break;
    case Case::fileURL: h.combine(*fileURL()); break;
    case Case::template_: h.combine(static_cast<unsigned>(*templateKind())); break;
  }
}

// The type is set to PNG whatever the image was made from, and the filename is not set.
MessageAttachment MessageAttachment::pickedImage(std::string localID,
                                                 std::optional<std::string> remoteKey,
                                                 std::shared_ptr<const PlatformImage> image) {
  MessageAttachment a;
  a.localID = std::move(localID);
  a.remoteKey = std::move(remoteKey);
  a.source = MessageAttachmentSource::platformImage(std::move(image));
  a.mimeType = FileMimeType(FileMimeType::Kind::image_png);
  return a;
}

// None if the id, type or URI is empty. The metadata id doubles as the local id, so the same
// stored file gets the same local id each time.
std::optional<MessageAttachment> MessageAttachment::storedFile(const std::string& metadataID,
                                                               const std::string& mimeType,
                                                               const std::string& uri,
                                                               std::optional<std::string> filename) {
  if (metadataID.empty() || mimeType.empty() || uri.empty()) return std::nullopt;
  MessageAttachment a;
  a.localID = metadataID;
  // A type that fromMimeType cannot map becomes plain text; the file is still kept.
  a.mimeType = FileMimeType::fromMimeType(mimeType).value_or(FileMimeType::text("plain"));
  a.remoteKey = uri;
  a.filename = std::move(filename);
  return a;
}

}  // namespace zorb::models
