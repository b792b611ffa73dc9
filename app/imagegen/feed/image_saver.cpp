/*
 * Both saves work alike: a job holding the library's address and its own copy of the input runs on
 * the pool, and the coroutine resumes with the job's Result. A picture is encoded to PNG and
 * handed to the library as bytes, while a video is copied from file to file. Only the picture path
 * also logs its failure.
 */
#include "app/imagegen/feed/image_saver.h"

#include "platform/foundation/uuid.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

ImageSaver::ImageSaver(runtime::ThreadPool& pool, photos::PhotoLibrary& library,
                       std::function<void(std::string_view)> log)
    : pool_(pool), library_(library), log_(std::move(log)) {}

fs::path ImageSaver::videoFolder(const photos::PhotoLibrary& library) { return library.folder() / "Videos"; }

runtime::Task<Result<void>> ImageSaver::saveImage(ui::Image image) {
  // The job captures the library and not `this`, so it uses no member of the saver; the library
  // must outlive it.
  photos::PhotoLibrary* library = &library_;
  auto storing = runtime::runOn(pool_, [library, image]() -> Result<void> {
    if (!image.pixels()) return Error("image", "The picture has no pixels.");
    auto png = ui::encodePng(*image.pixels());
    if (!png) return png.error();
    auto added = library->addImageData(*png);
    if (!added) return added.error();
    return {};
  });
  Result<void> stored = co_await storing;
  if (!stored && log_) log_("Couldn't save image: " + stored.error().message());
  co_return stored;
}

runtime::Task<Result<void>> ImageSaver::saveVideo(fs::path source) {
  photos::PhotoLibrary* library = &library_;
  auto storing = runtime::runOn(pool_, [library, source]() -> Result<void> {
    // One identifier names both copies: clip.mov becomes zorb-video-ID.mov, then Videos/ID.mov, so
    // two saves of the same source don't collide.
    const auto id = foundation::Uuid::random().uuidString();
    const fs::path temporary = fs::temp_directory_path() / ("zorb-video-" + id + source.extension().string());
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) return Error(std::string(kVideoErrorDomain), "Unknown error saving video", 0);
    Result<void> result;
    // Evaluation stops at the first level that grants access, so the request is made only when
    // neither status does. A refusal fills `result` instead of returning, because the temporary
    // copy must still be removed below.
    if (!photos::allowsAccess(library->authorizationStatus(photos::PhotoAccessLevel::addOnly)) &&
        !photos::allowsAccess(library->authorizationStatus(photos::PhotoAccessLevel::readWrite)) &&
        !photos::allowsAccess(library->requestAuthorization(photos::PhotoAccessLevel::addOnly))) {
      result = Error(std::string(photos::kPhotoLibraryErrorDomain), "adding to the photo library is not authorised",
                     static_cast<int>(photos::PhotoLibraryErrorCode::accessDenied));
    } else {
      const fs::path folder = videoFolder(*library);
      fs::create_directories(folder, ec);
      if (!ec) fs::copy_file(temporary, folder / (id + source.extension().string()), ec);
      if (ec) result = Error(std::string(kVideoErrorDomain), "Unknown error saving video", 0);
    }
    fs::remove(temporary, ec);  // only the copy made here
    return result;
  });
  Result<void> stored = co_await storing;
  co_return stored;
}

}  // namespace zorb::imagegen
