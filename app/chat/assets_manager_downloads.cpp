// The attachment store's downloads of sent attachments and the registration
// of images that arrive inside server replies.
#include "app/chat/assets_manager.h"

#include <algorithm>


namespace zorb::chat {
namespace {

using telemetry::LogLevel;

std::string describeType(const models::FileMimeType& type) { return type.mimeType(); }

// The name is compared exactly, letter case included, and the first match wins.
std::optional<std::string> headerValue(const http::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace

// Serves a second local id from bytes already held: when the first asset with this key has data,
// that data is copied under localID and no request is made. Otherwise a detached task fetches the
// key, and the data or the error reaches the list later through storeDownload or setDownloadError.
void AssetsManager::downloadAsset(const std::string& localID, const models::FileMimeType& type,
                                  const std::string& remoteKey) {
  services_.loop->assertCurrent();
  log("Downloading " + remoteKey + " (" + describeType(type) + ")", LogLevel::download);
  // A copy of the list, since copyDownloadedData publishes a new one while the loop still refers
  // to an element here.
  const auto list = assets.value();
  for (const auto& asset : list) {
    if (asset.remoteKey != remoteKey) continue;
    if (asset.data) {
      log("Already downloaded " + remoteKey, LogLevel::info);
      copyDownloadedData(localID, type, remoteKey, *asset.data);
      return;
    }
    break;
  }
  runtime::spawnDetached(*services_.loop, downloadTask(weak_from_this(), localID, type, remoteKey));
}

// Takes its arguments by value because the coroutine runs on after the caller's references are
// gone. The weak pointer lets the store go away during a download, in which case the result is
// dropped.
runtime::Task<void> AssetsManager::downloadTask(std::weak_ptr<AssetsManager> weak, std::string localID,
                                                models::FileMimeType type, std::string remoteKey) {
  std::optional<http::HttpRequest> request;
  http::UrlSession* session = nullptr;
  {
    // This block confines the strong reference: what the download needs is copied out, and self is
    // released before the coroutine suspends.
    auto self = weak.lock();
    if (!self) co_return;
    request = self->authenticatedRequest(remoteKey);
    session = self->services_.urlSession;
  }
  // The store is not held while the download runs.
  auto fetching = fetch(std::move(request), session, remoteKey);
  Result<DownloadedFile> downloaded = co_await std::move(fetching);
  auto self = weak.lock();
  if (!self) co_return;
  if (!downloaded) {
    self->log("Couldn't download " + remoteKey + ": " + downloaded.error().describe(), LogLevel::error);
    self->setDownloadError(localID, type, downloaded.error());
    co_return;
  }
  self->log("Downloaded " + remoteKey + ", " + std::to_string(downloaded->data.size()) + " bytes", LogLevel::success);
  self->storeDownload(localID, type, remoteKey, std::move(downloaded->data));
}

std::optional<http::HttpRequest> AssetsManager::authenticatedRequest(const std::string& remoteKey) const {
  if (!services_.makeAuthenticatedURLRequest) return std::nullopt;
  return services_.makeAuthenticatedURLRequest(remoteKey);
}

runtime::Task<Result<DownloadedFile>> AssetsManager::download(std::string remoteKey) {
  // The request is made from the key before the key moves on.
  std::optional<http::HttpRequest> request = authenticatedRequest(remoteKey);
  return fetch(std::move(request), services_.urlSession, std::move(remoteKey));
}

// Reads no member; all it needs arrives as arguments. A null urlSession falls back to the shared
// one, and a missing request becomes invalidURL carrying the key.
runtime::Task<Result<DownloadedFile>> AssetsManager::fetch(std::optional<http::HttpRequest> request,
                                                           http::UrlSession* urlSession, std::string remoteKey) {
  if (!request) co_return AssetsManagerError::invalidURL(remoteKey).error();
  http::UrlSession& session = urlSession ? *urlSession : http::UrlSession::shared();
  request->maxBodyBytes = http::kDocumentBodyLimit;
  auto loading = session.data(std::move(*request));
  Result<http::HttpResponse> response = co_await std::move(loading);
  if (!response) co_return response.error();
  // 403 is singled out before the range check so that it reads as a private attachment; a 404 or
  // 500 becomes invalidResponse, while a 204 passes and gives an empty file.
  if (response->statusCode == 403) co_return AssetsManagerError::notAuthenticated().error();
  if (response->statusCode < 200 || response->statusCode > 299) co_return AssetsManagerError::invalidResponse().error();
  DownloadedFile file;
  file.data.assign(response->body.begin(), response->body.end());
  file.mimeType = headerValue(*response, "content-type");
  co_return file;
}

// Replaces the whole asset with this local id, so an error left by an earlier attempt disappears
// along with its other old fields. An unknown id gets a new entry at the end.
void AssetsManager::storeDownload(const std::string& localID, const models::FileMimeType& type,
                                  const std::string& remoteKey, std::vector<std::uint8_t> data) {
  auto list = assets.value();
  models::Asset fresh{.localID = localID, .mimeType = type, .remoteKey = remoteKey, .data = std::move(data)};
  auto it = std::find_if(list.begin(), list.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (it != list.end()) {
    *it = std::move(fresh);
  } else {
    log("Creating asset " + localID + " (" + describeType(type) + ")", LogLevel::info);
    list.push_back(std::move(fresh));
  }
  assets.send(std::move(list));
}

// Only the error of a known asset changes; its data and key stay. currentRemoteIDs returns this
// error, so a send waiting on the asset then fails.
void AssetsManager::setDownloadError(const std::string& localID, const models::FileMimeType& type, Error error) {
  auto list = assets.value();
  auto it = std::find_if(list.begin(), list.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (it != list.end()) {
    it->error = std::move(error);
  } else {
    log("Creating asset " + localID + " (" + describeType(type) + ")", LogLevel::info);
    list.push_back(models::Asset{.localID = localID, .mimeType = type, .error = std::move(error)});
  }
  assets.send(std::move(list));
}

// Unlike storeDownload, it updates a known asset in place and leaves its remaining fields, such as
// remoteID and error, as they were.
void AssetsManager::copyDownloadedData(const std::string& localID, const models::FileMimeType& type,
                                       const std::string& remoteKey, std::vector<std::uint8_t> data) {
  auto list = assets.value();
  auto it = std::find_if(list.begin(), list.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (it != list.end()) {
    it->mimeType = type;
    it->remoteKey = remoteKey;
    it->data = std::move(data);
  } else {
    log("Creating asset " + localID + " (" + describeType(type) + ")", LogLevel::info);
    list.push_back(models::Asset{.localID = localID, .mimeType = type, .remoteKey = remoteKey, .data = std::move(data)});
  }
  assets.send(std::move(list));
}

// On the loop the image is in the list when the call returns; from elsewhere it is queued and
// appears later, or not at all if the store is gone by then.
void AssetsManager::registerMessageAssets(const std::string& localID, const models::FileMimeType& type,
                                          std::vector<std::uint8_t> data) {
  if (services_.loop->isCurrent()) {
    applyRegistration(localID, type, std::move(data));
    return;
  }
  services_.loop->async([weak = weak_from_this(), localID, type, data = std::move(data)]() mutable {
    if (auto self = weak.lock()) self->applyRegistration(localID, type, std::move(data));
  });
}

// The first registration of a local id wins: data for a known id is discarded. The list is
// published even then, so subscribers can see a send without a change.
void AssetsManager::applyRegistration(const std::string& localID, const models::FileMimeType& type,
                                      std::vector<std::uint8_t> data) {
  auto list = assets.value();
  const bool known = std::any_of(list.begin(), list.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (!known) list.push_back(models::Asset{.localID = localID, .mimeType = type, .data = std::move(data)});
  assets.send(std::move(list));
}

}  // namespace zorb::chat
