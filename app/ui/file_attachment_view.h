// FileAttachmentView: the chip of one file attachment in the composer's row
// and in a sent message's attachment grid. It loads nothing itself: it
// watches the asset store's list and, once its attachment's asset has data,
// writes that data to a temporary file (see AttachmentPreviewFile) which
// the thumbnail and the full-screen preview read. Until then it shows a
// spinner, and only after 1.5 s. The tile is the file's thumbnail with a
// badge naming its type ("PDF", "Sheet", "Ruby"); a tap opens the preview.
// Its Copy entry (data on the pasteboard under the type's identifier) is
// offered to the container's context menu once the data is there.
//
// Declarative nodes; built and run on the main loop. The chip needs an
// AttachmentAssetStore as an environment object; callers size and clip it.
//
//   Node chip = FileAttachmentView(attachment).frame(72, 72).clipShape(roundedRect);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/models/asset.h"
#include "app/models/message_attachment.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::appui {

class FileAttachmentViewModel : public ui::ObservableObject {
 public:
  ui::Published<std::optional<std::vector<std::uint8_t>>> data{*this, std::nullopt};
  ui::Published<std::optional<std::string>> localURL{*this, std::nullopt};  // file URL of the copy
  ui::Published<std::optional<models::FileMimeType>> mimeType{*this, std::nullopt};
};

// The folder the chips write their temporary copies in; the system's
// temporary directory unless set.
const ui::EnvironmentKey<std::filesystem::path>& attachmentTemporaryFolderKey();

struct FileAttachmentView {
  // The badge under the thumbnail for a file type.
  static std::string badgeText(const models::FileMimeType& type);
  // One emission of the asset list: the attachment's asset (first with its
  // localID), when it has data, is written out and published; its type is
  // published in any case. A failed write is logged and keeps the last URL.
  static void applyAssets(const std::vector<models::Asset>& assets, const models::MessageAttachment& attachment,
                          FileAttachmentViewModel& model, const std::filesystem::path& temporaryFolder);

  static ui::Node CopyButton(std::shared_ptr<FileAttachmentViewModel> model);
};

ui::Node FileAttachmentView(models::MessageAttachment attachment);

// The thumbnail of the file at `url`, made when it first shows (160 points
// square at the screen's scale) by the shared thumbnail generator.
ui::Node ThumbnailImageView(std::string url, models::FileMimeType mimeType);

}  // namespace zorb::appui
