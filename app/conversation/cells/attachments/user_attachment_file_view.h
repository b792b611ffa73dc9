// UserAttachmentFileView: the tile content of any attachment that is not a
// PNG or JPEG picture: a thumbnail of its preview file (inset 12, with a
// soft shadow) and a blurred capsule at the bottom naming the type ("PDF",
// "Sheet", "Image" for WebP, ...). The badge shows at once; the thumbnail
// when the thumbnail generator delivers it (asked for when the card first
// enters a window, at 160 by 160 points and the window's scale). A file
// without a thumbnail keeps the badge alone and logs "Thumbnail error: ".
//
// Main loop only; the generator answers on its own queue and the card
// hops back through its window's timeline.
//
//   auto card = std::make_shared<UserAttachmentFileView>(previewFile, FileMimeType(FileMimeType::Kind::pdf));
#pragma once

#include <filesystem>
#include <memory>

#include "app/models/file_mime_type.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::conversation {

class UserAttachmentFileView : public ui::View {
 public:
  UserAttachmentFileView(std::filesystem::path url, const models::FileMimeType& type);
  std::string className() const override { return "UserAttachmentFileView"; }

  const std::filesystem::path url;
  const std::shared_ptr<ui::ImageView> imageView;
  const std::shared_ptr<ui::Label> label;
  const std::shared_ptr<ui::VisualEffectView> labelPlatter;
  const ui::EdgeInsets labelPadding{4, 8, 4, 8};
  const ui::EdgeInsets padding{12, 12, 12, 12};
  static constexpr double kBottomPadding = 5;
  static constexpr double kThumbnailSide = 160;

  // Asks the shared thumbnail generator for the file's thumbnail; nothing
  // without a generator or a window.
  virtual void generateThumbnail();

  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  // The capsule: the badge's size plus its padding, fully rounded.
  void sizeBadge();
  bool requested_ = false;
};

}  // namespace zorb::conversation
