// PhotoLibrary: the device's photo library, kept as picture files in one
// folder under the app home.
//
// Access has two levels, as on the phone: adding pictures only, and reading
// and writing the whole library. Each level has an authorisation status that
// stays `notDetermined` until the user answers the system prompt;
// `requestAuthorization` plays that prompt, giving the answer set with
// `setPromptAnswer` (authorised unless set). Statuses persist in the folder,
// like the user's answer does. Adding needs either level authorised (or
// limited); reading needs read-write.
//
// A picture is stored under a fresh identifier in the platform's form
// ("<UUID>/L0/001"); files are named by that UUID only, so an identifier
// from outside never names a path: it is looked up among the stored items.
// Only PNG, JPEG and WebP bytes that decode are stored. A picture may carry
// the screenshot mark, which the strip of recent photos leaves out.
//
// With read-write access `limited`, reading sees only the user's limited
// selection (and what the app added itself meanwhile). Observers hear of
// every picture added here and of `rescan` (files changed by someone else).
//
// Threading: every method may be called from any thread; adding and loading
// do file I/O, so call them off the main loop.
//
//   PhotoLibrary library(home.root() / "PhotoLibrary");
//   if (library.requestAuthorization(PhotoAccessLevel::addOnly) == PhotoAuthorizationStatus::authorized)
//     Result<PhotoAsset> saved = library.addImageData(pngBytes);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::photos {

inline constexpr std::string_view kPhotoLibraryErrorDomain = "photos";

// Codes of errors in the "photos" domain.
enum class PhotoLibraryErrorCode {
  accessDenied = 1,    // the needed level is not authorised
  notFound = 2,        // no item has the identifier
  unsupportedData = 3, // not a picture the library can hold
  io = 4,              // the file could not be written or read
};

enum class PhotoAccessLevel { addOnly, readWrite };

enum class PhotoAuthorizationStatus { notDetermined, restricted, denied, authorized, limited };

std::string_view toString(PhotoAuthorizationStatus status);
// Reads the names toString gives; nothing for anything else.
std::optional<PhotoAuthorizationStatus> photoAuthorizationStatusFromString(std::string_view text);
// Authorised or limited: the level's operations may go ahead.
bool allowsAccess(PhotoAuthorizationStatus status);

struct PhotoAsset {
  std::string localIdentifier;
  std::filesystem::path file;
  std::string uniformType;  // "public.png", "public.jpeg" or "org.webmproject.webp"
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::chrono::system_clock::time_point creationDate;
  bool isScreenshot = false;

  friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

// What changed in the library: pictures added here, or a rescan after the
// files changed outside it.
struct PhotoLibraryChange {
  std::vector<std::string> added;
  bool rescanned = false;
};

struct PhotoAddOptions {
  bool isScreenshot = false;
};

class PhotoLibrary {
 public:
  // The library's folder for an app home: $ZORB_PHOTO_LIBRARY when set,
  // else "PhotoLibrary" under `home`.
  static std::filesystem::path defaultFolder(const std::filesystem::path& home);

  // Creates `folder` when missing; when it cannot be made, adding fails with
  // an io error and the library reads as empty.
  explicit PhotoLibrary(std::filesystem::path folder);

  PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level) const;
  // What the user decided in the settings (also how tests put the library
  // into each state).
  void setAuthorizationStatus(PhotoAccessLevel level, PhotoAuthorizationStatus status);
  // The answer the next system prompt for `level` gives.
  void setPromptAnswer(PhotoAccessLevel level, PhotoAuthorizationStatus answer);
  // Shows the system prompt when the status is not determined, storing its
  // answer; returns the status after that.
  PhotoAuthorizationStatus requestAuthorization(PhotoAccessLevel level);
  // How many times the system prompt was shown.
  int promptCount() const;

  // Stores encoded picture bytes (PNG, JPEG or WebP that decodes). Asks for
  // add-only access first when neither level is determined, as saving does
  // on the phone.
  Result<PhotoAsset> addImageData(std::span<const std::uint8_t> bytes, PhotoAddOptions options = {});

  // Every readable item, oldest first; empty without read-write access,
  // the limited selection with limited access.
  std::vector<PhotoAsset> assets() const;
  // Every item, oldest first, as the system's photo picker offers them: the
  // picker runs outside the app, so the app's own access does not narrow it.
  std::vector<PhotoAsset> pickerAssets() const;
  // The `limit` newest readable items, newest first, screenshots left out
  // unless asked for.
  std::vector<PhotoAsset> fetchNewest(std::size_t limit, bool includeScreenshots = false) const;
  // The items the user picked for limited access (kept in the folder);
  // identifiers of no stored item are dropped when read.
  void setLimitedSelection(const std::vector<std::string>& identifiers);
  std::vector<std::string> limitedSelection() const;
  // The item with `localIdentifier` (read-write access needed).
  Result<PhotoAsset> asset(std::string_view localIdentifier) const;
  // The stored bytes of an item (read-write access needed).
  Result<std::vector<std::uint8_t>> imageData(std::string_view localIdentifier) const;
  // The bytes of an item the person picked in the system's photo picker,
  // which hands its picks over whatever the app's own access.
  Result<std::vector<std::uint8_t>> pickedImageData(std::string_view localIdentifier) const;
  // The item's picture in full, and scaled to cover `width` by `height`
  // pixels and cropped to them around the centre (aspect fill).
  Result<ui::PixelBuffer> fullSizePicture(std::string_view localIdentifier) const;
  Result<ui::PixelBuffer> thumbnail(std::string_view localIdentifier, int width, int height) const;

  // Calls `changed` after each change, on the thread that made it, until
  // the returned handle goes.
  runtime::Cancellable observe(std::function<void(const PhotoLibraryChange&)> changed);
  // The files changed outside the library: tells the observers.
  void rescan();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Statuses {
    PhotoAuthorizationStatus addOnly = PhotoAuthorizationStatus::notDetermined;
    PhotoAuthorizationStatus readWrite = PhotoAuthorizationStatus::notDetermined;
  };
  PhotoAuthorizationStatus& statusLocked(PhotoAccessLevel level);
  PhotoAuthorizationStatus statusLocked(PhotoAccessLevel level) const;
  bool canAddLocked() const;
  bool canReadLocked() const;
  void saveStatusesLocked() const;
  std::vector<PhotoAsset> scanLocked() const;
  std::vector<PhotoAsset> readableLocked() const;
  std::vector<std::string> selectionLocked() const;
  void notify(const PhotoLibraryChange& change);

  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  Statuses statuses_;
  PhotoAuthorizationStatus promptAnswers_[2] = {PhotoAuthorizationStatus::authorized,
                                                PhotoAuthorizationStatus::authorized};
  int promptCount_ = 0;
  // Observers under their own lock (a callback may read the library),
  // shared with the handles, which may outlive the library.
  struct Observers;
  std::shared_ptr<Observers> observers_;
};

}  // namespace zorb::photos
