// The attachment store's list, loads and uploads.
#include "app/chat/assets_manager.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "api/backend/backend_error.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/url.h"
#include "platform/runtime/check.h"

namespace zorb::chat {
namespace {

using telemetry::LogLevel;

// Turns attachments into assets on a published list, reads or re-encodes their bytes, and uploads
// them. An added attachment first gets its list entry; a picked photo or file then goes through a
// load task, while an in-memory image goes straight to upload. Each task finds its asset again by
// local id and writes its result through one method that copies the list, edits the copy and sends
// it. Tasks hold the store weakly and lock it again after each wait, so they end quietly once it
// is gone. Two task lists, keyed by local id and serial, keep a second load or upload of the same
// id from starting while one runs.
std::string describeData(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

// The first `count` UTF-8 characters of `text`.
std::string firstCharacters(const std::string& text, std::size_t count) {
  // The lead byte gives the length of each sequence, so the cut never falls inside a well-formed
  // character: two characters of "éab" (C3 A9 61 62) move i from 0 to 2 to 3 and return "éa". A
  // stray continuation byte counts as one character, which keeps the loop moving.
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut short at the end of the text would step past it; the minimum keeps i within
    // the string.
    i = std::min(text.size(), i + length);
  }
  return text.substr(0, i);
}

// The local path a file URL (or a plain absolute path) names.
std::optional<std::filesystem::path> localPath(const std::string& urlOrPath) {
  // A plain path is taken literally and skips the URL parser, so a percent sign in a file name
  // stays as it is.
  if (urlOrPath.starts_with("/")) return std::filesystem::path(urlOrPath);
  auto url = foundation::Url::parse(urlOrPath);
  if (!url || !url->isFileUrl()) return std::nullopt;
  return std::filesystem::path(url->path());
}

// Holds one of three outcomes: an error, the bytes with their length, or empty bytes with a size
// over the limit. The last also counts as a success, so the size has to be compared with the limit
// before the bytes are used.
struct FileRead {
  Result<std::string> bytes;
  std::int64_t size = 0;
};

// The file's bytes; only its size when that is over `limit`.
FileRead readAttachmentFile(const std::string& url, std::int64_t limit) {
  const auto path = localPath(url);
  if (!path) return {Error(std::string(foundation::kIoErrorDomain), "not a file URL: " + url), 0};
  // With the error code, a failed size query does not throw. It falls through to the read, whose
  // own error then describes the problem.
  std::error_code ec;
  const auto size = std::filesystem::file_size(*path, ec);
  // A file of exactly the limit is still read. With a limit of 15000000, a file of 15000001 bytes
  // comes back as an empty string and the size 15000001.
  if (!ec && static_cast<std::int64_t>(size) > limit) return {std::string(), static_cast<std::int64_t>(size)};
  Result<std::string> bytes = foundation::readFile(*path);
  // Taken before the move below, which empties `bytes`. It counts what was really read, so a file
  // that grew after the size query is still measured correctly by the caller.
  const std::int64_t length = bytes ? static_cast<std::int64_t>(bytes->size()) : 0;
  return {std::move(bytes), length};
}

// A backend failure as the error recorded on an asset.
Error assetError(const backend::BackendError& failure) {
  // Failures that are not RPC errors keep the code 0.
  int code = 0;
  if (const auto* rpcError = std::get_if<rpc::RpcError>(&failure)) code = static_cast<int>(rpcError->code);
  return Error("backend", backend::readableDescription(failure), code);
}

}  // namespace

std::optional<std::string> attachmentFileName(std::string_view urlOrPath) {
  std::string path;
  if (urlOrPath.starts_with("/")) {
    path = std::string(urlOrPath);
  } else if (auto url = foundation::Url::parse(urlOrPath)) {
    path = url->path();
  } else {
    path = std::string(urlOrPath);
  }
  // Both separators count, so "/a/b\c.txt" gives "c.txt". A path ending in a separator leaves
  // nothing and is refused below.
  if (const std::size_t slash = path.find_last_of("/\\"); slash != std::string::npos) path.erase(0, slash + 1);
  std::string name;
  for (char c : path) {
    // Drops ASCII control characters. The cast matters where char is signed: bytes of multi-byte
    // UTF-8 characters would otherwise compare as negative and be lost.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name.push_back(c);
  }
  // Checked after the filter, because removing control characters can itself leave an empty name
  // or "..".
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return firstCharacters(name, AssetsManager::kMaxFileNameLength);
}

std::shared_ptr<AssetsManager> AssetsManager::create(AssetsManagerServices services) {
  // The constructor is private, so std::make_shared cannot reach it. The store has to be owned by
  // a shared_ptr, since its tasks are started with weak_from_this().
  return std::shared_ptr<AssetsManager>(new AssetsManager(std::move(services)));
}

AssetsManager::AssetsManager(AssetsManagerServices services) : services_(std::move(services)) {
  ZORB_DCHECK_MSG(services_.loop != nullptr, "the attachment store needs the main loop");
  ZORB_DCHECK_MSG(static_cast<bool>(services_.backend), "the attachment store needs a backend provider");
}

AssetsManager::~AssetsManager() = default;

void AssetsManager::log(std::string_view line, LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void AssetsManager::logEvent(const std::string& name, const telemetry::AnalyticsProperties& properties) const {
  if (services_.logEvent) services_.logEvent(name, properties);
}

// Edits a copy of the list and sends it whole, so subscribers never see a half-changed asset.
// `change` runs at most once and before this returns, which is why callers can pass lambdas that
// capture locals by reference or move out of them.
void AssetsManager::changeAsset(const std::string& localID, const std::function<void(models::Asset&)>& change) {
  auto list = assets.value();
  auto it = std::find_if(list.begin(), list.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (it == list.end()) {
    log("No asset found for " + localID + " in " + std::to_string(list.size()) + " assets", LogLevel::error);
  } else {
    change(*it);
  }
  assets.send(std::move(list));
}

void AssetsManager::setError(const std::string& localID, Error error) {
  changeAsset(localID, [&](models::Asset& a) { a.error = std::move(error); });
}

void AssetsManager::addAttachments(const std::vector<models::MessageAttachment>& attachments) {
  services_.loop->assertCurrent();
  auto list = assets.value();
  for (const auto& attachment : attachments) {
    if (!attachment.source) {
      log("No source for " + attachment.localID, LogLevel::error);
      continue;
    }
    // `list` also holds what this call has added so far, so an id that appears twice in
    // `attachments` is added once.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const models::Asset& a) { return a.localID == attachment.localID; });
    if (known) continue;
    const auto& source = *attachment.source;
    if (const auto* image = source.image()) {
      std::optional<std::vector<std::uint8_t>> jpeg;
      if (*image && services_.encodeImage) jpeg = services_.encodeImage(**image);
      if (!jpeg) {
        log("No png data for image of " + attachment.localID, LogLevel::error);
        invalidateMessageAttachment.send(attachment);
        continue;
      }
      const models::FileMimeType type(models::FileMimeType::Kind::image_png);
      list.push_back(models::Asset{.localID = attachment.localID, .mimeType = type, .data = *jpeg});
      // Published before the upload starts, because the upload finds its asset by id in the
      // published list; a result for an id not there would only be logged.
      assets.send(list);
      uploadFile(attachment.localID, std::nullopt, type, *jpeg);
    } else if (const auto* item = source.pickerItem()) {
      // Enters the list without bytes; the load task fills in data and dimensions later.
      list.push_back(models::Asset{.localID = attachment.localID,
                                   .mimeType = models::FileMimeType(models::FileMimeType::Kind::image_jpg)});
      assets.send(list);
      loadPhotosPickerItem(attachment.localID, *item);
    } else if (const auto* url = source.fileURL()) {
      // The type is settled before anything is read. An unsupported file gets no asset and no
      // load, only the alert and the invalidation.
      const auto type = models::FileMimeType::fromURL(*url);
      if (!type) {
        const std::string ext = foundation::Url::parse(*url) ? foundation::Url::parse(*url)->pathExtension()
                                                             : std::filesystem::path(*url).extension().string();
        if (services_.presentErrorAlert) services_.presentErrorAlert("The file type " + ext + " is not supported yet.");
        invalidateMessageAttachment.send(attachment);
        continue;
      }
      list.push_back(models::Asset{.localID = attachment.localID, .mimeType = *type});
      assets.send(list);
      loadFile(attachment.localID, *type, *url);
    }
    // A template tile has no content: nothing to add.
  }
}

void AssetsManager::loadPhotosPickerItem(const std::string& localID, models::PhotosPickerItem item) {
  // An id stays in this list until its task removes it or the loads are cancelled, so a repeated
  // call meanwhile does nothing. File loads share the list, so an id has one load of either kind.
  for (const auto& entry : localLoadingTasks_) {
    if (entry.localID == localID) return;
  }
  // Serials are not restarted by a reset, so an old task's number never matches a newer entry.
  const std::uint64_t serial = nextSerial_++;
  localLoadingTasks_.push_back(
      {localID, serial, runtime::spawn(*services_.loop, loadPhotoTask(weak_from_this(), serial, localID, std::move(item)))});
}

// Parameters are taken by value because the coroutine outlives the call that starts it; references
// to the caller's strings could dangle after the first suspension.
runtime::Task<void> AssetsManager::loadPhotoTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                                 std::string localID, models::PhotosPickerItem item) {
  // Copies the loader out while the store is locked. The strong reference ends with the lambda, so
  // a slow load does not keep the store alive.
  auto loader = [&]() -> std::function<runtime::Task<Result<LoadedPhoto>>(models::PhotosPickerItem, double)> {
    auto self = weak.lock();
    return self ? self->services_.loadPhoto : nullptr;
  }();
  // Starts as a failure, so a missing loader takes the same error path below as a load that
  // failed.
  Result<LoadedPhoto> loaded = Error("AssetsManager", "No photo loader");
  if (loader) {
    auto loading = loader(item, kImageWidth);
    loaded = co_await std::move(loading);
  }
  auto self = weak.lock();
  if (!self) co_return;
  if (!loaded) {
    self->setError(localID, loaded.error());
    self->log("Could not load from photos picker item for " + localID + " " + item.itemIdentifier + ": " +
                  loaded.error().describe(),
              LogLevel::error);
  } else if (!loaded->jpeg) {
    self->log("No png data for " + loaded->description, LogLevel::error);
  } else {
    const auto jpeg = *loaded->jpeg;
    const auto size = loaded->size;
    self->changeAsset(localID, [&](models::Asset& a) {
      a.data = jpeg;
      a.dimensions = size;
    });
    self->uploadFile(localID, std::nullopt, models::FileMimeType(models::FileMimeType::Kind::image_jpg), jpeg);
  }
  self->removeLoadingTask(localID, serial);
}

void AssetsManager::loadFile(const std::string& localID, models::FileMimeType type, std::string url) {
  for (const auto& entry : localLoadingTasks_) {
    if (entry.localID == localID) return;
  }
  const std::uint64_t serial = nextSerial_++;
  localLoadingTasks_.push_back(
      {localID, serial, runtime::spawn(*services_.loop, loadFileTask(weak_from_this(), serial, localID, type, url))});
}

runtime::Task<void> AssetsManager::loadFileTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                                std::string localID, models::FileMimeType type, std::string url) {
  runtime::Executor* background = nullptr;
  std::int64_t limit = kDefaultMaxFileSizeBytes;
  {
    auto self = weak.lock();
    if (!self) co_return;
    // The executor and limit are copied out inside this block so that the strong reference is
    // released before the read is awaited.
    background = self->services_.background ? self->services_.background : self->services_.loop;
    if (self->services_.parameterInt) {
      limit = self->services_.parameterInt("composition", "max_file_size_bytes", kDefaultMaxFileSizeBytes);
    }
  }
  // A file over the limit is not read at all: its size is enough. The
  // awaiter is named before it is awaited (see task.h on g++ 12).
  auto reading = runtime::runOn(*background, [url, limit] { return readAttachmentFile(url, limit); });
  FileRead read = co_await reading;
  auto self = weak.lock();
  if (!self) co_return;
  // A failed read has size 0 and is handled first; the size test below applies to successful reads
  // only.
  if (!read.bytes) {
    self->setError(localID, read.bytes.error());
    self->log("Could not load file for " + localID + " " + url + ": " + read.bytes.error().describe(), LogLevel::error);
  } else {
    self->log(">>>>>>> data: " + describeData(static_cast<std::size_t>(read.size)) + " from " + localID, LogLevel::info);
    // Must come before the bytes are used: for a file over the limit they are empty, and without
    // this test an empty file would be uploaded.
    if (read.size > limit) {
      self->setError(localID, AssetsManagerError::fileSizeTooLarge(limit, read.size).error());
    } else {
      std::vector<std::uint8_t> data(read.bytes->begin(), read.bytes->end());
      const auto name = attachmentFileName(url);
      self->changeAsset(localID, [&](models::Asset& a) {
        a.data = data;
        a.filename = name;
      });
      // The asset received its own copy above, so the buffer can be moved here. Swapping the two
      // steps would store an empty asset.
      self->uploadFile(localID, name, type, std::move(data));
    }
  }
  self->removeLoadingTask(localID, serial);
}

void AssetsManager::uploadFile(const std::string& localID, std::optional<std::string> fileName,
                               models::FileMimeType type, std::vector<std::uint8_t> data) {
  log("Uploading file: " + localID + " " + fileName.value_or("Unnamed") + " (" + type.mimeType() + "), " +
          describeData(data.size()),
      LogLevel::upload);
  // The log line above is written even when this guard then ignores the call because an upload for
  // the id is already running.
  for (const auto& entry : remoteUploadTasks_) {
    if (entry.localID == localID) return;
  }
  const std::uint64_t serial = nextSerial_++;
  remoteUploadTasks_.push_back({localID, serial,
                                runtime::spawn(*services_.loop, uploadTask(weak_from_this(), serial, localID,
                                                                           std::move(fileName), type, std::move(data)))});
}

runtime::Task<void> AssetsManager::uploadTask(std::weak_ptr<AssetsManager> weak, std::uint64_t serial,
                                              std::string localID, std::optional<std::string> fileName,
                                              models::FileMimeType type, std::vector<std::uint8_t> data) {
  const telemetry::AnalyticsProperties fileProperties{{"fileName", fileName.value_or("")},
                                                      {"mimeType", type.mimeType()}};
  // Held by the coroutine across the remote call, so the backend object stays alive until the
  // answer arrives even though the store is not held.
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  {
    auto self = weak.lock();
    if (!self) co_return;
    self->logEvent("file_upload_started", fileProperties);
    // Asked for at each upload, so the upload uses the session current at its start.
    backend = self->services_.backend();
    if (!backend) {
      self->setError(localID, Error("AssetsManager", "No session to upload with"));
      self->log("Failed to upload file " + localID + ": (" + type.mimeType() + "). No session", LogLevel::error);
      // This early exit has to clear its entry too; otherwise the guard in `uploadFile` would
      // block the id until a reset.
      self->removeUploadTask(localID, serial);
      co_return;
    }
  }
  auto upload = backend->conversations().uploadAttachment(fileName, type.mimeType(), std::string(data.begin(), data.end()));
  auto outcome = co_await std::move(upload);
  auto self = weak.lock();
  if (!self) co_return;
  if (const auto* metadata = outcome.ok() ? &outcome.value() : nullptr) {
    // Both values are required; an answer with only one of them leaves the asset's remote fields
    // untouched.
    if (!metadata->fileMetadataID.empty() && !metadata->fileURI.empty()) {
      self->log("Uploaded file: " + localID + " -> " + self->services_.assetsServer + "/" + metadata->fileURI,
                LogLevel::success);
      const std::string id = metadata->fileMetadataID;
      const std::string uri = metadata->fileURI;
      // Id and key are set in one change, so subscribers see them arrive together.
      self->changeAsset(localID, [&](models::Asset& a) {
        a.remoteID = id;
        a.remoteKey = uri;
      });
    } else {
      self->log("Invalid file response for " + localID, LogLevel::error);
    }
  } else {
    const auto& failure = outcome.error();
    self->setError(localID, assetError(failure));
    const auto* rpcError = std::get_if<rpc::RpcError>(&failure);
    const auto kind = rpcError ? backend::rpcErrorKind(*rpcError) : std::nullopt;
    // A moderated file still has its error recorded and logged, but sends no failure event.
    // Failures without a known kind, including those that are not RPC errors, do send one.
    if (!kind || backend::errorKindKey(*kind) != "contentModerated") {
      telemetry::AnalyticsProperties properties = fileProperties;
      properties["error"] = backend::defaultDescription(failure);
      if (rpcError) {
        const auto extra = backend::rpcErrorProperties(*rpcError);
        // Null, boolean and string values keep their type; everything else becomes JSON text, so
        // 42 is sent as "42". Strings are handled separately because dump() would add quotes. A
        // key already present, such as "error", is overwritten.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
          if (it.value().is_null()) {
            properties[it.key()] = telemetry::AnalyticsValue(telemetry::AnalyticsNull{});
          } else if (it.value().is_boolean()) {
            properties[it.key()] = telemetry::AnalyticsValue(it.value().get<bool>());
          } else if (it.value().is_string()) {
            properties[it.key()] = telemetry::AnalyticsValue(it.value().get<std::string>());
          } else {
            properties[it.key()] = telemetry::AnalyticsValue(it.value().dump());
          }
        }
      }
      self->logEvent(backend::isConnectionError(failure) ? "file_upload_client_error" : "file_upload_error",
                     properties);
    }
    self->log("Failed to upload file " + localID + ": (" + type.mimeType() + "). " +
                  backend::readableDescription(failure),
              LogLevel::error);
  }
  self->removeUploadTask(localID, serial);
}

// A task removes only its own entry: after a reset, a new task for the same
// id may already be running, and must stay guarded against a second start.
void AssetsManager::removeLoadingTask(const std::string& localID, std::uint64_t serial) {
  std::erase_if(localLoadingTasks_, [&](TaskEntry& e) {
    // If upload 3 of an id is cancelled by a reset and the id is added again as 7, a late removal
    // by 3 matches nothing and leaves 7 guarded.
    if (e.localID != localID || e.serial != serial) return false;
    // The caller is the very task this handle refers to and is still running, so the handle lets
    // go of it before being erased.
    e.task.detach();
    return true;
  });
}

void AssetsManager::removeUploadTask(const std::string& localID, std::uint64_t serial) {
  std::erase_if(remoteUploadTasks_, [&](TaskEntry& e) {
    if (e.localID != localID || e.serial != serial) return false;
    // Detached for the same reason as a load: the upload removes its own entry as its last step.
    e.task.detach();
    return true;
  });
}

void AssetsManager::cancelLoadingTasks() {
  services_.loop->assertCurrent();
  // Only the tasks end here; the assets stay in the list as they are.
  for (auto& entry : localLoadingTasks_) entry.task.cancel();
  localLoadingTasks_.clear();
}

void AssetsManager::reset() {
  services_.loop->assertCurrent();
  // Sent before the tasks are cancelled. From here a task that still reports a result finds no
  // asset for its id, so the result is logged and dropped.
  assets.send({});
  for (auto& entry : localLoadingTasks_) entry.task.cancel();
  localLoadingTasks_.clear();
  for (auto& entry : remoteUploadTasks_) entry.task.cancel();
  remoteUploadTasks_.clear();
  // The empty list above has already failed every pending wait (its
  // attachments have no asset any more); drop their subscriptions.
  cancellables_.clear();
}

}  // namespace zorb::chat
