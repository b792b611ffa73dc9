// TemplateAttachmentFilling: how a template attachment (a placeholder tile
// of the composer) becomes a real attachment once the person picks
// something: the template's source, then its file type, then its expanded
// flag are written back one after another (three updates), the text field
// may be asked to take the keyboard focus, and the composition's
// attachments go to the asset store, which starts loading only the new
// one. A template removed in the meantime is left alone. Also the file
// tile's rules: the types it offers (remote configuration, with defaults)
// and the message for a file of an unsupported type.
//
// Functions; main loop (they write the composer's state).
//
//   TemplateAttachmentFilling::fill(composer, tile.localID, source, FileMimeType(Kind::image_jpg), false);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/file_mime_type.h"
#include "app/models/message_attachment_source.h"
#include "app/ui/attachment_composer.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/foundation/uniform_type.h"

namespace zorb::appui {

class TemplateAttachmentFilling {
 public:
  TemplateAttachmentFilling() = delete;

  // The parameter store and key of the file types the file tile offers.
  static constexpr const char* kParameterStore = "composition";
  static constexpr const char* kAllowedTypesParameter = "upload_allowed_type_identifiers";
  static const std::vector<std::string>& defaultAllowedTypeIdentifiers();

  // Fills the first attachment whose localID is `templateLocalID`; false
  // when there is none (nothing changes and nothing uploads).
  static bool fill(AttachmentComposer& composer, const std::string& templateLocalID,
                   models::MessageAttachmentSource source, models::FileMimeType mimeType, bool requestTextFocus);

  // The configured identifiers (or the defaults when the store has no
  // string list) as types, in order, dropping those that name no type.
  static std::vector<foundation::UniformType> allowedContentTypes(const featureflags::ParameterStore* store);

  // "The file type <extension as written> is not supported yet." for a
  // file the app cannot attach; nothing for one it can.
  static std::optional<std::string> unsupportedFileTypeMessage(const std::string& url);
};

}  // namespace zorb::appui
