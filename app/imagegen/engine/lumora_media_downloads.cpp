/*
 * Downloads videos and audio tracks into local files and hands callers file URLs. The load methods
 * first try files remembered from earlier downloads, then fall through to the download methods.
 * Each transfer writes its file and trims the folder on the session's thread, using captured
 * copies, then posts to the main loop, where the maps are updated and the callers answered. Videos
 * share one transfer per remote URL, while the tracks of one item form a batch that answers once.
 * cancelAll answers whatever is still waiting.
 */
#include "app/imagegen/engine/lumora_media_downloads.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

namespace {

// Replaces an existing file at the path. A failure to create the folder is not reported
// separately, since opening the file then fails and fills error.
bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path.string();
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late, for example on a full disk, shows in
  // the stream state tested next. The partial file is then removed.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}

// The body of a usable answer: a 2xx status with bytes.
std::optional<std::string> usableBody(Result<http::HttpResponse>& response) {
  // The response is tested before its fields are read, so a failed transfer ends here too. A 204
  // without bytes counts as unusable.
  if (!response || response->statusCode < 200 || response->statusCode > 299 || response->body.empty()) {
    return std::nullopt;
  }
  return std::move(response->body);
}

// Reverses fileURLString for the remembered strings; text that does not parse as a file URL gives
// nothing.
std::optional<fs::path> pathOfFileURL(const std::string& text) {
  auto url = foundation::Url::parse(text);
  if (!url || !url->isFileUrl()) return std::nullopt;
  return fs::path(url->path());
}

}  // namespace

LumoraMediaDownloads::LumoraMediaDownloads(runtime::MainLoop& loop, http::UrlSession& session, Services services)
    : loop_(loop), session_(session), services_(std::move(services)), self_(std::make_shared<LumoraMediaDownloads*>(this)) {
  // Filling in a default here lets loadVideo call isPlayable without testing it. The default
  // accepts a regular file that is not empty, and a missing file gives false instead of throwing.
  if (!services_.isPlayable) {
    services_.isPlayable = [](const fs::path& path) {
      std::error_code ec;
      return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
    };
  }
}

LumoraMediaDownloads::~LumoraMediaDownloads() {
  // Outcomes already posted hold weak references to self_; once it expires they no longer reach
  // this object.
  self_.reset();
  transfers_.clear();
}

// The path is made absolute before it becomes a URL. Being static and using no members, this can
// also run on the session's thread, as the audio download does.
std::string LumoraMediaDownloads::fileURLString(const fs::path& path) {
  return foundation::Url::fileUrl(fs::absolute(path)).absoluteString();
}

// Removes the oldest files by modification time until the folder fits the limit. With a limit of
// 100 and sizes 40, 50 and 30 from oldest to newest, the total of 120 drops to 80 after one
// removal and the loop stops. Subfolders are neither counted nor entered.
void LumoraMediaDownloads::trimFolder(const fs::path& folder, std::uintmax_t limit, const fs::path& keep) {
  std::error_code ec;
  struct File {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    File file{entry.path(), entry.last_write_time(ec), entry.file_size(ec)};
    total += file.size;
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  for (const auto& file : files) {
    if (total <= limit) break;
    // The file just written survives even when it alone exceeds the limit. Callers pass its parent
    // as the folder, so the listed path compares equal to keep.
    if (file.path == keep) continue;
    // The total shrinks only after a real removal, so a file that cannot be deleted makes the loop
    // go on to newer ones.
    if (fs::remove(file.path, ec)) total -= file.size;
  }
}

http::HttpRequest LumoraMediaDownloads::requestFor(const std::string& url, std::size_t maxBytes) const {
  http::HttpRequest request{.url = url, .timeout = std::chrono::seconds(60), .followRedirects = true, .maxBodyBytes = maxBytes};
  if (services_.credentialHeaders) request.headers = services_.origins.headersFor(url, services_.credentialHeaders());
  return request;
}

// Callers read nextTransfer_ beforehand to capture the id in their completion, so no other number
// may be taken between that read and this call.
std::uint64_t LumoraMediaDownloads::track(runtime::Cancellable transfer) {
  const std::uint64_t id = nextTransfer_++;
  transfers_[id] = std::move(transfer);
  return id;
}

void LumoraMediaDownloads::loadVideo(const std::string& remoteURL, const std::optional<std::string>& postID,
                                     VideoCompletion completion) {
  loop_.assertCurrent();
  if (auto it = videoReferenceToLocalVideo_.find(remoteURL); it != videoReferenceToLocalVideo_.end()) {
    // The remembered file may have been trimmed or damaged since, so it is checked at each use. If
    // the check fails, the video is downloaded again and a success overwrites the old entry.
    if (auto path = pathOfFileURL(it->second); path && services_.isPlayable(*path)) {
      if (completion) completion(it->second);
      return;
    }
  }
  downloadVideo(remoteURL, postID, std::move(completion));
}

void LumoraMediaDownloads::downloadVideo(const std::string& remoteURL, const std::optional<std::string>& postID,
                                         VideoCompletion completion) {
  loop_.assertCurrent();
  auto url = foundation::Url::parse(remoteURL);
  if (!url || !url->scheme() || (*url->scheme() != "https" && *url->scheme() != "http")) {
    if (completion) completion(std::nullopt);
    return;
  }
  // A caller that joins a running download also accepts its destination: the post id of the first
  // caller decides where the file goes.
  if (auto it = ongoingVideos_.find(remoteURL); it != ongoingVideos_.end()) {
    if (completion) it->second.push_back(std::move(completion));
    return;
  }
  auto& waiting = ongoingVideos_[remoteURL];
  if (completion) waiting.push_back(std::move(completion));

  // Where the file goes is decided now; the session's thread writes it.
  std::optional<fs::path> cacheFile;
  // The post id becomes part of a file name, so post p9 is stored as "p9-video.mp4". An id with a
  // slash would name another folder; such ids, like a missing id or cache folder, send the video
  // to the media folder.
  if (postID && !postID->empty() && services_.videoCacheFolder &&
      postID->find('/') == std::string::npos && *postID != "." && *postID != "..") {
    cacheFile = *services_.videoCacheFolder / (*postID + "-video.mp4");
  }
  const fs::path mediaFile = services_.mediaFolder / (foundation::Uuid::random().uuidString() + ".mp4");
  std::weak_ptr<LumoraMediaDownloads*> weak = self_;
  runtime::MainLoop* loop = &loop_;
  const std::uint64_t id = nextTransfer_;
  track(session_.start(requestFor(remoteURL, services_.maxVideoBytes), [weak, loop, id, remoteURL, cacheFile, mediaFile,
                                               cacheBytes = services_.videoCacheBytes,
                                               mediaBytes = services_.mediaFolderBytes,
                                               log = services_.log](Result<http::HttpResponse> response) mutable {
    // The callers are not told from here; cancelAll has already taken them out of the map to
    // answer them.
    if (!response && response.error().isCancelled()) return;
    std::optional<fs::path> written;
    if (!response) log.print("MP4: Download failed: " + response.error().describe());
    if (auto body = usableBody(response)) {
      std::string error;
      if (cacheFile) {
        if (writeFile(*cacheFile, *body, error)) {
          written = cacheFile;
          trimFolder(cacheFile->parent_path(), cacheBytes, *cacheFile);
        } else {
          log.print("MP4 CACHE: Error writing file: " + error);
        }
      }
      // Reached with nothing written when there is no cache file or writing it failed, so a broken
      // cache folder still leaves the caller with a video.
      if (!written) {
        if (writeFile(mediaFile, *body, error)) {
          written = mediaFile;
          trimFolder(mediaFile.parent_path(), mediaBytes, mediaFile);
        } else {
          log.print("MP4: Error writing file: " + error);
        }
      }
    }
    loop->post([weak, id, remoteURL, written] {
      auto self = weak.lock();
      if (!self) return;
      LumoraMediaDownloads& me = **self;
      me.transfers_.erase(id);
      // The waiters are taken out, and the new file remembered, before the callbacks run. A
      // callback that asks for the same video again therefore finds the file instead of joining a
      // finished download. After cancelAll the node can be empty, and the file is still
      // remembered.
      auto node = me.ongoingVideos_.extract(remoteURL);
      std::optional<std::string> fileURL;
      if (written) {
        fileURL = fileURLString(*written);
        me.videoReferenceToLocalVideo_[remoteURL] = *fileURL;
      }
      if (!node.empty()) {
        for (auto& callback : node.mapped()) callback(fileURL);
      }
    });
  }));
}

void LumoraMediaDownloads::loadAudio(const LumoraImage& item, AudioCompletion completion) {
  loop_.assertCurrent();
  if (!item.videoID()) {
    if (completion) completion({});
    return;
  }
  services_.log.print("[Lumora AUDIO] Loading audio: " + std::to_string(item.audioRemoteURLs.size()));
  if (item.audioRemoteURLs.empty()) {
    if (completion) completion({});
    return;
  }
  std::vector<std::string> local;
  for (const auto& remote : item.audioRemoteURLs) {
    auto it = audioFiles_.find(remote);
    if (it == audioFiles_.end()) continue;
    // A track trimmed from the media folder is downloaded again.
    if (auto path = pathOfFileURL(it->second); path && std::filesystem::exists(*path)) local.push_back(it->second);
  }
  // One missing track fetches the whole set again: with 2 of 3 tracks held, all 3 are downloaded.
  if (local.size() < item.audioRemoteURLs.size()) {
    downloadAudio(item, [completion](std::optional<std::vector<std::string>> files) {
      // A download that brought nothing reaches the caller as an empty list, the same answer as
      // for an item without audio.
      if (completion) completion(files ? std::move(*files) : std::vector<std::string>{});
    });
    return;
  }
  if (completion) completion(std::move(local));
}

void LumoraMediaDownloads::downloadAudio(const LumoraImage& item, AudioDownloadCompletion completion) {
  loop_.assertCurrent();
  services_.log.print("[Lumora AUDIO] Starting download for " + std::to_string(item.audioRemoteURLs.size()));
  auto batch = std::make_shared<AudioBatch>();
  batch->completion = std::move(completion);
  // The list holds weak references, and finished batches are dropped here so it does not grow with
  // each download. A running batch is kept alive by the completions of its transfers.
  std::erase_if(audioBatches_, [](const std::weak_ptr<AudioBatch>& b) { return b.expired(); });
  audioBatches_.push_back(batch);
  std::vector<std::string> urls;
  for (const auto& text : item.audioRemoteURLs) {
    auto url = foundation::Url::parse(text);
    if (url && url->scheme() && (*url->scheme() == "https" || *url->scheme() == "http")) urls.push_back(text);
  }
  std::weak_ptr<LumoraMediaDownloads*> weak = self_;
  auto finishOne = [weak, batch]() {
    // Runs on the main loop, so the counter needs no lock. With three tracks and one failure it
    // goes 3, 2, 1, 0, and the last call answers with the two files. The answered flag stops a
    // late outcome from answering a batch that cancelAll has already answered.
    if (--batch->pending > 0 || batch->answered) return;
    auto self = weak.lock();
    if (!self) return;
    batch->answered = true;
    LumoraMediaDownloads& me = **self;
    std::vector<std::string> local;
    for (const auto& [remote, file] : batch->files) {
      me.audioFiles_[remote] = file;
      local.push_back(file);
    }
    me.services_.log.print("[Lumora AUDIO] Downloaded " + std::to_string(batch->files.size()));
    if (batch->completion) {
      // No file at all is reported as nothing, while a partial set counts as a result.
      if (local.empty()) {
        batch->completion(std::nullopt);
      } else {
        batch->completion(std::move(local));
      }
    }
  };
  if (urls.empty()) {
    // finishOne counts down before it tests, so starting at 1 makes this single call answer at
    // once with nothing.
    batch->pending = 1;
    finishOne();
    return;
  }
  // Counts the URLs that passed the scheme check, not the item's full list; a skipped one has no
  // transfer to count it down.
  batch->pending = urls.size();
  runtime::MainLoop* loop = &loop_;
  for (const auto& remote : urls) {
    const fs::path file = services_.mediaFolder / (foundation::Uuid::random().uuidString() + ".flac");
    const std::uint64_t id = nextTransfer_;
    track(session_.start(requestFor(remote, services_.maxAudioBytes), [weak, loop, id, remote, file, batch, finishOne,
                                              limit = services_.mediaFolderBytes,
                                              log = services_.log](Result<http::HttpResponse> response) mutable {
      // A cancelled track is not counted down, so its batch cannot finish through finishOne and
      // relies on cancelAll for its answer.
      if (!response && response.error().isCancelled()) return;
      std::optional<std::string> local;
      if (!response) log.print("FLAC: Download failed: " + response.error().describe());
      if (auto body = usableBody(response)) {
        std::string error;
        if (writeFile(file, *body, error)) {
          local = fileURLString(file);
          log.print("FLAC: File written successfully to: " + *local);
          trimFolder(file.parent_path(), limit, file);
        } else {
          log.print("FLAC: Error writing file: " + error);
        }
      }
      // A failed track posts as well, without a file, because the batch waits for each transfer to
      // report.
      loop->post([weak, id, remote, local, batch, finishOne] {
        if (auto self = weak.lock()) (*self)->transfers_.erase(id);
        if (local) batch->files[remote] = *local;
        finishOne();
      });
    }));
  }
}

void LumoraMediaDownloads::cancelAll() {
  loop_.assertCurrent();
  // The batches are held here before their transfers (which hold them) go.
  std::vector<std::shared_ptr<AudioBatch>> batches;
  for (const auto& weakBatch : audioBatches_) {
    if (auto batch = weakBatch.lock()) batches.push_back(std::move(batch));
  }
  // The shared lists are emptied before the callbacks below run, so a download started from a
  // callback is registered afresh and is not cancelled by this call.
  audioBatches_.clear();
  auto waiting = std::move(ongoingVideos_);
  ongoingVideos_.clear();
  transfers_.clear();
  for (auto& [url, callbacks] : waiting) {
    for (auto& callback : callbacks) callback(std::nullopt);
  }
  for (const auto& batch : batches) {
    // A batch can still be alive after answering, for instance while its own completion is
    // running, and must not answer twice.
    if (batch->answered) continue;
    batch->answered = true;
    if (batch->completion) batch->completion(std::nullopt);
  }
}

}  // namespace zorb::imagegen
