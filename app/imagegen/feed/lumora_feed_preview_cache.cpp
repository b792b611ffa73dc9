/*
 * Keeps the feed's previews on disk as one folder: pictures under images, videos under videos, and
 * a manifest.json that lists them in feed order. A save builds a complete new folder beside the
 * old one, writes the manifest last and then puts the new folder in the old one's place. A load
 * trusts the manifest for order and kind, and leaves out entries whose file is missing or
 * unusable. At startup the stored previews are sent to the subject unless it already has some, and
 * later lists from the subject are saved. File work runs on the pool, and saves run one at a time.
 */
#include "app/imagegen/feed/lumora_feed_preview_cache.h"

#include <stdio.h>
#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/ui/ui_platform_image.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "platform/http/url_session.h"
#include "platform/runtime/task_group.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

namespace {

// Shared by the staging folders of `save` and the old folder that `swapIn` sets aside, so that the
// sweep at the start of a save finds leftovers of both.
constexpr std::string_view kStagingPrefix = "LumoraFeedPreviewCache.staging-";

// Writes under a temporary name in the same folder, then renames.
bool writeAtomically(const fs::path& target, std::string_view bytes) {
  // For a.png this is .a.png.tmp. Staying in the same folder keeps the rename within one file
  // system, where it replaces the target in one step.
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // therefore tested after the close and not just after the write.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

// Swaps two folders in one step where the file system allows it; else moves
// the old one aside first. Returns false when `fresh` did not take `target`'s
// place (the old folder then stays where it was).
bool swapIn(const fs::path& fresh, const fs::path& target) {
  std::error_code ec;
  // On the first save there is nothing to replace, and a plain rename is enough.
  if (!fs::exists(target, ec)) {
    fs::rename(fresh, target, ec);
    return !ec;
  }
  // The exchange swaps the two names at once, so there is no moment without a folder at `target`.
  // Where it is not supported the call fails and the two renames below take over, with a short gap
  // between them.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    fs::remove_all(fresh, ec);  // now holds the old folder
    return true;
  }
  // The name starts with the staging prefix, so if the old folder isn't fully removed below, the
  // next save clears it away.
  const fs::path aside = target.parent_path() / (std::string(kStagingPrefix) + "old-" +
                                                 foundation::Uuid::random().uuidString());
  fs::rename(target, aside, ec);
  if (ec) return false;
  fs::rename(fresh, target, ec);
  if (ec) {
    std::error_code back;
    fs::rename(aside, target, back);
    return false;
  }
  fs::remove_all(aside, ec);
  return true;
}

// The local file a video URL names: a file URL or an absolute path.
std::optional<fs::path> localFile(const std::string& url) {
  // A bare path is taken literally and never parsed as a URL, so a # or % in a file name keeps its
  // plain meaning.
  if (url.starts_with("/")) return fs::path(url);
  auto parsed = foundation::Url::parse(url);
  if (!parsed || parsed->scheme() != "file") return std::nullopt;
  return fs::path(parsed->path());
}

// Returns the extension without its dot: /a/clip.mp4 gives mp4. A URL that can't be parsed gives
// an empty string, and the video is then stored under its id alone.
std::string pathExtension(const std::string& url) {
  if (url.starts_with("/")) {
    auto ext = fs::path(url).extension().string();
    return ext.empty() ? ext : ext.substr(1);
  }
  auto parsed = foundation::Url::parse(url);
  return parsed ? parsed->pathExtension() : std::string();
}

using IndexedFile = std::pair<std::size_t, std::optional<LumoraFeedPreviewCache::File>>;

// Writes finish in any order, so each result carries its position in the list for `save` to sort
// by.
runtime::Task<IndexedFile> indexedWrite(std::size_t index, runtime::Task<std::optional<LumoraFeedPreviewCache::File>> write) {
  std::optional<LumoraFeedPreviewCache::File> file = co_await std::move(write);
  co_return IndexedFile(index, std::move(file));
}

}  // namespace

// `cacheDirectory_` is built from the member and not from the parameter, which has been moved from
// by then; `cachesDirectory_` must therefore stay declared before it.
LumoraFeedPreviewCache::LumoraFeedPreviewCache(runtime::MainLoop& loop, runtime::ThreadPool& pool,
                                               fs::path cachesDirectory, Services services)
    : loop_(loop),
      pool_(pool),
      cachesDirectory_(std::move(cachesDirectory)),
      cacheDirectory_(cachesDirectory_ / kFolderName),
      services_(std::move(services)) {}

void LumoraFeedPreviewCache::note(std::string_view line) const {
  if (services_.log) services_.log(line);
}

bool LumoraFeedPreviewCache::isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 makes the NUL part of the searched set; built from the literal alone,
  // the view would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Only the last extension goes: a.b.png gives a.b. A name whose only dot comes first, such as
// .png, is returned whole.
std::string LumoraFeedPreviewCache::idFromFileName(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// Expects the shape {"files":[{"image":{"_0":"a.png"}},{"video":{"_0":"b.mp4"}}]}. One malformed
// entry rejects the whole manifest, unlike a missing media file, which costs `load` just that
// entry.
Result<std::vector<LumoraFeedPreviewCache::File>> LumoraFeedPreviewCache::decodeManifest(std::string_view json) {
  auto fail = [](std::string message) { return Error("LumoraFeedPreviewCache", std::move(message)); };
  auto document = foundation::parsePlainJsonOrDiscarded(std::string(json));
  if (document.is_discarded() || !document.is_object()) return fail("The manifest is not a JSON object.");
  auto files = document.find("files");
  if (files == document.end() || !files->is_array()) return fail("No \"files\" array.");
  std::vector<File> out;
  for (const auto& entry : *files) {
    if (!entry.is_object()) return fail("An entry is not an object.");
    const bool image = entry.contains("image");
    const bool video = entry.contains("video");
    // Equal flags mean that an entry has both keys or neither, and both cases are refused.
    if (image == video) return fail("Invalid number of keys found, expected one.");
    const auto& inner = entry.at(image ? "image" : "video");
    if (!inner.is_object()) return fail("An entry's value is not an object.");
    auto name = inner.find("_0");
    if (name == inner.end() || !name->is_string()) return fail("An entry has no \"_0\" string.");
    out.push_back(File{image ? File::Kind::image : File::Kind::video, name->get<std::string>()});
  }
  return out;
}

std::string LumoraFeedPreviewCache::encodeManifest(const std::vector<File>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& file : files) {
    // The JSON library turns a braced list of string-and-value pairs into an object, so the nested
    // braces give {"image":{"_0":name}}, the shape `decodeManifest` reads.
    list.push_back({{file.kind == File::Kind::image ? "image" : "video", {{"_0", file.name}}}});
  }
  return foundation::printedJson(nlohmann::json{{"files", std::move(list)}});
}

runtime::Task<std::vector<FeedPreviewURL>> LumoraFeedPreviewCache::load() {
  loop_.assertCurrent();
  struct Loaded {
    std::vector<FeedPreviewURL> previews;
    std::vector<std::string> notes;
  };
  // The job gets its own copy of the path and collects its log lines in `Loaded`; they are written
  // after the await, so the log service isn't called from the pool.
  const fs::path root = cacheDirectory_;
  auto reading = runtime::runOn(pool_, [root] {
    Loaded out;
    auto text = foundation::readFile(root / "manifest.json");
    // No readable manifest means an empty cache, as before the first save, and is not worth a log
    // line.
    if (!text) return out;
    auto files = decodeManifest(*text);
    if (!files) {
      out.notes.push_back("Feed preview manifest unusable: " + files.error().message());
      return out;
    }
    for (const auto& file : *files) {
      // The name is joined to the cache folder's path below, so one with a separator in it could
      // lead out of that folder.
      if (!isPlainFileName(file.name)) {
        out.notes.push_back("Feed preview entry skipped, not a plain file name: " + file.name);
        continue;
      }
      const std::string id = idFromFileName(file.name);
      if (file.kind == File::Kind::video) {
        const fs::path path = root / "videos" / file.name;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        // Videos are handed over as file URLs into the cache folder, not loaded, while pictures
        // are decoded into memory. The path is made absolute because a file URL can't express a
        // relative one.
        out.previews.push_back({id, FeedPreviewURL::Video{foundation::Url::fileUrl(fs::absolute(path)).absoluteString()}});
        continue;
      }
      auto bytes = foundation::readFile(root / "images" / file.name);
      if (!bytes) continue;
      auto picture = ui::decodeImage(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
      if (!picture) {
        out.notes.push_back("Feed preview entry skipped, not a picture: " + file.name);
        continue;
      }
      out.previews.push_back({id, FeedPreviewURL::Image{std::make_shared<appui::UIPlatformImage>(std::move(*picture))}});
    }
    return out;
  });
  Loaded loaded = co_await reading;
  for (const auto& line : loaded.notes) note(line);
  co_return std::move(loaded.previews);
}

// Stores one preview in the staging folder and returns its manifest entry. Nullopt means that the
// preview is left out of the manifest; the other previews are still saved.
runtime::Task<std::optional<LumoraFeedPreviewCache::File>> LumoraFeedPreviewCache::writePreview(
    fs::path staging, FeedPreviewURL preview) {
  if (const auto* image = std::get_if<FeedPreviewURL::Image>(&preview.content)) {
    const std::string name = preview.id + ".png";
    if (!isPlainFileName(name) || !image->image) co_return std::nullopt;
    // Only a platform image with pixels can be encoded; other kinds of image are skipped. The job
    // below captures this shared pointer, which keeps the pixels alive until the encoding is done.
    auto picture = std::dynamic_pointer_cast<const appui::UIPlatformImage>(image->image);
    if (!picture || !picture->image().pixels()) co_return std::nullopt;
    const fs::path target = staging / "images" / name;
    auto encoding = runtime::runOn(pool_, [picture, target] {
      auto png = ui::encodePng(*picture->image().pixels());
      if (!png) return false;
      return writeAtomically(target, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    });
    const bool written = co_await encoding;
    if (!written) co_return std::nullopt;
    co_return File{File::Kind::image, name};
  }
  const std::string url = std::get<FeedPreviewURL::Video>(preview.content).url;
  const std::string extension = pathExtension(url);
  // Id a1 with a URL ending in clip.mp4 gives a1.mp4, from which `idFromFileName` gets a1 back on
  // load.
  const std::string name = extension.empty() ? preview.id : preview.id + "." + extension;
  if (!isPlainFileName(name)) co_return std::nullopt;
  const fs::path target = staging / "videos" / name;
  bool written = false;
  if (auto file = localFile(url)) {
    // Read before the swap: the source may lie in the folder being replaced.
    const fs::path source = *file;
    auto copying = runtime::runOn(pool_, [source, target] {
      auto bytes = foundation::readFile(source);
      return bytes && writeAtomically(target, *bytes);
    });
    written = co_await copying;
  } else if (services_.session) {
    http::HttpRequest request{.url = url, .followRedirects = true, .maxBodyBytes = http::kVideoBodyLimit};
    auto response = co_await services_.session->data(std::move(request));
    // Anything but a 2xx answer is dropped; otherwise the body of an error page would be stored as
    // a video.
    if (response && response->statusCode >= 200 && response->statusCode < 300) {
      std::string body = std::move(response->body);
      auto writing = runtime::runOn(pool_, [body = std::move(body), target] { return writeAtomically(target, body); });
      written = co_await writing;
    }
  }
  if (!written) co_return std::nullopt;
  co_return File{File::Kind::video, name};
}

runtime::Task<void> LumoraFeedPreviewCache::save(std::vector<FeedPreviewURL> previews) {
  loop_.assertCurrent();
  // Held until the coroutine ends, so saves follow one another. The sweep below depends on this:
  // it deletes every folder with the staging prefix and would take away that of a save still
  // running.
  auto held = co_await saving_.lock();
  if (!held) co_return;
  const fs::path caches = cachesDirectory_;
  const fs::path staging = caches / (std::string(kStagingPrefix) + foundation::Uuid::random().uuidString());
  auto preparing = runtime::runOn(pool_, [caches, staging] {
    std::error_code ec;
    // Staging folders of saves that never finished.
    for (fs::directory_iterator it(caches, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().starts_with(kStagingPrefix)) {
        // Each removal has its own error code, so a folder that can't be deleted doesn't end the
        // sweep.
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
      }
    }
    // This also creates the caches folder if it is missing, and resets the error that the sweep
    // got from trying to list it.
    fs::create_directories(staging / "images", ec);
    if (ec) return false;
    fs::create_directories(staging / "videos", ec);
    return !ec;
  });
  const bool ready = co_await preparing;
  if (!ready) {
    note("Feed preview cache: could not make the staging folder");
    co_return;
  }

  // The previews are written concurrently, and `next` hands over results as they finish. Those
  // without a file are dropped here.
  runtime::TaskGroup<std::pair<std::size_t, std::optional<File>>> group(loop_);
  for (std::size_t i = 0; i < previews.size(); ++i) {
    group.add(indexedWrite(i, writePreview(staging, std::move(previews[i]))));
  }
  std::vector<std::pair<std::size_t, File>> written;
  while (auto result = co_await group.next()) {
    if (result->second) written.emplace_back(result->first, std::move(*result->second));
  }
  // Restores the feed order: if previews 2 and 0 finish in that order and 1 fails, the manifest
  // lists 0 and then 2.
  std::sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<File> files;
  for (auto& entry : written) files.push_back(std::move(entry.second));

  const fs::path target = cacheDirectory_;
  std::string manifest = encodeManifest(files);
  // The manifest is written once all media writes have ended, so it names just the files that were
  // stored. An empty list is saved too: its manifest has no entries, and the swap then clears the
  // old previews.
  auto swapping = runtime::runOn(pool_, [staging, target, manifest = std::move(manifest)] {
    if (!writeAtomically(staging / "manifest.json", manifest)) {
      std::error_code ec;
      fs::remove_all(staging, ec);
      return false;
    }
    if (swapIn(staging, target)) return true;
    std::error_code ec;
    fs::remove_all(staging, ec);
    return false;
  });
  const bool swapped = co_await swapping;
  if (!swapped) note("Feed preview cache: the new folder could not replace the old one");
}

runtime::Task<runtime::Cancellable> startPreviewCache(LumoraFeedPreviewCache& cache, FeedPreviewSubject& previews) {
  auto loaded = co_await cache.load();
  const auto current = previews.value();
  // The subject may have received a list while the load was suspended; newer previews win over the
  // stored ones.
  if (!current || current->empty()) previews.send(std::move(loaded));
  runtime::Executor& executor = co_await runtime::currentExecutor();
  // Nullopt means no list yet and is ignored, while an empty list is saved. Each save runs
  // detached, and the lock in `save` queues them. The cache is captured by reference, so it must
  // outlive both the subscription and the saves still running.
  co_return previews.sink([&cache, &executor](const std::optional<std::vector<FeedPreviewURL>>& list) {
    if (!list) return;
    runtime::spawnDetached(executor, cache.save(*list));
  });
}

}  // namespace zorb::imagegen
