/*
 * Turns one attachment into tile content by matching its local id against the store's asset list.
 * A match goes straight to applyAsset; otherwise a subscription calls applyAsset when the asset
 * turns up. applyAsset keeps the asset, makes sure a preview file exists on disk and swaps in the
 * fitting card through setContent. The kept asset later feeds copyAsset, and the preview item
 * tells the grid whether this tile can be opened.
 */
#include "app/conversation/cells/attachments/user_attachment_view.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "app/chat/assets_manager.h"
#include "app/conversation/cells/attachments/user_attachment_error_view.h"
#include "app/conversation/cells/attachments/user_attachment_file_view.h"
#include "app/conversation/cells/attachments/user_attachment_image_view.h"
#include "app/models/text_utils.h"
#include "app/telemetry/app_log.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

using models::FileMimeType;

// Decides both which card applyAsset builds and whether copyAsset insists on a decodable image, so
// the two stay in step.
bool isPicture(const FileMimeType& type) {
  return type.kind() == FileMimeType::Kind::image_png || type.kind() == FileMimeType::Kind::image_jpg;
}

// The last path component of `name`, or empty when that is no plain name
// ("", ".", "..").
std::string plainName(const std::string& name) {
  // Both separators count: a name made on another system may carry either.
  const auto cut = name.find_last_of("/\\");
  // "a/b\c.pdf" gives "c.pdf"; a name ending in a separator gives an empty string, which callers
  // replace with a fallback.
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last == "." || last == "..") return {};
  return last;
}

// The result points into the given vector and is valid only while that vector lives unchanged.
// With duplicate ids the first entry wins.
const models::Asset* findAsset(const std::vector<models::Asset>& assets, const std::string& localID) {
  for (const auto& a : assets) {
    if (a.localID == localID) return &a;
  }
  return nullptr;
}

std::string describe(const models::MessageAttachment& a) {
  return "MessageAttachment(localID: " + a.localID + ", remoteKey: " + a.remoteKey.value_or("nil") +
         ", filename: " + a.filename.value_or("nil") + ")";
}

}  // namespace

// Setup that needs sharedSelf(), such as the subscription in loadAsset, happens here rather than
// in the constructor, since no shared owner exists until make_shared has returned. A tile
// constructed directly has no loading, menu or tap handling.
std::shared_ptr<UserAttachmentView> UserAttachmentView::make(models::MessageAttachment attachment, bool isShared,
                                                             std::shared_ptr<chat::AssetsManager> store,
                                                             std::filesystem::path previewDirectory) {
  auto tile = std::make_shared<UserAttachmentView>(std::move(attachment), isShared, std::move(store),
                                                   std::move(previewDirectory));
  tile->loadAsset();
  tile->addSubview(tile->backgroundView_);
  tile->addSubview(tile->progressView_);
  tile->layer().cornerRadius = 12;
  tile->setClipsToBounds(true);
  // The tile owns its menu interaction and recognizer, so a strong capture in their closures would
  // keep it alive forever.
  std::weak_ptr<UserAttachmentView> weak = tile;
  ui::ContextMenuInteraction::attach(*tile, [weak]() -> std::shared_ptr<ui::Menu> {
    auto t = weak.lock();
    return t ? t->contextMenu() : nullptr;
  });
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([weak](ui::GestureRecognizer&) {
    if (auto t = weak.lock()) t->handleTap();
  });
  tile->addGestureRecognizer(tap);
  return tile;
}

UserAttachmentView::UserAttachmentView(models::MessageAttachment attachment, bool isShared,
                                       std::shared_ptr<chat::AssetsManager> store,
                                       std::filesystem::path previewDirectory)
    : attachment_(std::move(attachment)),
      imageView_(std::make_shared<ui::ImageView>()),
      backgroundView_(ui::View::make()),
      isShared_(isShared),
      progressView_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)),
      store_(std::move(store)),
      previewDirectory_(std::move(previewDirectory)) {
  imageView_->setContentMode(ui::ContentMode::scaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageView_->layer().cornerRadius = 8;
  backgroundView_->setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.05));
}

void UserAttachmentView::loadAsset() {
  if (!store_) return;
  // A local copy of the list keeps the pointer from findAsset valid while applyAsset runs.
  const std::vector<models::Asset> current = store_->assets.value();
  if (const models::Asset* found = findAsset(current, attachment_.localID)) {
    applyAsset(*found);
    return;
  }
  if (attachment_.remoteKey) {
    // A remote key without a mime type ends here, before the subscription, so such a tile stays
    // without content. An attachment with no remote key skips the download but still subscribes,
    // waiting for the asset to appear in the list.
    if (!attachment_.mimeType) {
      telemetry::logMessage("No mime type: " + describe(attachment_), telemetry::LogLevel::warning);
      return;
    }
    store_->downloadAsset(attachment_.localID, *attachment_.mimeType, *attachment_.remoteKey);
  }
  // The store publishes on the main loop, so its lists arrive there.
  std::weak_ptr<UserAttachmentView> weak = std::static_pointer_cast<UserAttachmentView>(sharedSelf());
  const std::string localID = attachment_.localID;
  cancellables_.push_back(store_->assets
                              .filter([localID](const std::vector<models::Asset>& assets) {
                                return findAsset(assets, localID) != nullptr;
                              })
                              .sink([weak, localID](const std::vector<models::Asset>& assets) {
                                // The subscription is held by the tile itself, hence the weak
                                // capture. Each published list that contains the id applies the
                                // asset again, so applyAsset must cope with repeated calls.
                                auto tile = weak.lock();
                                if (!tile) return;
                                if (const models::Asset* a = findAsset(assets, localID)) tile->applyAsset(*a);
                              }));
}

std::filesystem::path UserAttachmentView::previewFilePath(const std::filesystem::path& directory,
                                                          const models::MessageAttachment& attachment,
                                                          const models::Asset& asset) {
  // The attachment's own file name wins whenever it is set, even if it is blank: "  " trims to
  // nothing and falls to the local id, without trying the asset's name.
  std::string name = models::trimmedWhitespaceAndNewlines(
      attachment.filename ? *attachment.filename : asset.filename.value_or(std::string()));
  name = plainName(name);
  if (name.empty()) name = plainName(attachment.localID);
  if (name.empty()) name = "attachment";
  // The extension is appended in every case: local id "42", name "tmp/Plan" and extension "pdf"
  // give <directory>/42/Plan.pdf.
  name += "." + asset.mimeType.fileExtension();
  std::string folder = plainName(attachment.localID);
  if (folder.empty()) folder = "attachment";
  return directory / folder / name;
}

void UserAttachmentView::applyAsset(const models::Asset& asset) {
  // Stored before any early return, so asset() reflects the latest state even when no card is
  // built.
  asset_ = asset;
  progressView_->stopAnimating();
  progressView_->setAlpha(0);
  // Drops the card of an earlier call first, so repeated calls never stack content and a path that
  // builds nothing leaves the tile without a card.
  setContent(nullptr);

  // An error takes precedence over data, so an asset carrying both shows the error card.
  if (asset.error) {
    auto card = isShared_ ? std::make_shared<UserAttachmentErrorView>(asset.mimeType)
                          : std::make_shared<UserAttachmentErrorView>(*asset.error);
    setContent(card);
    setNeedsLayout();
    layoutIfNeeded();
    return;
  }
  if (!asset.data) return;

  const std::filesystem::path file = previewFilePath(previewDirectory_, attachment_, asset);
  std::error_code ec;
  // A file already at this path is reused without comparing bytes, which spares a write each time
  // the store republishes its list.
  if (!std::filesystem::exists(file, ec)) {
    std::cerr << "Create new file " << file.filename().string() << std::endl;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!ec) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(asset.data->data()), static_cast<std::streamsize>(asset.data->size()));
      // Closing before the check flushes buffered bytes, so a write that fails late is caught too;
      // a failed open also leaves the stream in a failed state.
      out.close();
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) {
      // A partial file must not stay behind, because the exists check above would take it for a
      // finished one next time.
      std::filesystem::remove(file, ec);
      telemetry::logMessage("Couldn't create temporary file: " + file.string() + ": " + std::error_code(ec).message(),
                            telemetry::LogLevel::error);
      return;
    }
  }
  // Set before decoding, so a picture that fails to decode shows no card but can still be opened
  // in the preview.
  previewableItem_ = PreviewItem{asset.mimeType, file};

  if (isPicture(asset.mimeType)) {
    auto picture = ui::decodeImage(*asset.data);
    if (picture.ok()) setContent(std::make_shared<UserAttachmentImageView>(std::move(*picture)));
  } else {
    setContent(std::make_shared<UserAttachmentFileView>(file, asset.mimeType));
  }
}

// Passing null only removes the current content. The old view leaves the hierarchy before its
// pointer is overwritten.
void UserAttachmentView::setContent(std::shared_ptr<ui::View> content) {
  if (contentView_) contentView_->removeFromSuperview();
  contentView_ = std::move(content);
  if (contentView_) {
    addSubview(contentView_);
    setNeedsLayout();
  }
}

std::shared_ptr<ui::Menu> UserAttachmentView::contextMenu() {
  std::weak_ptr<UserAttachmentView> weak = std::static_pointer_cast<UserAttachmentView>(sharedSelf());
  ui::MenuAction copy = ui::MenuAction::make("Copy", [weak] {
    if (auto t = weak.lock()) t->copyAsset();
  });
  copy.imageName = "square.on.square";
  ui::MenuAction editAction = ui::MenuAction::make("Edit", [weak] {
    // The callback is looked up when the entry is chosen, so it may be assigned after the menu was
    // built; an unset one makes the entry do nothing.
    if (auto t = weak.lock(); t && t->edit) t->edit();
  });
  editAction.imageName = "pencil";
  return ui::Menu::make("", {copy, editAction});
}

void UserAttachmentView::copyAsset() {
  if (!asset_ || !asset_->data) return;
  ui::Window* w = window();
  if (!w) return;
  const auto& data = *asset_->data;
  // Decoding serves only as a check; the pasteboard receives the original encoded bytes, not a
  // re-encoded picture.
  if (isPicture(asset_->mimeType) && !ui::decodeImage(data).ok()) return;
  w->system().pasteboard.setItems(
      {{{asset_->mimeType.uniformTypeIdentifier(), std::string(data.begin(), data.end())}}});
}

void UserAttachmentView::handleTap() {
  if (tapped) tapped();
}

void UserAttachmentView::layoutSubviews() {
  View::layoutSubviews();
  backgroundView_->setFrame(bounds());
  progressView_->setCenter({bounds().width() / 2, bounds().height() / 2});
  if (contentView_) {
    contentView_->setBounds({0, 0, bounds().width(), bounds().height()});
    contentView_->setCenter({bounds().width() / 2, bounds().height() / 2});
  }
}

}  // namespace zorb::conversation
