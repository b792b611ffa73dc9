// ODRManager: makes the downloadable resources of the companion Domric (its
// engine asset bundles and its animation models, on-demand resources of the
// store) available as two local folders that survive restarts:
// "AssetBundles_<version>" and "Models_<version>" in the "ODRCache" folder
// of the application-support directory. It says whether the folders of the
// current version are there, downloads and copies them when they are not
// (reporting progress on the main executor), lets concurrent requests share
// one download, and removes folders of other versions.
//
// Runs on one executor, its own (the manager's work is serialised there:
// callers call and await on it); progress is reported on `main`. Borrows
// both executors and the resources, which must outlive it.
//
//   ODRManager odr(loop, loop, resources, home.root() / "Application Support");
//   if (!odr.cachedResourceURLs()) spawn(loop, odr.requestResources([](double f) { bar.set(f); }));
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/on_demand_resources.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::appui {

class ODRManager {
 public:
  struct URLs {
    std::filesystem::path assets;
    std::filesystem::path models;
    bool operator==(const URLs&) const = default;
  };

  static constexpr const char* kDefaultVersion = "f1cfb4d30";
  static constexpr const char* kAssetBundlesTag = "asset-bundles-domric";
  static constexpr const char* kModelsTag = "models-domric";
  // The error domain of a resource missing from the bundle after access.
  static constexpr const char* kResourceNotFound = "ResourceNotFound";

  ODRManager(runtime::Executor& actor, runtime::Executor& main, foundation::OnDemandResources& resources,
             std::filesystem::path applicationSupport, std::string version = kDefaultVersion);
  ~ODRManager();

  // Both folders of the current version when both exist; otherwise nothing,
  // and a clean-up of other versions' folders starts (its failure dropped).
  std::optional<URLs> cachedResourceURLs();
  // Downloads (when needed) and copies the resources. A request made while
  // one is running joins it: one download, one copy, the same answer; only
  // the first requester hears progress.
  runtime::Task<Result<URLs>> requestResources(std::function<void(double)> progress);

  // Removes folders named after either resource but not of this version,
  // models first; stops at the first removal that fails.
  Result<void> removeStaleEntries();
  const std::filesystem::path& cacheDir();
  bool isLoading() const { return load_ != nullptr; }

 private:
  struct Load;
  void startLoad(const std::shared_ptr<Load>& load, std::function<void(double)> progress);
  void finish(const std::shared_ptr<Load>& load, Result<URLs> result);
  Result<std::filesystem::path> copyFromBundle(const foundation::BundleResourceRequest& request, const std::string& name);
  Result<URLs> copyBoth(const foundation::BundleResourceRequest& request);

  runtime::Executor& actor_;
  runtime::Executor& main_;
  foundation::OnDemandResources& resources_;
  std::filesystem::path applicationSupport_;
  std::string version_;
  std::optional<std::filesystem::path> cacheDir_;
  std::shared_ptr<Load> load_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::appui
