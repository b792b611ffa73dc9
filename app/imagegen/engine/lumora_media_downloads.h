// LumoraMediaDownloads: local files for generated videos and their sound
// tracks. A remembered video file is used while it exists and plays;
// otherwise the video is downloaded once for any number of waiting callers
// and written as an MP4 file: into the video cache folder (named after its
// post id) when it has one, else into the media folder under a fresh name.
// Sound tracks download in parallel into FLAC files in the media folder.
//
// Only a 2xx answer with a body counts: an error page, an empty answer or
// a body past its cap (`maxVideoBytes`, `maxAudioBytes`) fails the download
// and nothing is kept. Downloads follow redirects. Credential headers go only to the
// asset origins. After each write the folder is trimmed to its byte limit,
// oldest files first (the file just written stays).
//
// Threading: main loop; files are written on the URL session's thread and
// every caller is answered on the main loop (an unparseable URL at once).
// `cancelAll` (the engine's reload) answers every waiting caller with
// nothing. Ownership: the engine owns it; transfers in flight do
// nothing once it is gone.
//
//   downloads.loadVideo(url, postID, [](std::optional<std::string> file) { if (file) play(*file); });
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/media_request_origins.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/http/url_session.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

class LumoraMediaDownloads {
 public:
  // A file URL's absolute string ("file:///…"), or nothing.
  using VideoCompletion = std::function<void(std::optional<std::string>)>;
  using AudioCompletion = std::function<void(std::vector<std::string>)>;
  using AudioDownloadCompletion = std::function<void(std::optional<std::vector<std::string>>)>;

  static constexpr std::uintmax_t kDefaultVideoCacheBytes = 512ull << 20;
  static constexpr std::uintmax_t kDefaultMediaFolderBytes = 256ull << 20;

  struct Services {
    std::function<MediaRequestOrigins::Headers()> credentialHeaders;
    MediaRequestOrigins origins = MediaRequestOrigins(std::vector<std::string>{});
    // The video cache folder ("VideoCache"); none when it could not be made.
    std::optional<std::filesystem::path> videoCacheFolder;
    // Downloads without a post id and sound tracks, under the app home.
    std::filesystem::path mediaFolder;
    std::uintmax_t videoCacheBytes = kDefaultVideoCacheBytes;
    std::uintmax_t mediaFolderBytes = kDefaultMediaFolderBytes;
    // The largest video and sound track downloaded; a longer one fails.
    std::size_t maxVideoBytes = http::kVideoBodyLimit;
    std::size_t maxAudioBytes = http::kAudioBodyLimit;
    // Whether a remembered file still plays; by default it exists and is
    // not empty.
    std::function<bool(const std::filesystem::path&)> isPlayable;
    FeedLog log = FeedLog::app();
  };

  LumoraMediaDownloads(runtime::MainLoop& loop, http::UrlSession& session, Services services);
  ~LumoraMediaDownloads();

  void loadVideo(const std::string& remoteURL, const std::optional<std::string>& postID, VideoCompletion completion);
  void downloadVideo(const std::string& remoteURL, const std::optional<std::string>& postID,
                     VideoCompletion completion);
  // The local files of the item's sound tracks; empty when it has none.
  void loadAudio(const LumoraImage& item, AudioCompletion completion);
  void downloadAudio(const LumoraImage& item, AudioDownloadCompletion completion);
  void cancelAll();

  // Remote video URL (or image reference) -> local file URL string.
  std::map<std::string, std::string>& videoReferenceToLocalVideo() { return videoReferenceToLocalVideo_; }
  const std::map<std::string, std::string>& remoteAudioURLToLocalAudioURL() const { return audioFiles_; }
  std::size_t ongoingVideoRequestCount() const { return ongoingVideos_.size(); }

  // The file URL string of `path`.
  static std::string fileURLString(const std::filesystem::path& path);
  // Removes the oldest regular files of `folder` until it holds at most
  // `limit` bytes; `keep` is never removed.
  static void trimFolder(const std::filesystem::path& folder, std::uintmax_t limit, const std::filesystem::path& keep);

 private:
  struct AudioBatch {
    std::map<std::string, std::string> files;  // remote -> local
    std::size_t pending = 0;
    bool answered = false;
    AudioDownloadCompletion completion;
  };
  http::HttpRequest requestFor(const std::string& url, std::size_t maxBytes) const;
  std::uint64_t track(runtime::Cancellable transfer);

  runtime::MainLoop& loop_;
  http::UrlSession& session_;
  Services services_;
  std::map<std::string, std::string> videoReferenceToLocalVideo_;
  std::map<std::string, std::string> audioFiles_;
  std::map<std::string, std::vector<VideoCompletion>> ongoingVideos_;
  std::vector<std::weak_ptr<AudioBatch>> audioBatches_;
  std::map<std::uint64_t, runtime::Cancellable> transfers_;
  std::uint64_t nextTransfer_ = 0;
  std::shared_ptr<LumoraMediaDownloads*> self_;
};

}  // namespace zorb::imagegen
