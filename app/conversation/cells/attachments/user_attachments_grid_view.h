// UserAttachmentsGridView: the attachments of a user turn as square tiles,
// three to a row, 12 points apart. The first attachment sits at the bottom
// right, each row fills from right to left and later rows stack upwards, so
// a part-filled row is the top one, aligned right. A tap on a tile opens
// the file preview over every tile that has a preview file, in the order
// the grid reads (left to right, top to bottom), on the tapped file; from
// system 18 on it zooms out of the tile showing the file.
//
// Main loop only. The grid is rebuilt, never updated, when a turn's
// attachments change. Tap actions and the zoom source hold the grid weakly.
//
//   auto grid = UserAttachmentsGridView::make(turn.messageAttachments, false, assets, previews);
//   grid->setEdit([weakCell] { ... });
//   double h = grid->sizeThatFits({width, 0}).height;
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/conversation/cells/attachments/user_attachment_view.h"
#include "app/models/message_attachment.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/view.h"

namespace zorb::chat {
class AssetsManager;
}
namespace zorb::ui {
class PreviewController;
}

namespace zorb::conversation {

class UserAttachmentsGridView : public ui::View {
 public:
  struct Options {
    // The app's attachment store; null shows empty tiles.
    std::shared_ptr<chat::AssetsManager> store;
    // Where the tiles keep their preview files.
    std::filesystem::path previewDirectory;
    ui::SystemVersion system = ui::SystemVersion::current();
  };

  static std::shared_ptr<UserAttachmentsGridView> make(std::vector<models::MessageAttachment> attachments,
                                                       bool isShared, Options options);
  std::string className() const override { return "UserAttachmentsGridView"; }

  const std::vector<models::MessageAttachment>& attachments() const { return attachments_; }
  const std::vector<std::shared_ptr<UserAttachmentView>>& attachmentViews() const { return attachmentViews_; }
  static constexpr int kCols = 3;
  static constexpr double kSpacing = 12;

  // Hands `edit` to every tile (their "Edit" entry).
  void setEdit(std::function<void()> edit);
  const std::function<void()>& edit() const { return edit_; }

  // The files the preview pages through: those of tiles that have one, in
  // reading order (the reverse of the attachments').
  std::vector<PreviewItem> previewItems() const;
  // Opens the preview on the file of tile `index` (attachment order), from
  // the window's root controller. Nothing when that tile has no preview
  // file yet or no window is there.
  void presentPreview(std::size_t index);

  // The proposed width; rows of (width - 24) / 3 squares, 12 apart.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

  UserAttachmentsGridView(std::vector<models::MessageAttachment> attachments, Options options);

 private:
  std::vector<models::MessageAttachment> attachments_;
  std::vector<std::shared_ptr<UserAttachmentView>> attachmentViews_;
  std::function<void()> edit_;
  Options options_;
};

}  // namespace zorb::conversation
