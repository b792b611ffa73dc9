/*
 * Looks for a version's two folders in the cache and, when asked, fills them from an on-demand
 * resource request. A request either joins the Load that is running or starts one, then suspends
 * until finish hands it the outcome. The resource callbacks post to the actor executor before they
 * copy or finish, so a load's state changes there, while progress goes to the main executor.
 * Copying has to happen while the resource request is still held, because finish releases it.
 */
#include "app/ui/odr_manager.h"

#include <cerrno>
#include <system_error>

#include "platform/foundation/file_utils.h"

namespace zorb::appui {

namespace fs = std::filesystem;

// One load shared by every requester that arrives while it runs.
struct ODRManager::Load {
  // Held from the start of the load until finish; a null value tells a late callback that the load
  // is over.
  std::unique_ptr<foundation::BundleResourceRequest> request;
  // Set once the load has ended, so a requester that joins after that is answered at once instead
  // of waiting.
  std::optional<Result<URLs>> result;
  std::vector<runtime::Completion<Result<URLs>>> waiters;
};

ODRManager::ODRManager(runtime::Executor& actor, runtime::Executor& main, foundation::OnDemandResources& resources,
                       fs::path applicationSupport, std::string version)
    : actor_(actor), main_(main), resources_(resources), applicationSupport_(std::move(applicationSupport)),
      version_(std::move(version)) {}

// Tasks already queued on the actor executor check this flag first and return without touching the
// manager.
ODRManager::~ODRManager() { *alive_ = false; }

// The folder is created on first use and the path remembered, so later calls skip the file system.
const fs::path& ODRManager::cacheDir() {
  if (!cacheDir_) {
    fs::path dir = applicationSupport_ / "ODRCache";
    // A failure is left to the copy that needs the folder.
    if (!foundation::fileExists(dir)) (void)foundation::createFolder(dir);
    cacheDir_ = dir;
  }
  return *cacheDir_;
}

// One folder without the other counts as not cached. The clean-up is posted rather than run here,
// so the caller gets its answer before any folder is listed or deleted.
std::optional<ODRManager::URLs> ODRManager::cachedResourceURLs() {
  URLs urls{cacheDir() / ("AssetBundles_" + version_), cacheDir() / ("Models_" + version_)};
  if (foundation::fileExists(urls.assets) && foundation::fileExists(urls.models)) return urls;
  std::weak_ptr<bool> alive = alive_;
  actor_.post([this, alive] {
    if (auto a = alive.lock(); a && *a) (void)removeStaleEntries();
  });
  return std::nullopt;
}

Result<void> ODRManager::removeStaleEntries() {
  for (const char* prefix : {"Models", "AssetBundles"}) {
    auto entries = foundation::listFolder(cacheDir());
    if (!entries) return entries.error();
    for (const auto& name : entries.value()) {
      const bool ofThisKind = name.rfind(prefix, 0) == 0;
      // Compares the end of the name with the version: with version "f1cfb4d30",
      // "Models_f1cfb4d30" stays and "Models_old" goes. The size test comes first because the
      // subtraction would wrap around for a name shorter than the version.
      const bool current = name.size() >= version_.size() && name.compare(name.size() - version_.size(), version_.size(), version_) == 0;
      if (!ofThisKind || current) continue;
      if (auto removed = foundation::removeItem(cacheDir() / name); !removed) return removed.error();
    }
  }
  return Result<void>();
}

// Copies one resource folder to its versioned name, such as "Models" to "Models_f1cfb4d30". The
// existence check matters because a recursive copy into an existing folder would merge the two.
// File system errors come back through the error code instead of being thrown.
Result<fs::path> ODRManager::copyFromBundle(const foundation::BundleResourceRequest& request, const std::string& name) {
  std::optional<fs::path> source = request.resourcePath(name);
  if (!source) return Error(kResourceNotFound, name);
  fs::path destination = cacheDir() / (name + "_" + version_);
  // Never over an existing destination.
  if (foundation::fileExists(destination)) return foundation::ioError(EEXIST, "copy", destination);
  std::error_code ec;
  fs::copy(*source, destination, fs::copy_options::recursive, ec);
  if (ec) return foundation::ioError(ec.value(), "copy", destination);
  return destination;
}

// The assets go first, and a failure there returns before the models are tried, so the caller sees
// the first error.
Result<ODRManager::URLs> ODRManager::copyBoth(const foundation::BundleResourceRequest& request) {
  auto assets = copyFromBundle(request, "AssetBundles");
  if (!assets) return assets.error();
  auto models = copyFromBundle(request, "Models");
  if (!models) return models.error();
  return URLs{assets.value(), models.value()};
}

// The order matters. The result is stored before anyone is told, and load_ is cleared before the
// waiters run, so a waiter that asks again starts a new load instead of joining the finished one.
// The waiters are moved out first, so the list being walked cannot change under the loop.
void ODRManager::finish(const std::shared_ptr<Load>& load, Result<URLs> result) {
  load->result = result;
  if (load_ == load) load_.reset();
  load->request.reset();  // ends the access; the copies stay
  auto waiters = std::move(load->waiters);
  for (auto& waiter : waiters) waiter(result);
}

// Asks first whether the resources are already on the device. If so, they are copied straight away
// and the only progress reported is 1.0, after a successful copy; if not, a download starts and
// its fractions are passed on.
void ODRManager::startLoad(const std::shared_ptr<Load>& load, std::function<void(double)> progress) {
  load->request = resources_.request({kAssetBundlesTag, kModelsTag}, foundation::ResourceLoadingPriority::urgent);
  std::weak_ptr<bool> alive = alive_;
  auto live = [alive] {
    auto a = alive.lock();
    return a && *a;
  };
  load->request->conditionallyBeginAccessing([this, load, progress, live](bool available) {
    actor_.post([this, load, progress, live, available] {
      // The manager may have gone, or the load may have finished, between the post and this run.
      if (!live() || !load->request) return;
      if (available) {
        Result<URLs> copied = copyBoth(*load->request);
        if (copied && progress) main_.post([progress] { progress(1.0); });
        finish(load, std::move(copied));
        return;
      }
      load->request->beginAccessing(
          [this, progress, live](double fraction) {
            // The posted task captures only the callback and the fraction, not the manager, so it
            // can still run after the manager is destroyed.
            if (live() && progress) main_.post([progress, fraction] { progress(fraction); });
          },
          [this, load, live](std::optional<Error> error) {
            actor_.post([this, load, live, error] {
              if (!live() || !load->request) return;
              if (error) {
                finish(load, *error);
              } else {
                finish(load, copyBoth(*load->request));
              }
            });
          });
    });
  });
}

runtime::Task<Result<ODRManager::URLs>> ODRManager::requestResources(std::function<void(double)> progress) {
  std::shared_ptr<Load> load = load_;
  if (!load) {
    load = std::make_shared<Load>();
    // Stored before startLoad, so finish finds this load in load_ and clears it however soon it is
    // called.
    load_ = load;
    startLoad(load, std::move(progress));
  }
  // Named first: g++ 12 destroys a capturing lambda written inside the
  // co_await expression twice, dropping a reference to the load.
  auto join = [load](runtime::Completion<Result<URLs>> done) {
    if (load->result) {
      done(*load->result);
    } else {
      load->waiters.push_back(std::move(done));
    }
  };
  auto answer = co_await runtime::awaitCompletion<Result<URLs>>(std::move(join));
  // An empty answer means the wait ended without a result, which is reported as a cancellation.
  if (!answer) co_return Error::cancelled();
  co_return std::move(*answer);
}

}  // namespace zorb::appui
