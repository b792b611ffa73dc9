// ImageSaver: the app's one writer of media into the user's photo library:
// a picture, or a video file.
//
// A video is saved from a temporary copy that the saver makes and deletes
// afterwards; the caller's file (often the engine's cached video) is never
// touched. The saver checks no permission: callers check add-only access
// first (a save while it is not determined brings up the system prompt).
//
// Threading: awaited on the main loop; the file work runs on the pool.
// Ownership: callers make one saver per save and keep it while it runs.
//
//   ImageSaver saver(pool, library, log);
//   Result<void> saved = co_await saver.saveImage(picture);
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/photos/photo_library.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

class ImageSaver {
 public:
  static constexpr std::string_view kVideoErrorDomain = "PhotoLibraryError";

  enum class State { normal, loading, done };

  // `log` writes an app log line at the error level.
  ImageSaver(runtime::ThreadPool& pool, photos::PhotoLibrary& library, std::function<void(std::string_view)> log);

  // Stores the picture; the platform's error otherwise (also logged as
  // "Couldn't save image: " with its description).
  runtime::Task<Result<void>> saveImage(ui::Image image);
  // Stores the video at `source`, leaving `source` as it was; the copy made
  // for the save is gone afterwards whatever the outcome. Errors carry the
  // library's description, or "Unknown error saving video" in the
  // "PhotoLibraryError" domain when it gave none.
  runtime::Task<Result<void>> saveVideo(std::filesystem::path source);

  // Where videos go until the photo library stores them itself: a "Videos"
  // folder inside the library's folder, one file per video under a fresh
  // identifier.
  static std::filesystem::path videoFolder(const photos::PhotoLibrary& library);

 private:
  runtime::ThreadPool& pool_;
  photos::PhotoLibrary& library_;
  std::function<void(std::string_view)> log_;
};

}  // namespace zorb::imagegen
