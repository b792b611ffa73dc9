// AssetsManagerAttachmentStore: the app-wide attachment store (AssetsManager)
// as the shared controls and the composer see it, so the composer's chips,
// the attachment tiles and the sends all follow one store. Template tiles
// are not handed on: they hold nothing to load.
//
// Lives on the main loop; holds the store strongly.
//
//   auto store = std::make_shared<AssetsManagerAttachmentStore>(assetsManager);
//   auto composer = CompositionManager::create({.clock = clock, .assets = store});
#pragma once

#include <memory>
#include <vector>

#include "app/chat/assets_manager.h"
#include "app/ui/attachment_asset_store.h"

namespace zorb::chat {

class AssetsManagerAttachmentStore final : public appui::AttachmentAssetStore {
 public:
  explicit AssetsManagerAttachmentStore(std::shared_ptr<AssetsManager> manager) : manager_(std::move(manager)) {}

  runtime::Publisher<std::vector<models::Asset>> assets() const override { return manager_->assets; }
  void addAttachments(const std::vector<models::MessageAttachment>& attachments) override {
    std::vector<models::MessageAttachment> loadable;
    for (const auto& a : attachments) {
      if (!a.source || !a.source->isTemplate()) loadable.push_back(a);
    }
    if (!loadable.empty()) manager_->addAttachments(loadable);
  }

  const std::shared_ptr<AssetsManager>& manager() const { return manager_; }

 private:
  std::shared_ptr<AssetsManager> manager_;
};

}  // namespace zorb::chat
