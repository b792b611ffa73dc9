// On-demand resources: resources of the app that the store delivers on
// request by tag, downloaded once and then kept on the device until the
// system needs the space. A request covers a set of tags: it answers
// whether they are already on the device, or downloads them with progress;
// while a request is held, the tagged resources can be found by name in the
// app's bundle. Dropping the request ends the access.
//
// LocalOnDemandResources is the stand-in: the store is a folder holding one
// folder per resource name, each resource belongs to one tag, and a
// download marks the tags present after reporting its progress on the given
// executor (or fails when told to). With a required version, the store also
// holds "version.txt" naming it, and a download fails when that file names
// another version or a resource of the asked tags is missing or empty.
//
// Requests live on one executor; callbacks arrive on it.
//
//   auto request = resources.request({"asset-bundles-domric", "models-domric"});
//   request->beginAccessing([](double f) { show(f); }, [](std::optional<Error> e) { ... });
//   auto folder = request->resourcePath("AssetBundles");
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

enum class ResourceLoadingPriority { normal, urgent };

class BundleResourceRequest {
 public:
  virtual ~BundleResourceRequest() = default;
  // Answers once whether every tagged resource is already on the device
  // (and, when it is, the access begins).
  virtual void conditionallyBeginAccessing(std::function<void(bool available)> done) = 0;
  // Downloads what is missing, reporting each new fraction completed, then
  // answers once: nothing on success, the error otherwise.
  virtual void beginAccessing(std::function<void(double fractionCompleted)> progress,
                              std::function<void(std::optional<Error>)> done) = 0;
  // Where the named resource of the bundle is while accessed; empty otherwise.
  virtual std::optional<std::filesystem::path> resourcePath(const std::string& name) const = 0;
};

class OnDemandResources {
 public:
  virtual ~OnDemandResources() = default;
  virtual std::unique_ptr<BundleResourceRequest> request(std::set<std::string> tags,
                                                         ResourceLoadingPriority priority = ResourceLoadingPriority::normal) = 0;
};

class LocalOnDemandResources : public OnDemandResources {
 public:
  // `store`: one folder per resource name; `tagOf`: each name's tag.
  LocalOnDemandResources(runtime::Executor& executor, std::filesystem::path store,
                         std::map<std::string, std::string> tagOf);

  std::unique_ptr<BundleResourceRequest> request(std::set<std::string> tags, ResourceLoadingPriority priority) override;

  // Tags already on the device.
  std::set<std::string> onDevice;
  // The next downloads fail with this error.
  std::optional<Error> failDownloads;
  // The version the store's "version.txt" must name; none: not checked.
  std::optional<std::string> requiredVersion;
  // Fractions a download reports before it ends.
  std::vector<double> progressSteps{0.25, 0.5, 1.0};
  int downloads() const { return downloads_; }

 private:
  friend class LocalResourceRequest;
  // Why a download of `tags` from the store cannot succeed; none when it can.
  std::optional<Error> storeProblem(const std::set<std::string>& tags) const;
  runtime::Executor& executor_;
  std::filesystem::path store_;
  std::map<std::string, std::string> tagOf_;
  int downloads_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::foundation
