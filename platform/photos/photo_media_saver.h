// PhotoMediaSaver: adds a picture or a video from a file to the photo
// library and gives the new item's local identifier, as the platform's
// asset-creation request from a file does.
//
// Pictures go through PhotoLibrary (only decodable PNG, JPEG and WebP
// files); videos are copied into a "Videos" folder beside it under a fresh
// identifier in the platform's form ("<UUID>/L0/001"), kept with their file
// extension. Both need add-only (or read-write) access authorised or
// limited; the answer of `requestAddAuthorization` decides. A file that
// cannot be read adds nothing.
//
// Threading: any thread; adding copies files, so call it off the main loop
// for large videos.
//
//   PhotoMediaSaver saver(library);
//   Result<std::string> id = saver.addFile("/tmp/clip.mp4", PhotoMediaType::video);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/photos/photo_library.h"
#include "platform/runtime/result.h"

namespace zorb::photos {

enum class PhotoMediaType { image, video };

class PhotoMediaSaver {
 public:
  explicit PhotoMediaSaver(PhotoLibrary& library);

  // Asks for add-only access (showing the prompt when not determined).
  PhotoAuthorizationStatus requestAddAuthorization();
  // Adds the file; the new item's local identifier.
  Result<std::string> addFile(const std::filesystem::path& file, PhotoMediaType type);
  // The videos added, oldest first (file names carry the identifier's UUID).
  std::vector<std::filesystem::path> videoFiles() const;
  // How many additions were made.
  int additionCount() const { return additions_; }

 private:
  PhotoLibrary& library_;
  std::filesystem::path videos_;
  int additions_ = 0;
};

}  // namespace zorb::photos
