// AttachmentAssetStore: what the shared controls need of the app-wide asset
// store that loads, uploads and downloads attachments: its list of assets
// (the whole list now, then each time the store replaces it) and a way to
// hand it attachments to load and upload. The store registers itself in
// the shared slot when it is created; the latest one wins.
//
// Lives on the main loop; shared by its creator, held weakly by the slot.
//
//   auto store = AttachmentAssetStore::shared().lock();
//   if (store) store->addAttachments(composition.attachments);
#pragma once

#include <memory>
#include <vector>

#include "app/models/asset.h"
#include "app/models/message_attachment.h"
#include "platform/runtime/publisher.h"

namespace zorb::appui {

class AttachmentAssetStore {
 public:
  virtual ~AttachmentAssetStore() = default;

  // The current list at once, then every list the store sends.
  virtual runtime::Publisher<std::vector<models::Asset>> assets() const = 0;
  // Adds and starts loading the attachments it does not hold yet (by
  // localID); attachments whose source is still a template are ignored.
  virtual void addAttachments(const std::vector<models::MessageAttachment>& attachments) = 0;

  // The most recently created store; empty before the first.
  static std::weak_ptr<AttachmentAssetStore>& shared() {
    static std::weak_ptr<AttachmentAssetStore> slot;
    return slot;
  }
};

}  // namespace zorb::appui
