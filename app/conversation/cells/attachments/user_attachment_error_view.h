// UserAttachmentErrorView: the tile content of an attachment that failed to
// load. In a shared conversation only the type's icon ("zorb-image" for
// PNG and JPEG pictures, "zorb-file" otherwise); elsewhere the warning
// symbol above the error's text (caption 2, at most 4 lines, centred).
//
// Main loop only. The owning tile sizes it to its bounds.
//
//   auto card = std::make_shared<UserAttachmentErrorView>(asset.error.value());
//   auto icon = std::make_shared<UserAttachmentErrorView>(FileMimeType(FileMimeType::Kind::pdf));
#pragma once

#include <memory>

#include "app/models/file_mime_type.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class UserAttachmentErrorView : public ui::View {
 public:
  // The icon of the type alone.
  explicit UserAttachmentErrorView(const models::FileMimeType& type);
  // The warning symbol above the error's text.
  explicit UserAttachmentErrorView(const Error& error);
  std::string className() const override { return "UserAttachmentErrorView"; }

  const std::shared_ptr<ui::ImageView> imageView;
  const std::shared_ptr<ui::Label> label;
  const ui::EdgeInsets padding{12, 12, 12, 12};
  static constexpr double kSpacing = 10;

  // With text: symbol and text centred together, 10 apart (the text a
  // further half of its height lower); without: the symbol centred.
  void layoutSubviews() override;

 private:
  UserAttachmentErrorView();
};

}  // namespace zorb::conversation
