// PhotoAssetServices: how the attachment store loads and encodes pictures
// on this platform: a photo-library item is read from the photo library,
// redrawn opaque at the asked width (height in proportion) and encoded as
// JPEG at quality 0.7; an image held in memory is redrawn 1500 points wide
// and encoded the same way. Reading and encoding run on the background
// executor.
//
// A picked item is read as the system's picker hands it over, whatever the
// app's own access to the library. Unknown identifiers and bytes that do
// not decode fail with a clear error; the store marks the attachment.
//
//   PhotoAssetServices::fill(services, library, pool);
//   auto store = chat::AssetsManager::create(std::move(services));
#pragma once

#include <memory>

#include "app/chat/assets_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/executor.h"
#include "platform/ui/core/image.h"

namespace zorb::input {

struct PhotoAssetServices {
  // Sets `loadPhoto` and `encodeImage` of `services`. The library and the
  // executor must outlive the store.
  static void fill(chat::AssetsManagerServices& services, std::shared_ptr<photos::PhotoLibrary> library,
                   runtime::Executor& background);

  // JPEG bytes of `image` redrawn opaque at `width` (height in proportion).
  static Result<std::vector<std::uint8_t>> jpegAtWidth(const ui::Image& image, double width);
};

}  // namespace zorb::input
