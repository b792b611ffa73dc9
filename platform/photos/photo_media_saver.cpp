/*
 * Brings a picture or video from a file into the user's photos and returns its identifier.
 * Pictures are read into memory and handed to the library, while videos are copied into a folder
 * of their own that the library does not scan, so they do not appear among its assets and its
 * observers hear nothing of them. Authorisation is the library's, and should be requested before
 * adding.
 */
#include "platform/photos/photo_media_saver.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/foundation/uuid.h"

namespace zorb::photos {

// For a library at "home/PhotoLibrary" the videos go to "home/PhotoLibraryVideos". The library is
// held by reference and must outlive this object.
PhotoMediaSaver::PhotoMediaSaver(PhotoLibrary& library)
    : library_(library), videos_(library.folder().parent_path() / (library.folder().filename().string() + "Videos")) {}

PhotoAuthorizationStatus PhotoMediaSaver::requestAddAuthorization() {
  return library_.requestAuthorization(PhotoAccessLevel::addOnly);
}

Result<std::string> PhotoMediaSaver::addFile(const std::filesystem::path& file, PhotoMediaType type) {
  const bool allowed = allowsAccess(library_.authorizationStatus(PhotoAccessLevel::addOnly)) ||
                       allowsAccess(library_.authorizationStatus(PhotoAccessLevel::readWrite));
  // An undetermined status is refused here without a prompt, unlike in addImageData.
  if (!allowed) {
    return Error(std::string(kPhotoLibraryErrorDomain), "adding is not authorised",
                 static_cast<int>(PhotoLibraryErrorCode::accessDenied));
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    return Error(std::string(kPhotoLibraryErrorDomain), "no file at " + file.string(),
                 static_cast<int>(PhotoLibraryErrorCode::io));
  }
  if (type == PhotoMediaType::image) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The library judges the bytes, so the file's extension plays no part, and its errors are
    // passed on as they are.
    auto asset = library_.addImageData(bytes);
    if (!asset.ok()) return asset.error();
    ++additions_;
    return asset->localIdentifier;
  }
  // A failure here is not checked, because the copy below then fails too and reports it.
  std::filesystem::create_directories(videos_, error);
  const std::string uuid = foundation::Uuid::random().uuidString();
  // "clip.mp4" becomes "<UUID>.mp4". The contents of a video are not examined.
  const std::filesystem::path target = videos_ / (uuid + file.extension().string());
  if (!std::filesystem::copy_file(file, target, error) || error) {
    return Error(std::string(kPhotoLibraryErrorDomain), "could not copy " + file.string(),
                 static_cast<int>(PhotoLibraryErrorCode::io));
  }
  ++additions_;
  return uuid + "/L0/001";
}

std::vector<std::filesystem::path> PhotoMediaSaver::videoFiles() const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A missing folder sets `error` and gives an empty list. An error part way ends the loop and
  // keeps the files found so far.
  for (auto it = std::filesystem::directory_iterator(videos_, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    std::error_code e;
    // A file whose time cannot be read gets the earliest possible time and sorts first.
    return std::filesystem::last_write_time(a, e) < std::filesystem::last_write_time(b, e);
  });
  return files;
}

}  // namespace zorb::photos
