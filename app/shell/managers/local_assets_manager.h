// LocalAssetsManager: turns a photo the user picked into an image of a
// given width (the attachment store asks for 1500 points, the profile
// picture for 400): the picker item's bytes are loaded, decoded within
// pixel limits and redrawn opaque at the width, the height in proportion
// and rounded up (narrower photos are enlarged).
//
// Errors: the loader's own error unchanged; no bytes -> photoHasNoData;
// bytes that are no image -> couldNotLoadPhoto; no redrawn image ->
// couldNotCompressPhoto (domain "LocalAssetsManagerError", the code is the
// case). RemoteAssetsManager holds nothing and does nothing.
//
// No state; any thread (callers run it off the main loop).
//
//   LocalAssetsManager local(LocalAssetsManager::libraryLoader(library));
//   Result<ui::Image> image = local.loadImage(item, 400);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/models/message_attachment_source.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::shell {

enum class LocalAssetsManagerError { photoHasNoItemIdentifier, photoHasNoData, couldNotLoadPhoto, couldNotCompressPhoto };

inline constexpr std::string_view kLocalAssetsManagerErrorDomain = "LocalAssetsManagerError";

// The case of an error of this manager; none for another error.
std::optional<LocalAssetsManagerError> localAssetsManagerError(const Error& error);

class LocalAssetsManager {
 public:
  // The picked item's bytes: none when the item yields none.
  using ItemLoader = std::function<Result<std::optional<std::vector<std::uint8_t>>>(const models::PhotosPickerItem&)>;

  explicit LocalAssetsManager(ItemLoader loader) : loader_(std::move(loader)) {}

  // Items read from the photo library by their identifier, as the system's
  // picker hands them over whatever the app's own access.
  static ItemLoader libraryLoader(std::shared_ptr<const photos::PhotoLibrary> library);

  Result<ui::Image> loadImage(const models::PhotosPickerItem& item, double width) const;

 private:
  ItemLoader loader_;
};

class RemoteAssetsManager {};

}  // namespace zorb::shell
