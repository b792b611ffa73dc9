/*
 * Creates one tile per attachment and ties taps, preview and layout together through the tile
 * index. That index follows attachment order, while the preview runs through the tiles in reverse,
 * so presentPreview maps between the two. Tiles are added only in make, which keeps the attachment
 * and tile lists parallel.
 */
#include "app/conversation/cells/attachments/user_attachments_grid_view.h"

#include <cmath>

#include "app/telemetry/app_log.h"
#include "platform/ui/views/preview_controller.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

std::shared_ptr<UserAttachmentsGridView> UserAttachmentsGridView::make(
    std::vector<models::MessageAttachment> attachments, bool isShared, Options options) {
  // The vector is copied rather than moved, because the loop below still reads it.
  auto grid = std::make_shared<UserAttachmentsGridView>(attachments, options);
  std::weak_ptr<UserAttachmentsGridView> weak = grid;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    auto tile = UserAttachmentView::make(attachments[i], isShared, options.store, options.previewDirectory);
    grid->addSubview(tile);
    grid->attachmentViews_.push_back(tile);
    tile->tapped = [weak, i] {
      if (auto g = weak.lock()) g->presentPreview(i);
    };
  }
  return grid;
}

UserAttachmentsGridView::UserAttachmentsGridView(std::vector<models::MessageAttachment> attachments, Options options)
    : attachments_(std::move(attachments)), options_(std::move(options)) {}

void UserAttachmentsGridView::setEdit(std::function<void()> edit) {
  edit_ = std::move(edit);
  // Reaches the tiles that exist now, which is all of them once make has returned.
  for (auto& tile : attachmentViews_) tile->edit = edit_;
}

std::vector<PreviewItem> UserAttachmentsGridView::previewItems() const {
  std::vector<PreviewItem> items;
  for (auto it = attachmentViews_.rbegin(); it != attachmentViews_.rend(); ++it) {
    if ((*it)->previewableItem()) items.push_back(*(*it)->previewableItem());
  }
  return items;
}

void UserAttachmentsGridView::presentPreview(std::size_t index) {
  if (index >= attachmentViews_.size()) return;
  // The preview lists only tiles with a file, so the tapped tile's place in
  // that list is counted among them, not among all attachments.
  std::vector<std::size_t> tileOfItem;  // preview index -> tile index
  std::optional<std::size_t> start;
  // Counts down with an unsigned index: the test comes before the decrement, so k runs from the
  // last tile to 0 and an empty grid skips the loop. With four tiles of which tile 2 has no file,
  // tileOfItem becomes {3, 1, 0}, and a tap on tile 1 starts at item 1.
  for (std::size_t k = attachmentViews_.size(); k-- > 0;) {
    if (!attachmentViews_[k]->previewableItem()) continue;
    if (k == index) start = tileOfItem.size();
    tileOfItem.push_back(k);
  }
  if (!start) {
    telemetry::logMessage("No preview file yet for attachment " + attachments_[index].localID,
                          telemetry::LogLevel::warning);
    return;
  }
  ui::Window* w = window();
  ui::ViewController* root = w ? w->rootViewController() : nullptr;
  if (!root) return;
  std::vector<std::string> urls;
  // previewItems walks the tiles in the same reverse order with the same filter, so its positions
  // match start and tileOfItem. Change one loop and the other must follow.
  for (const auto& item : previewItems()) urls.push_back(item.url.string());
  auto preview = std::make_shared<ui::PreviewController>(std::move(urls), *start);
  if (options_.system.isAtLeast(18)) {
    std::weak_ptr<UserAttachmentsGridView> weakGrid = std::static_pointer_cast<UserAttachmentsGridView>(sharedSelf());
    std::weak_ptr<ui::PreviewController> weakPreview = preview;
    // The preview owns this closure, so holding the preview strongly would form a cycle. If the
    // grid or controller is gone, or the index is out of range, a blank view stands in for the
    // tile.
    preview->zoomSource = [weakGrid, weakPreview, tileOfItem]() -> std::shared_ptr<ui::View> {
      auto grid = weakGrid.lock();
      auto controller = weakPreview.lock();
      const std::size_t at = controller ? controller->currentPreviewItemIndex() : tileOfItem.size();
      if (!grid || at >= tileOfItem.size() || tileOfItem[at] >= grid->attachmentViews_.size()) return ui::View::make();
      return grid->attachmentViews_[tileOfItem[at]];
    };
  }
  root->present(preview, true);
}

ui::Size UserAttachmentsGridView::sizeThatFits(ui::Size size) const {
  const double side = (size.width - (kCols - 1) * kSpacing) / kCols;
  // Integer division rounds up: 4 attachments give (4 + 2) / 3 = 2 rows. At width 324 a side is
  // 100, so the height is 2 * 100 + 12 = 212; no attachments give 0.
  const auto rows = static_cast<double>((attachments_.size() + kCols - 1) / kCols);
  return {size.width, rows > 0 ? side * rows + kSpacing * (rows - 1) : 0};
}

void UserAttachmentsGridView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const double side = (w - (kCols - 1) * kSpacing) / kCols;
  for (std::size_t i = 0; i < attachmentViews_.size(); ++i) {
    const double col = static_cast<double>(i % kCols);
    const double row = static_cast<double>(i / kCols);
    // Positions are measured back from the bottom right corner. In a grid of 324 by 212, tile 0 is
    // centred at (274, 162) and tile 3, the first of the second row, at (274, 50).
    const double right = w - col * (side + kSpacing);
    const double bottom = h - row * (side + kSpacing);
    attachmentViews_[i]->setBounds({0, 0, side, side});
    attachmentViews_[i]->setCenter({right - side / 2, bottom - side / 2});
  }
}

}  // namespace zorb::conversation
