// The upload of pictures the user picked or took, and the bulk path that
// uploads several at once and animates each.
//
// The recipe: the picture redrawn opaque at 1248 points high (width
// rounded up), JPEG at quality 0.95, sent through the chat service's file
// upload with the image tab as its source, raced against a 10-second limit.
// The item's image URL is the upload asset server's base URL followed by
// the answer's file URI; an answer without one is a failure.
//
// Bulk: a picture whose photo-library identifier was uploaded before (while
// the app runs) is skipped; each other one uploads in a task of its own,
// and on success is saved to the library and starts its video. The first
// failure of a batch posts one toast, later ones none.
//
// Threading: main loop; uploads are tasks there. Ownership: the feed screen
// owns it; the engine's map of uploaded photos is borrowed.
//
//   uploader.bulkUploadAndAnimate(picked, "zorb_ios_photo_library");
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/call_outcome.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "app/models/uploaded_file.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

// What an upload does with the lightbox it opens (the viewer's
// LumoraLightboxViewController implements it; the screen above hands it in).
class UploadLightbox {
 public:
  virtual ~UploadLightbox() = default;
  // Shows the picture in the zoomable view and keeps it as the original.
  virtual void showPicture(const ui::Image& picture) = 0;
  // The loading overlay over the media, in front.
  virtual void showOverlay(const std::string& text) = 0;
  virtual void hideOverlay() = 0;
  virtual std::string overlayText() const = 0;
  virtual void loadContent(const LumoraImage& item) = 0;
  virtual void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) = 0;
  virtual void showUploadError(const std::string& message, std::function<void()> retry) = 0;
  virtual void hideUploadError() = 0;
  // Uploads the same bytes again from the lightbox.
  virtual void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                                    const std::optional<std::string>& stableID) = 0;
  virtual void pausePlayers() = 0;
};

class LumoraImageUpload {
 public:
  static constexpr int kUploadHeight = 1248;
  static constexpr double kJpegQuality = 0.95;
  static constexpr std::chrono::seconds kTimeLimit{10};
  static constexpr const char* kTimedOut = "The request timed out.";

  // A failed upload: the backend's error, or the time limit.
  struct Failure {
    bool timedOut = false;
    std::string description;
    std::map<std::string, std::optional<std::string>> properties;
    // The server's own message of an RPC error (before the app's wording).
    std::string serverMessage;
  };
  // An uploaded file: the chat service's file id and the file's URI on the
  // upload asset server.
  using UploadedFile = models::UploadedFile;
  using Outcome = Result<UploadedFile, Failure>;

  struct Services {
    // The chat service's file upload of JPEG bytes with the image tab's
    // source (file name a fresh UUID, "image/jpg", not public).
    std::function<runtime::Task<backend::CallOutcome<UploadedFile>>(std::string jpeg)> uploadFile;
    // Whether `uploadFile` is set.
    bool hasUploadFile() const;
    // The upload asset server's base URL (ends in a slash).
    std::function<std::string()> assetsServer;
    std::function<std::map<std::string, LumoraImage>&()> photoAssetIDToLumoraImage;
    std::function<bool()> isConnected;
    std::function<void(const LumoraImage&)> saveImage;
    std::function<void(const LumoraImage& item, const std::string& source)> makeVideo;
    std::function<void(const std::string& imageURL, double progress)> videoProgressUpdated;
    std::function<void(const LumoraToastMessage&)> showErrorMessage;
    std::function<void(std::string name, std::map<std::string, std::optional<std::string>> properties)> record;
    // App log: information (false) or error (true) level.
    std::function<void(std::string_view message, bool error)> log;
    std::function<void(std::string_view)> print;

    // The single upload's screens: whether the feed presents something,
    // the top-most presented lightbox (paused before a new one opens), and
    // a new lightbox on an item (always made; shown when it can be).
    std::function<bool()> isPresenting;
    std::function<UploadLightbox*()> topmostLightbox;
    std::function<std::shared_ptr<UploadLightbox>(const LumoraImage& item, const std::string& source)> openLightbox;
    std::function<void(const LumoraImage&)> setLightboxDisplayedImage;
  };

  LumoraImageUpload(runtime::MainLoop& loop, Services services);
  ~LumoraImageUpload();

  // The JPEG of the recipe; none when the picture cannot be drawn or coded.
  static std::optional<std::string> uploadJpeg(const ui::Image& picture);
  // The user-facing text of a failure: "Image moderated" for a moderation
  // refusal, else "Image upload failed".
  static std::string failureMessage(const Failure& failure);
  // The media item of an uploaded file.
  static LumoraImage uploadedItem(const UploadedFile& file, const std::string& imageURL, std::string stableID,
                                  double aspectRatio);

  // One upload with the time limit.
  runtime::Task<Outcome> upload(std::string jpeg);

  // One picture: opens a lightbox under "Uploading...", uploads, then shows
  // the uploaded item and starts its video, or the error with a retry. A
  // photo uploaded before under `stableID` opens its item instead.
  runtime::Task<void> uploadImage(ui::Image picture, std::optional<std::string> stableID,
                                  bool skipWhilePresenting, std::string source);

  struct Picked {
    std::string stableID;
    ui::Image image;
  };
  void bulkUploadAndAnimate(std::vector<Picked> items, std::string source);

 private:
  struct Batch {
    int failures = 0;
  };
  runtime::Task<void> bulkOne(std::shared_ptr<Batch> batch, std::size_t index, Picked item, std::string jpeg,
                              std::string source);
  void log(std::string_view message, bool error) const {
    if (services_.log) services_.log(message, error);
  }
  void print(std::string_view line) const {
    if (services_.print) services_.print(line);
  }

  runtime::MainLoop& loop_;
  Services services_;
  std::vector<runtime::TaskHandle<void>> uploads_;
};

}  // namespace zorb::imagegen
