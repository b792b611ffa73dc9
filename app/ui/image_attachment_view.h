// ImageAttachmentView: the chip of one picture attachment in the composer's
// row and in a sent message's attachment grid: a tile filled with the
// picture (cut to the tile, every point of it tappable) that opens the
// single-image lightbox in a sheet at 0.99 of the available height. It
// loads nothing itself: it decodes its attachment's asset data from the
// asset store's list each time the list comes with it (a picture that does
// not decode is logged and the last one kept). Until the first picture it
// shows a spinner, and only after 1.5 s. Its Copy entry (the picture alone
// on the pasteboard) is offered to the container's context menu once a
// picture is there.
//
// Declarative nodes; built and run on the main loop. The chip needs an
// AttachmentAssetStore as an environment object; callers size and clip it.
//
//   Node chip = ImageAttachmentView(attachment).frame(72, 72).clipShape(roundedRect);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/asset.h"
#include "app/models/message_attachment.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::appui {

class ImageAttachmentViewModel : public ui::ObservableObject {
 public:
  ui::Published<std::optional<ui::Image>> image{*this, std::nullopt};
};

// The sheet a tapped picture opens; the app's single-image lightbox. Unset:
// the picture fitted on the background.
const ui::EnvironmentKey<std::function<ui::Node(const ui::Image&)>>& imageLightboxKey();

struct ImageAttachmentView {
  static void applyAssets(const std::vector<models::Asset>& assets, const models::MessageAttachment& attachment,
                          ImageAttachmentViewModel& model);
  static ui::Node CopyButton(std::shared_ptr<ImageAttachmentViewModel> model);
  // The asset with all its fields, as the warning line shows it.
  static std::string describe(const models::Asset& asset);
};

ui::Node ImageAttachmentView(models::MessageAttachment attachment);

}  // namespace zorb::appui
