/*
 * Fills the attachment store's two callbacks, which share jpegAtWidth for redrawing and encoding.
 * loadPhoto starts a coroutine that runs the read, decode and encode as one job on the background
 * executor and hands back its Result; encodeImage works directly on the calling thread. Failures
 * travel as an Error from the first and as nullopt from the second.
 */
#include "app/input/photo_asset_services.h"

#include <cmath>

#include "app/ui/image_resizing.h"
#include "app/ui/ui_platform_image.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::input {

namespace {

constexpr double kJpegQuality = 0.7;

// Reads, decodes, redraws and encodes on the background executor.
Result<chat::LoadedPhoto> loadPhoto(const photos::PhotoLibrary& library, const models::PhotosPickerItem& item,
                                    double width) {
  if (item.itemIdentifier.empty()) return Error("PhotoAssetServices", "The photo has no identifier");
  // The item came from the system's picker, which hands it over whatever
  // the app's own access to the library.
  auto bytes = library.pickedImageData(item.itemIdentifier);
  if (!bytes) return bytes.error();
  auto image = ui::decodeImage(bytes.value());
  if (!image) return image.error();
  const auto size = image->size();
  chat::LoadedPhoto photo;
  auto jpeg = PhotoAssetServices::jpegAtWidth(*image, width);
  // A failed encoding does not fail the load: the photo is still returned with its size and
  // description, without JPEG bytes.
  if (jpeg) photo.jpeg = std::move(jpeg).value();
  // The height follows the picture's proportions: 4000x3000 loaded at width 1500 gives 1500x1125.
  // A picture of zero width yields height 0 rather than a division by zero.
  photo.size = {width, size.width > 0 ? width * size.height / size.width : 0};
  photo.description = "photo " + item.itemIdentifier + " (" + std::to_string(static_cast<int>(size.width)) + "x" +
                      std::to_string(static_cast<int>(size.height)) + ")";
  return photo;
}

// Parameters are taken by value because a coroutine keeps its own copies across the suspension,
// where references could dangle. The executor is a bare pointer and has to live until the task
// ends.
runtime::Task<Result<chat::LoadedPhoto>> loadPhotoTask(std::shared_ptr<photos::PhotoLibrary> library,
                                                       runtime::Executor* background, models::PhotosPickerItem item,
                                                       double width) {
  // The awaiter is named before it is awaited (see task.h on g++ 12).
  auto loading = runtime::runOn(
      *background, [library, item, width]() -> Result<chat::LoadedPhoto> { return loadPhoto(*library, item, width); });
  Result<chat::LoadedPhoto> result = co_await loading;
  co_return result;
}

}  // namespace

Result<std::vector<std::uint8_t>> PhotoAssetServices::jpegAtWidth(const ui::Image& image, double width) {
  // JPEG has no alpha channel, hence the opaque redraw. The width is rounded to a whole number, so
  // 99.5 becomes 100.
  const ui::Image resized = appui::resizedToWidth(image, static_cast<int>(std::lround(width)), /*opaque=*/true);
  const ui::PixelBuffer* pixels = resized.pixels();
  if (!pixels) return Error("PhotoAssetServices", "The picture has no pixels");
  return ui::encodeJpeg(*pixels, kJpegQuality);
}

void PhotoAssetServices::fill(chat::AssetsManagerServices& services, std::shared_ptr<photos::PhotoLibrary> library,
                              runtime::Executor& background) {
  services.encodeImage = [](const models::PlatformImage& image) -> std::optional<std::vector<std::uint8_t>> {
    // An image of another implementation gives null here and ends as nullopt.
    const auto* uiImage = dynamic_cast<const appui::UIPlatformImage*>(&image);
    if (!uiImage) return std::nullopt;
    auto jpeg = jpegAtWidth(uiImage->image(), chat::AssetsManager::kImageWidth);
    if (!jpeg) return std::nullopt;
    return std::move(jpeg).value();
  };
  services.loadPhoto = [library, &background](models::PhotosPickerItem item, double width) {
    return loadPhotoTask(library, &background, std::move(item), width);
  };
}

}  // namespace zorb::input
