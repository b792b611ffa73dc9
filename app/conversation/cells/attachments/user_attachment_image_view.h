// UserAttachmentImageView: the tile content of a PNG or JPEG attachment:
// the picture filling the tile (the tile's rounded clip trims the rest).
//
// Main loop only.
//
//   tile->addSubview(std::make_shared<UserAttachmentImageView>(picture));
#pragma once

#include <memory>

#include "platform/ui/core/image.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class UserAttachmentImageView : public ui::View {
 public:
  explicit UserAttachmentImageView(ui::Image image);
  std::string className() const override { return "UserAttachmentImageView"; }

  const std::shared_ptr<ui::ImageView> imageView;

  void layoutSubviews() override;
};

}  // namespace zorb::conversation
