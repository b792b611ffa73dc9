/*
 * Keeps saved clips as files in a folder while asking the photo library only about permission.
 * Each video is copied under a fresh UUID, and the identifier handed back is that UUID plus a
 * fixed suffix, which the lookup strips to find the file again.
 */
#include "app/companions/screens/clip_library.h"

#include <system_error>

#include "platform/foundation/uuid.h"

namespace zorb::companions {

namespace fs = std::filesystem;

FolderClipLibrary::FolderClipLibrary(photos::PhotoLibrary& photos, fs::path folder)
    : photos_(photos), folder_(std::move(folder)) {}

photos::PhotoAuthorizationStatus FolderClipLibrary::requestAuthorization() {
  return photos_.requestAuthorization(photos::PhotoAccessLevel::addOnly);
}

// Holds one failure at a time: a second call before the next save replaces the first.
void FolderClipLibrary::failNextSave(Error error) {
  std::lock_guard lock(mutex_);
  nextFailure_ = std::move(error);
}

Result<std::optional<std::string>> FolderClipLibrary::addVideo(const fs::path& file) {
  {
    // The lock covers only the pending failure and is released before the file copy. The failure
    // is used up even if access would have been denied.
    std::lock_guard lock(mutex_);
    if (nextFailure_) {
      Error failure = *nextFailure_;
      nextFailure_.reset();
      return failure;
    }
  }
  // Either access level is enough. This reads the current status and does not request it.
  if (!photos::allowsAccess(photos_.authorizationStatus(photos::PhotoAccessLevel::addOnly)) &&
      !photos::allowsAccess(photos_.authorizationStatus(photos::PhotoAccessLevel::readWrite))) {
    return Error(std::string(photos::kPhotoLibraryErrorDomain), "The operation couldn’t be completed. Access denied.",
                 static_cast<int>(photos::PhotoLibraryErrorCode::accessDenied));
  }
  std::error_code ec;
  // This error is not tested by itself: the copy sets the same code again, and fails if the folder
  // is missing.
  fs::create_directories(folder_, ec);
  const std::string uuid = foundation::Uuid::random().uuidString();
  fs::copy_file(file, folder_ / (uuid + file.extension().string()), fs::copy_options::none, ec);
  if (ec) {
    return Error(std::string(photos::kPhotoLibraryErrorDomain), "The video could not be saved: " + ec.message(),
                 static_cast<int>(photos::PhotoLibraryErrorCode::io));
  }
  // A clip.mov stored as ABC.mov is returned as "ABC/L0/001".
  return std::optional<std::string>(uuid + "/L0/001");
}

// The suffix must match exactly. The extension is not part of the identifier, so files are
// compared by stem; an unreadable folder yields no entries and so no result.
std::optional<fs::path> FolderClipLibrary::file(const std::string& localIdentifier) const {
  const auto slash = localIdentifier.find('/');
  if (slash == std::string::npos || localIdentifier.substr(slash) != "/L0/001") return std::nullopt;
  const std::string uuid = localIdentifier.substr(0, slash);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (entry.path().stem().string() == uuid) return entry.path();
  }
  return std::nullopt;
}

}  // namespace zorb::companions
