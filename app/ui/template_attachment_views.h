// The composer's template attachment tiles: placeholders for a photo to
// take (teal camera), a photo to choose (purple) or a file to attach (blue).
// A tile shows an icon and a short title ("Take photo", or "Tap to take
// photo" once the composer expands it) on a faint tint of its colour inside
// a hairline outline, and opens the matching system picker on a tap: the
// camera full screen, the photo library, or the document picker of the
// configured file types. What the person picks fills the tile's own template
// (see TemplateAttachmentFilling): a camera or library photo as a JPEG
// image, a file by its detected type (an unsupported one is refused with the
// error alert); only a file pick gives the text view the keyboard focus.
//
// Declarative nodes; built and run on the main loop. Each tile needs the
// composer's AttachmentComposer as an environment object above it.
//
//   Node tile = FilesTemplateAttachmentView(attachment).frame(72, 72);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/models/message_attachment.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct TemplateAttachmentViewContent {
  double attachmentCornerRadius = 20;
  ui::Color color;
  std::string icon;
  std::string title;
  std::string expandedTitle;
  bool isExpandedHorizontally = false;
  std::function<void()> action;
  double verticalSpacing = 12;  // scaled with the text size

  ui::Node body() const;
};

// Where the file tile reads its configured types: the feature-flag
// service's parameter store "composition". Unset: the default types.
const ui::EnvironmentKey<std::function<featureflags::ParameterStore()>>& compositionParameterStoreKey();

ui::Node CameraTemplateAttachmentView(models::MessageAttachment attachment);
ui::Node PhotosTemplateAttachmentView(models::MessageAttachment attachment);
ui::Node FilesTemplateAttachmentView(models::MessageAttachment attachment);

// The tile for a template attachment's kind; nothing for other attachments.
ui::Node TemplateAttachmentView(const models::MessageAttachment& attachment);

}  // namespace zorb::appui
