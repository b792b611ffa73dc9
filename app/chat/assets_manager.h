// AssetsManager: the app-wide attachment store. Keeps one Asset per
// attachment the app knows (keyed by the attachment's local id): the images
// and files added in the composer or handed over by the share extension, the
// images registered from server replies, and the attachments of sent
// messages downloaded for display. Each added attachment is loaded and
// uploaded at once; the upload's file id and URI are kept on the asset, and a
// send asks for the ids of its attachments, waiting for uploads that are
// still running (`getFileAttachmentIDs`).
//
// Every change replaces the whole list on `assets`. Nothing is thrown: a
// failure is recorded on its asset (and logged), and a send that includes a
// failed asset fails with that error.
//
// Files are read from their file URL (files under the app home); the name
// recorded for a file is the last component of its path, never a folder.
//
// Threading: lives on the main loop. Call it there, except
// `registerMessageAssets`, which any thread may call. Loads, uploads and
// downloads run as tasks on the main loop (file reads on the background
// executor, remote calls without blocking it) and apply their changes there.
// Ownership: made with `create`; the app makes one with its main view model
// and hands it to the composer, the chat and the transcript's user
// messages. Destroying the store
// cancels its loads and uploads and fails its pending waits ("Unknown error
// - memory issue"); downloads hold it only weakly.
//
//   auto store = AssetsManager::create({.loop = &loop, .backend = [&] { return backend; }});
//   store->addAttachments({attachment});
//   auto ids = co_await store->getFileAttachmentIDs({attachment});   // in a main-loop task
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/assets_manager_error.h"
#include "app/models/asset.h"
#include "app/models/message_attachment.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "platform/http/url_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

// A photo-library item loaded and redrawn at the asked width: its JPEG bytes
// (none when it could not be encoded), its size in points and a description
// for the log.
struct LoadedPhoto {
  std::optional<std::vector<std::uint8_t>> jpeg;
  models::Asset::Size size;
  std::string description;
};

// A downloaded attachment: the body and the answer's MIME type.
struct DownloadedFile {
  std::vector<std::uint8_t> data;
  std::optional<std::string> mimeType;
};

// What the store uses of the rest of the app. `loop` and `backend` are
// required (a store made without them stops at creation, checks on); every
// other service has the default its comment names.
struct AssetsManagerServices {
  runtime::MainLoop* loop = nullptr;
  // Where files are read; the main loop when null.
  runtime::Executor* background = nullptr;
  // The backend uploads go through; null while there is no session, and an
  // upload without one fails its asset.
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // The app log; default: telemetry::logMessage.
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // One analytics event for all trackers; default: none.
  std::function<void(const std::string&, const telemetry::AnalyticsProperties&)> logEvent;
  // A dynamic-config integer, or the fallback; default: the fallback.
  std::function<std::int64_t(const std::string& config, const std::string& key, std::int64_t fallback)> parameterInt;
  // The authenticated request for an attachment key against the assets
  // origin, with a 60-second time-out; none when there are no credentials
  // or no valid URL. Default: none (downloads fail with `invalidURL`).
  std::function<std::optional<http::HttpRequest>(const std::string& key)> makeAuthenticatedURLRequest;
  // The session downloads use; the shared one when null.
  http::UrlSession* urlSession = nullptr;
  // The app's error alert; default: none.
  std::function<void(const std::string& message)> presentErrorAlert;
  // A platform image redrawn 1500 points wide and encoded as JPEG at quality
  // 0.7; none when that fails. Default: none.
  std::function<std::optional<std::vector<std::uint8_t>>(const models::PlatformImage&)> encodeImage;
  // Loads a photo-library item redrawn at `width`; default: fails.
  std::function<runtime::Task<Result<LoadedPhoto>>(models::PhotosPickerItem item, double width)> loadPhoto;
  // The environment's assets origin, for the upload log line.
  std::string assetsServer;
};

class AssetsManager : public std::enable_shared_from_this<AssetsManager> {
 public:
  static constexpr std::int64_t kDefaultMaxFileSizeBytes = 15000000;
  static constexpr double kImageWidth = 1500;
  static constexpr std::size_t kMaxFileNameLength = 200;

  static std::shared_ptr<AssetsManager> create(AssetsManagerServices services);
  ~AssetsManager();

  // The whole list, now and after every change.
  runtime::CurrentValueSubject<std::vector<models::Asset>> assets{std::vector<models::Asset>{}};
  // An added attachment that cannot be used (the composer drops it).
  runtime::PassthroughSubject<models::MessageAttachment> invalidateMessageAttachment;
  // Ends every pending wait for file ids with an empty list, for an owner
  // that abandons all sends. Cancelling one waiting task does not send it:
  // that ends its own wait only.
  runtime::PassthroughSubject<std::monostate> cancelUpload;

  // Adds an asset for each attachment the list does not hold yet and starts
  // its load and upload. Attachments without source, and template tiles,
  // add nothing.
  void addAttachments(const std::vector<models::MessageAttachment>& attachments);
  // Cancels the running loads; uploads go on.
  void cancelLoadingTasks();
  // Empties the list, cancels loads and uploads, and fails pending waits for
  // file ids with `invalidFileAttachments` (a send never goes out without
  // its attachments). Downloads go on.
  void reset();

  // Downloads: `downloadAsset` returns at once and stores the bytes (or the
  // failure) on the asset of `localID` when the download ends; a key whose
  // bytes an asset already holds is copied without network access.
  void downloadAsset(const std::string& localID, const models::FileMimeType& type, const std::string& remoteKey);
  // Fetches an attachment: `invalidURL` without a request, `notAuthenticated`
  // on 403, `invalidResponse` on any other non-2xx status, or the transport's
  // error (also for a body past the HTTP layer's document cap). Await it
  // from a main-loop task.
  runtime::Task<Result<DownloadedFile>> download(std::string remoteKey);
  // Adds an asset with these bytes unless one has the id; republishes the
  // list either way. Any thread.
  void registerMessageAssets(const std::string& localID, const models::FileMimeType& type,
                             std::vector<std::uint8_t> data);

  // The server file ids of the attachments, in order. Waits for uploads that
  // are still running; fails at once or as soon as an attachment's asset
  // fails (or has no asset: `invalidFileAttachments`, also after `reset`); an
  // empty list when the waiting task is cancelled (only that wait ends) or
  // `cancelUpload` is sent.
  // Await it from a main-loop task.
  runtime::Task<Result<std::vector<std::string>>> getFileAttachmentIDs(
      std::vector<models::MessageAttachment> messageAttachments);
  // The ids when every attachment's asset has one; none while one is still
  // missing; the first asset error, or `invalidFileAttachments` when an
  // attachment has no asset.
  Result<std::optional<std::vector<std::string>>> currentRemoteIDs(
      const std::vector<models::MessageAttachment>& messageAttachments) const;

  // For tests and diagnostics: running loads and uploads, pending waits.
  std::size_t loadingTaskCount() const { return localLoadingTasks_.size(); }
  std::size_t uploadTaskCount() const { return remoteUploadTasks_.size(); }
  std::size_t pendingWaitCount() const { return cancellables_.size(); }

 private:
  struct TaskEntry {
    std::string localID;
    std::uint64_t serial = 0;
    runtime::TaskHandle<void> task;
  };

  explicit AssetsManager(AssetsManagerServices services);

  void log(std::string_view line, telemetry::LogLevel level) const;
  void logEvent(const std::string& name, const telemetry::AnalyticsProperties& properties) const;

  // Changes the first asset with the id and publishes the list (unchanged,
  // after logging, when no asset has the id).
  void changeAsset(const std::string& localID, const std::function<void(models::Asset&)>& change);
  void setError(const std::string& localID, Error error);

  void uploadFile(const std::string& localID, std::optional<std::string> fileName, models::FileMimeType type,
                  std::vector<std::uint8_t> data);
  void loadPhotosPickerItem(const std::string& localID, models::PhotosPickerItem item);
  void loadFile(const std::string& localID, models::FileMimeType type, std::string url);
  void removeLoadingTask(const std::string& localID, std::uint64_t serial);
  void removeUploadTask(const std::string& localID, std::uint64_t serial);

  static runtime::Task<void> loadPhotoTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                           std::string localID, models::PhotosPickerItem item);
  static runtime::Task<void> loadFileTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                          std::string localID, models::FileMimeType type, std::string url);
  static runtime::Task<void> uploadTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                        std::string localID, std::optional<std::string> fileName,
                                        models::FileMimeType type, std::vector<std::uint8_t> data);

  // Downloads.
  std::optional<http::HttpRequest> authenticatedRequest(const std::string& remoteKey) const;
  static runtime::Task<Result<DownloadedFile>> fetch(std::optional<http::HttpRequest> request,
                                                     http::UrlSession* urlSession, std::string remoteKey);
  static runtime::Task<void> downloadTask(std::weak_ptr<AssetsManager> weak, std::string localID,
                                          models::FileMimeType type, std::string remoteKey);
  void copyDownloadedData(const std::string& localID, const models::FileMimeType& type,
                          const std::string& remoteKey, std::vector<std::uint8_t> data);
  void storeDownload(const std::string& localID, const models::FileMimeType& type, const std::string& remoteKey,
                     std::vector<std::uint8_t> data);
  void setDownloadError(const std::string& localID, const models::FileMimeType& type, Error error);
  void applyRegistration(const std::string& localID, const models::FileMimeType& type,
                         std::vector<std::uint8_t> data);

  // File ids.
  static runtime::Task<Result<std::vector<std::string>>> waitForRemoteIDs(
      std::weak_ptr<AssetsManager> weak, std::vector<models::MessageAttachment> messageAttachments);
  void endWait(std::uint64_t waitID);

  AssetsManagerServices services_;
  std::vector<TaskEntry> localLoadingTasks_;
  std::vector<TaskEntry> remoteUploadTasks_;
  std::uint64_t nextSerial_ = 1;
  // The subscriptions of each pending wait for file ids, by wait.
  std::map<std::uint64_t, std::vector<runtime::Cancellable>> cancellables_;
};

// The name an attachment file is recorded under: the last component of the
// URL's or path's decoded path, cut to its first 200 characters; none when
// that is empty, "." or "..". Never contains "/" or "\".
std::optional<std::string> attachmentFileName(std::string_view urlOrPath);

}  // namespace zorb::chat
