#include "app/shell/managers/local_assets_manager.h"

#include <cmath>
#include <span>
#include <string>

#include "app/ui/image_resizing.h"
#include "platform/image/bounded_image_decoder.h"

namespace zorb::shell {

namespace {

Error failure(LocalAssetsManagerError kind, std::string message) {
  return Error(std::string(kLocalAssetsManagerErrorDomain), std::move(message), static_cast<int>(kind));
}

}  // namespace

std::optional<LocalAssetsManagerError> localAssetsManagerError(const Error& error) {
  if (error.domain() != kLocalAssetsManagerErrorDomain) return std::nullopt;
  if (error.code() < 0 || error.code() > static_cast<int>(LocalAssetsManagerError::couldNotCompressPhoto)) {
    return std::nullopt;
  }
  return static_cast<LocalAssetsManagerError>(error.code());
}

LocalAssetsManager::ItemLoader LocalAssetsManager::libraryLoader(std::shared_ptr<const photos::PhotoLibrary> library) {
  return [library](const models::PhotosPickerItem& item) -> Result<std::optional<std::vector<std::uint8_t>>> {
    if (!library) return Error("photos", "No photo library");
    // The item was picked in the system's picker, which hands it over
    // whatever the app's own access to the library.
    auto bytes = library->pickedImageData(item.itemIdentifier);
    if (!bytes) return bytes.error();
    if (bytes->empty()) return std::optional<std::vector<std::uint8_t>>();
    return std::optional(std::move(*bytes));
  };
}

Result<ui::Image> LocalAssetsManager::loadImage(const models::PhotosPickerItem& item, double width) const {
  if (!loader_) return failure(LocalAssetsManagerError::photoHasNoData, "The photo has no data");
  auto loaded = loader_(item);
  if (!loaded) return loaded.error();
  if (!*loaded) return failure(LocalAssetsManagerError::photoHasNoData, "The photo has no data");
  // A photo over the pixel limits is refused before it is decoded.
  const image::BoundedImageDecoder decoder(
      {.maxDimension = 16384, .policy = image::OversizePolicy::refuse, .maxDecodedPixels = std::int64_t{1} << 27});
  Result<ui::Image> decoded = decoder.decode(std::span<const std::uint8_t>(**loaded));
  if (!decoded || !decoded->pixels() || decoded->pixels()->isEmpty()) {
    return failure(LocalAssetsManagerError::couldNotLoadPhoto, "The photo could not be loaded");
  }
  const int target = static_cast<int>(std::lround(width));
  if (target < 1) return failure(LocalAssetsManagerError::couldNotCompressPhoto, "The photo could not be redrawn");
  ui::Image resized = appui::resizedToWidth(*decoded, target, /*opaque=*/true);
  if (!resized.pixels() || resized.pixels()->isEmpty()) {
    return failure(LocalAssetsManagerError::couldNotCompressPhoto, "The photo could not be redrawn");
  }
  return resized;
}

}  // namespace zorb::shell
