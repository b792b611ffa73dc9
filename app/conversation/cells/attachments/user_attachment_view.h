// UserAttachmentView: one square tile of a user turn's attachments. It finds
// the attachment's file in the attachment store (asking the store to
// download it when the turn came from the server), then shows the picture
// (PNG, JPEG), a file card (every other type, WebP included) or an error
// card. To preview the file it writes the bytes once to a preview file
// under its own folder of the preview directory, named after the
// attachment's local id, so two attachments whose names give one file name
// never share bytes. A tap runs `tapped`; a long press offers "Copy" (the
// file, or the picture, to the pasteboard) and "Edit".
//
// Main loop only; the store publishes its list there. A tile that found its
// file at creation keeps that content; otherwise it follows the store's
// list for its whole life.
//
//   auto tile = UserAttachmentView::make(attachment, false, assets, tempDir / "attachment-previews");
//   tile->tapped = [weakGrid, i] { ... };
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/attachments/preview_item.h"
#include "app/models/asset.h"
#include "app/models/message_attachment.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/view.h"

namespace zorb::chat {
class AssetsManager;
}

namespace zorb::conversation {

class UserAttachmentView : public ui::View {
 public:
  // `store` may be null (nothing is ever shown then).
  static std::shared_ptr<UserAttachmentView> make(models::MessageAttachment attachment, bool isShared,
                                                  std::shared_ptr<chat::AssetsManager> store,
                                                  std::filesystem::path previewDirectory);
  std::string className() const override { return "UserAttachmentView"; }

  const models::MessageAttachment& attachment() const { return attachment_; }
  const std::optional<models::Asset>& asset() const { return asset_; }
  const std::optional<PreviewItem>& previewableItem() const { return previewableItem_; }
  bool isShared() const { return isShared_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& progressView() const { return progressView_; }

  std::function<void()> tapped;
  std::function<void()> edit;

  // Looks the file up in the store, asks for its download when the turn
  // has a remote key, and follows the store's list until the file is there.
  virtual void loadAsset();
  // Shows `asset`: an error card, nothing without bytes, else the picture or
  // file card over a freshly ensured preview file.
  virtual void applyAsset(const models::Asset& asset);

  // The preview file of an attachment: <directory>/<local id>/<name>.<ext>,
  // the name being the trimmed file name (else the local id) with any
  // folder part removed, so it never lies outside its folder.
  static std::filesystem::path previewFilePath(const std::filesystem::path& directory,
                                               const models::MessageAttachment& attachment,
                                               const models::Asset& asset);

  // The long-press menu: "Copy" and "Edit", always both.
  std::shared_ptr<ui::Menu> contextMenu();
  // Puts the file on the pasteboard: a picture for PNG and JPEG (nothing
  // when it does not decode), else the bytes under the type's identifier;
  // nothing before the bytes are there.
  void copyAsset();
  void handleTap();

  void layoutSubviews() override;

  UserAttachmentView(models::MessageAttachment attachment, bool isShared, std::shared_ptr<chat::AssetsManager> store,
                     std::filesystem::path previewDirectory);

 private:
  void setContent(std::shared_ptr<ui::View> content);

  models::MessageAttachment attachment_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> backgroundView_;
  std::optional<models::Asset> asset_;
  std::optional<PreviewItem> previewableItem_;
  bool isShared_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ActivityIndicatorView> progressView_;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<chat::AssetsManager> store_;
  std::filesystem::path previewDirectory_;
};

}  // namespace zorb::conversation
