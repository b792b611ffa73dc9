// LumoraFeedPreviewCache: the pictures and videos of the feed's previews on
// disk, so that the previews show at the next start before the network has
// answered.
//
// One folder, "LumoraFeedPreviewCache" under the caches directory, holds
// images/ID.png, videos/ID.EXT and manifest.json, which lists the files in
// order: {"files":[{"image":{"_0":"ID.png"}},{"video":{"_0":"ID.mp4"}}]}.
//
// `save` never touches the folder it replaces until the new one is whole:
// it builds a staging folder beside it, copies every source (also videos
// that live in the current folder) and the manifest into it, and swaps the
// two by rename; a save that dies midway leaves the old folder as it was and
// a staging folder that the next save removes. Saves run one at a time.
// `load` accepts only plain single file names from the manifest (no
// separators, no "." or ".."), so a damaged or hostile manifest never reads
// outside the folder.
//
// Threading: load and save are awaited on the main loop; file work, PNG
// coding and copying run on the given pool. Ownership: the engine's start-up
// owns the one instance (see `startPreviewCache`).
//
//   LumoraFeedPreviewCache cache(loop, pool, cachesDir, {.session = &session});
//   auto previews = co_await cache.load();
//   co_await cache.save(previews);
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/imagegen/feed_preview_url.h"
#include "platform/runtime/async_mutex.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::http {
class UrlSession;
}

namespace zorb::imagegen {

class LumoraFeedPreviewCache {
 public:
  static constexpr std::string_view kFolderName = "LumoraFeedPreviewCache";

  struct Services {
    // Downloads web video URLs (following redirects; a video past the HTTP
    // layer's video cap is left out); without it only file URLs are copied.
    http::UrlSession* session = nullptr;
    // Diagnostics (damaged manifests, skipped entries).
    std::function<void(std::string_view)> log;
  };

  // One manifest entry: the kind and the file name inside its folder.
  struct File {
    enum class Kind { image, video };
    Kind kind = Kind::image;
    std::string name;
    friend bool operator==(const File&, const File&) = default;
  };

  LumoraFeedPreviewCache(runtime::MainLoop& loop, runtime::ThreadPool& pool, std::filesystem::path cachesDirectory,
                         Services services);

  const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
  std::filesystem::path imageDirectory() const { return cacheDirectory_ / "images"; }
  std::filesystem::path videoDirectory() const { return cacheDirectory_ / "videos"; }
  std::filesystem::path manifestFile() const { return cacheDirectory_ / "manifest.json"; }

  // The cached previews in manifest order; entries whose file is missing or
  // is no picture are left out; an unusable manifest gives an empty list.
  runtime::Task<std::vector<FeedPreviewURL>> load();
  // Replaces the cache with `previews`; previews that cannot be written are
  // left out of the manifest. Never fails.
  runtime::Task<void> save(std::vector<FeedPreviewURL> previews);

  // The manifest's entries, or the decoding error ("Invalid number of keys
  // found, expected one." for an entry with both kinds or neither).
  static Result<std::vector<File>> decodeManifest(std::string_view json);
  static std::string encodeManifest(const std::vector<File>& files);
  // A name that stays inside its folder: not empty, no "/" or "\\" or NUL,
  // not "." or "..".
  static bool isPlainFileName(std::string_view name);
  // The preview id of a file name: the name without its last extension.
  static std::string idFromFileName(const std::string& name);

 private:
  runtime::Task<std::optional<File>> writePreview(std::filesystem::path staging, FeedPreviewURL preview);
  void note(std::string_view line) const;

  runtime::MainLoop& loop_;
  runtime::ThreadPool& pool_;
  std::filesystem::path cachesDirectory_;
  std::filesystem::path cacheDirectory_;
  Services services_;
  runtime::AsyncMutex saving_;
};

// The engine's start-up of the cache: loads it, sets the loaded list on
// `previews` when that holds no list or an empty one, then saves every list
// the subject carries (its current one first). The returned subscription
// ends the saving; the cache must outlive it.
using FeedPreviewSubject = runtime::CurrentValueSubject<std::optional<std::vector<FeedPreviewURL>>>;
runtime::Task<runtime::Cancellable> startPreviewCache(LumoraFeedPreviewCache& cache, FeedPreviewSubject& previews);

}  // namespace zorb::imagegen
