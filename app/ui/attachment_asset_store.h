// AttachmentAssetStore: what the shared controls need of the app-wide asset
// store that loads, uploads and downloads attachments: its list of assets
// (the whole list now, then each time the store replaces it) and a way to
// hand it attachments to load and upload. The app makes one over its asset
// store and hands it to the composer, which the shared controls reach it
// through (AttachmentComposer::attachmentAssetStore).
//
// Lives on the main loop; shared by its creator and the composer.
//
//   if (auto store = composer.attachmentAssetStore()) store->addAttachments(composition.attachments);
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
};

}  // namespace zorb::appui
