/*
 * Loads a picture from memory, then disk, then the network, and answers on the pool's main loop.
 * The first load of a key creates a Pending entry that owns the work; later ones only add a waiter
 * to it. Disk lookup, download and decoding then pass along the key and the entry's id, and each
 * step stops if that entry has gone. finish, drop and close each take waiters out under the mutex
 * before answering them, so no waiter is answered twice. Tasks hold the core weakly and do nothing
 * once it is gone.
 */
#include "platform/image/image_loader.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image/image_load_error.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::image {

namespace {

// Loads at another scale give other images from the same bytes.
std::string memoryKey(const ImageRequest& request) {
  // Scale 1 uses the bare URL, while scale 2 adds " @2.000000". The disk cache goes by URL alone,
  // so all scales share one file.
  if (request.scale == 1) return request.url;
  return request.url + " @" + std::to_string(request.scale);
}

}  // namespace

struct ImageLoader::Core : std::enable_shared_from_this<Core> {
  struct Waiter {
    std::uint64_t id = 0;
    Completion done;
  };
  // One download and decode, shared by every load of its key.
  struct Pending {
    // Tells this entry from a later one under the same key: after a cancel and a fresh load, late
    // results of the old work carry the old id and are ignored.
    std::uint64_t id = 0;
    ImageRequest request;
    std::vector<Waiter> waiters;
    runtime::Cancellable transfer;
  };

  Core(ImageLoaderConfiguration configuration, http::UrlSession& session, runtime::ThreadPool& pool)
      : session(session),
        pool(pool),
        maxDownloadBytes(configuration.maxDownloadBytes),
        decoder(configuration.pixelLimits),
        memory(configuration.memoryByteLimit) {
    if (configuration.diskFolder) {
      disk = std::make_unique<DiskImageCache>(*configuration.diskFolder, configuration.diskByteLimit);
    }
  }

  // Held by reference, so both must outlive the core, which a running task can keep alive a little
  // longer than the loader.
  http::UrlSession& session;
  runtime::ThreadPool& pool;
  const std::size_t maxDownloadBytes;
  const BoundedImageDecoder decoder;
  MemoryImageCache memory;
  // Null when no folder is configured. Set only in the constructor, so it is read without the
  // mutex.
  std::unique_ptr<DiskImageCache> disk;

  // Guards `closed`, `nextId` and `pending`; the caches are used outside it.
  std::mutex mutex;
  bool closed = false;
  std::uint64_t nextId = 1;
  std::unordered_map<std::string, Pending> pending;  // by memory key
  // Loads asked for whose completion has not yet run.
  std::atomic<std::size_t> unanswered{0};

  // Memory hits, failures and cancellations take this way too, so callers get every answer through
  // the main loop.
  void deliver(Completion done, Result<ui::Image> result) {
    pool.mainLoop().async([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }

  runtime::Cancellable load(ImageRequest request, Completion done) {
    // Every completion runs once (also when cancelled or the loader goes):
    // the count drops after it, so a caller that sees none unanswered sees
    // what each completion did.
    unanswered.fetch_add(1);
    done = [weak = weak_from_this(), done = std::move(done)](Result<ui::Image> result) mutable {
      done(std::move(result));
      if (auto core = weak.lock()) core->unanswered.fetch_sub(1);
    };
    const std::string key = memoryKey(request);
    if (auto hit = memory.find(key)) {
      deliver(std::move(done), std::move(*hit));
      // The answer is already on its way, so there is nothing left to cancel.
      return {};
    }
    // A pendingId of 0 means the load joined work under way, as ids start at 1. A first load takes
    // waiter id 1 and pending id 2; a second of the same key takes 3 and starts nothing.
    std::uint64_t waiterId, pendingId = 0;
    {
      std::lock_guard lock(mutex);
      if (closed) {
        deliver(std::move(done), Error::cancelled("the image loader is gone"));
        return {};
      }
      waiterId = nextId++;
      auto [it, added] = pending.try_emplace(key);
      if (added) {
        it->second.id = pendingId = nextId++;
        // The shared work runs with this first request; headers and timeout of loads that join
        // later are not used.
        it->second.request = std::move(request);
      }
      it->second.waiters.push_back({waiterId, std::move(done)});
    }
    if (pendingId != 0) {
      if (disk) {
        pool.post([weak = weak_from_this(), key, pendingId] {
          if (auto core = weak.lock()) core->lookOnDisk(key, pendingId);
        });
      } else {
        download(key, pendingId);
      }
    }
    return runtime::Cancellable([weak = weak_from_this(), key, waiterId] {
      if (auto core = weak.lock()) core->drop(key, waiterId);
    });
  }

  // The request of a load still pending, or nothing when it has ended.
  std::optional<ImageRequest> requestOf(const std::string& key, std::uint64_t pendingId) {
    std::lock_guard lock(mutex);
    auto it = pending.find(key);
    if (it == pending.end() || it->second.id != pendingId) return std::nullopt;
    return it->second.request;
  }

  // On the pool.
  void lookOnDisk(const std::string& key, std::uint64_t pendingId) {
    auto request = requestOf(key, pendingId);
    if (!request) return;
    if (auto bytes = disk->find(request->url)) {
      auto image = decoder.decode(*bytes, request->scale);
      if (image) {
        memory.insert(key, *image);
        finish(key, pendingId, std::move(image));
        return;
      }
      // Not a codec error, such as a picture over the limits. The same bytes would meet the same
      // limits again, so downloading them wouldn't help.
      if (image.error().domain() != ui::kImageErrorDomain) {
        finish(key, pendingId, std::move(image));
        return;
      }
      disk->remove(request->url);  // damaged: fetch it again
    }
    download(key, pendingId);
  }

  void download(const std::string& key, std::uint64_t pendingId) {
    // Held until the transfer handle is stored, so neither drop nor finish can take the entry away
    // between the start and the assignment. It also keeps the `request` reference valid.
    std::lock_guard lock(mutex);
    auto it = pending.find(key);
    if (it == pending.end() || it->second.id != pendingId) return;
    const ImageRequest& request = it->second.request;
    http::HttpRequest http{.url = request.url,
                           .headers = request.headers,
                           .timeout = request.timeout,
                           .followRedirects = true,
                           .maxBodyBytes = maxDownloadBytes};
    // The session calls back on its own thread: decoding moves to the pool.
    it->second.transfer = session.start(std::move(http), [weak = weak_from_this(), key,
                                                          pendingId](Result<http::HttpResponse> response) {
      auto core = weak.lock();
      if (!core) return;
      core->pool.post([weak, key, pendingId, response = std::move(response)]() mutable {
        if (auto core = weak.lock()) core->received(key, pendingId, std::move(response));
      });
    });
  }

  // On the pool.
  void received(const std::string& key, std::uint64_t pendingId, Result<http::HttpResponse> response) {
    auto request = requestOf(key, pendingId);
    if (!request) return;
    if (!response) {
      finish(key, pendingId, response.error());
      return;
    }
    if (response->statusCode < 200 || response->statusCode > 299) {
      finish(key, pendingId,
             imageLoadError(ImageLoadErrorCode::badStatus, "HTTP status " + std::to_string(response->statusCode)));
      return;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(response->body.data()),
                                              response->body.size());
    auto image = decoder.decode(bytes, request->scale);
    if (image) {
      // Only bytes that decoded are stored, and as they arrived, not as the shrunken image.
      if (disk) disk->insert(request->url, bytes);
      // Comes before finish: a load arriving between the two finds the image in memory. The other
      // way round, it would find neither image nor entry and start the work again.
      memory.insert(key, *image);
    }
    finish(key, pendingId, std::move(image));
  }

  void finish(const std::string& key, std::uint64_t pendingId, Result<ui::Image> result) {
    std::vector<Waiter> waiters;
    {
      std::lock_guard lock(mutex);
      auto it = pending.find(key);
      // The entry has gone or been replaced, so its waiters already have their answer.
      if (it == pending.end() || it->second.id != pendingId) return;
      waiters = std::move(it->second.waiters);
      it->second.transfer.release();
      pending.erase(it);
    }
    // Each waiter gets its own copy of the result, in the order they asked.
    for (auto& waiter : waiters) deliver(std::move(waiter.done), result);
  }

  // Cancels one waiter only. With two waiting, the first cancel leaves the download running for
  // the other, and the second ends it. A waiter that was already answered isn't found, so a late
  // cancel does nothing.
  void drop(const std::string& key, std::uint64_t waiterId) {
    Completion done;
    runtime::Cancellable transfer;
    {
      std::lock_guard lock(mutex);
      auto it = pending.find(key);
      if (it == pending.end()) return;
      auto& waiters = it->second.waiters;
      auto w = std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& x) { return x.id == waiterId; });
      if (w == waiters.end()) return;
      done = std::move(w->done);
      waiters.erase(w);
      if (waiters.empty()) {
        // Moved out so that cancelling happens after the mutex is released.
        transfer = std::move(it->second.transfer);
        pending.erase(it);
      }
    }
    transfer.cancel();
    deliver(std::move(done), Error::cancelled("image load cancelled"));
  }

  void close() {
    std::unordered_map<std::string, Pending> ending;
    {
      std::lock_guard lock(mutex);
      // Set under the same lock that empties `pending`, so a load either is in the swapped map or
      // sees `closed`; none is left waiting.
      closed = true;
      ending.swap(pending);
    }
    for (auto& [key, p] : ending) {
      p.transfer.cancel();
      for (auto& waiter : p.waiters) deliver(std::move(waiter.done), Error::cancelled("the image loader is gone"));
    }
  }
};

ImageLoader::ImageLoader(ImageLoaderConfiguration configuration, http::UrlSession& session, runtime::ThreadPool& pool)
    : core_(std::make_shared<Core>(std::move(configuration), session, pool)) {}

// Waiting loads are answered as cancelled before the loader lets go of the core.
ImageLoader::~ImageLoader() { core_->close(); }

runtime::Cancellable ImageLoader::load(ImageRequest request, Completion done) {
  return core_->load(std::move(request), std::move(done));
}

MemoryImageCache& ImageLoader::memoryCache() { return core_->memory; }

// Null when the loader was configured without a disk folder.
DiskImageCache* ImageLoader::diskCache() { return core_->disk.get(); }

std::size_t ImageLoader::loadsUnanswered() const { return core_->unanswered.load(); }

}  // namespace zorb::image
