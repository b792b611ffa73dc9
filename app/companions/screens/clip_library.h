// ClipLibrary: where an exported companion clip is saved, the device's photo
// library at its add-only access level. FolderClipLibrary keeps the clips as
// files in a folder beside the photo library, under identifiers of the
// platform's form ("<UUID>/L0/001"); its authorisation is the photo
// library's add-only status, with the same system prompt. `failNextSave`
// makes the next save fail, as a full or broken library would.
//
// Threading: any thread; saving copies a file, so call it off the main loop.
//
//   FolderClipLibrary library(photos, home / "PhotoLibrary" / "Videos");
//   if (photos::allowsAccess(library.requestAuthorization())) library.addVideo(clip);
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/photos/photo_library.h"
#include "platform/runtime/result.h"

namespace zorb::companions {

class ClipLibrary {
 public:
  virtual ~ClipLibrary() = default;
  // Shows the system prompt when undecided; the add-only status after it.
  virtual photos::PhotoAuthorizationStatus requestAuthorization() = 0;
  // The saved clip's local identifier; none when the library made no item.
  virtual Result<std::optional<std::string>> addVideo(const std::filesystem::path& file) = 0;
};

class FolderClipLibrary final : public ClipLibrary {
 public:
  FolderClipLibrary(photos::PhotoLibrary& photos, std::filesystem::path folder);

  photos::PhotoAuthorizationStatus requestAuthorization() override;
  Result<std::optional<std::string>> addVideo(const std::filesystem::path& file) override;

  void failNextSave(Error error);
  // The stored file of a saved clip; none for an unknown identifier.
  std::optional<std::filesystem::path> file(const std::string& localIdentifier) const;

 private:
  photos::PhotoLibrary& photos_;
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::optional<Error> nextFailure_;
};

}  // namespace zorb::companions
