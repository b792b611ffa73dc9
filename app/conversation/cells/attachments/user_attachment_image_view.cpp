/*
 * Wraps one decoded picture in an image view that takes the full bounds at layout, where
 * aspect-fill overflows the edges rather than distorting.
 */
#include "app/conversation/cells/attachments/user_attachment_image_view.h"

namespace zorb::conversation {

UserAttachmentImageView::UserAttachmentImageView(ui::Image image)
    : imageView(std::make_shared<ui::ImageView>(std::move(image))) {
  imageView->setContentMode(ui::ContentMode::scaleAspectFill);
  addSubview(imageView);
}

void UserAttachmentImageView::layoutSubviews() {
  View::layoutSubviews();
  imageView->setFrame(bounds());
}

}  // namespace zorb::conversation
