/*
 * Serves tagged resources from a local folder: a request asks its owner which tags are on the
 * device, and a simulated download checks the store and marks the tags present. Answers are posted
 * to the owner's executor, not given straight from the call. The set of present tags belongs to
 * the owner, so one request's download is seen by the others, while access is granted to each
 * request separately.
 */
#include "platform/foundation/on_demand_resources.h"

#include <cctype>
#include <fstream>

namespace zorb::foundation {

class LocalResourceRequest : public BundleResourceRequest {
 public:
  LocalResourceRequest(LocalOnDemandResources& owner, std::set<std::string> tags)
      : owner_(owner), alive_(owner.alive_), tags_(std::move(tags)) {}

  bool allPresent() const {
    for (const auto& tag : tags_) {
      if (!owner_.onDevice.count(tag)) return false;
    }
    return true;
  }

  void conditionallyBeginAccessing(std::function<void(bool)> done) override {
    const bool available = allPresent();
    // Access once granted stays: a later call that finds a tag gone answers false but does not
    // take it back.
    accessing_ = accessing_ || available;
    owner_.executor_.post([done = std::move(done), available] { done(available); });
  }

  void beginAccessing(std::function<void(double)> progress, std::function<void(std::optional<Error>)> done) override {
    if (allPresent()) {
      accessing_ = true;
      owner_.executor_.post([done = std::move(done)] { done(std::nullopt); });
      return;
    }
    ++owner_.downloads_;
    std::weak_ptr<bool> alive = alive_;
    LocalOnDemandResources* owner = &owner_;
    for (double step : owner_.progressSteps) {
      // Posted before the completion, so an executor that runs tasks in order reports progress
      // first.
      owner_.executor_.post([progress, step, alive] {
        if (alive.lock() && progress) progress(step);
      });
    }
    std::weak_ptr<bool> self = self_;
    owner_.executor_.post([this, owner, alive, self, done = std::move(done)] {
      // The task holds raw pointers to the request and its owner, so both weak pointers are tested
      // before either is touched.
      if (!alive.lock() || !self.lock()) return;
      if (owner->failDownloads) {
        done(owner->failDownloads);
        return;
      }
      if (auto problem = owner->storeProblem(tags_)) {
        done(problem);
        return;
      }
      // Tags are marked only after both failure checks, so a failed download leaves the set of
      // present tags unchanged.
      for (const auto& tag : tags_) owner->onDevice.insert(tag);
      accessing_ = true;
      done(std::nullopt);
    });
  }

  std::optional<std::filesystem::path> resourcePath(const std::string& name) const override {
    if (!accessing_) return std::nullopt;
    auto tag = owner_.tagOf_.find(name);
    if (tag == owner_.tagOf_.end() || !tags_.count(tag->second) || !owner_.onDevice.count(tag->second)) return std::nullopt;
    std::filesystem::path path = owner_.store_ / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return path;
  }

 private:
  LocalOnDemandResources& owner_;
  std::shared_ptr<bool> alive_;
  std::set<std::string> tags_;
  bool accessing_ = false;
  // Dropping the request drops its pending answers.
  std::shared_ptr<bool> self_ = std::make_shared<bool>(true);
};

LocalOnDemandResources::LocalOnDemandResources(runtime::Executor& executor, std::filesystem::path store,
                                               std::map<std::string, std::string> tagOf)
    : executor_(executor), store_(std::move(store)), tagOf_(std::move(tagOf)) {}

std::optional<Error> LocalOnDemandResources::storeProblem(const std::set<std::string>& tags) const {
  // With no required version nothing on disk is checked, and even an empty store passes.
  if (!requiredVersion) return std::nullopt;
  std::string version;
  {
    // A file that cannot be opened leaves the version empty, which then fails the comparison
    // unless an empty one is required.
    std::ifstream in(store_ / "version.txt");
    std::getline(in, version);
  }
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) version.pop_back();
  if (version != *requiredVersion) {
    return Error("on_demand_resources", "the store holds version \"" + version + "\", not \"" + *requiredVersion + "\"");
  }
  for (const auto& [name, tag] : tagOf_) {
    if (!tags.count(tag)) continue;
    std::error_code ec;
    const std::filesystem::path folder = store_ / name;
    // For a folder it cannot read, is_empty returns false and sets ec, so ec is tested last.
    if (!std::filesystem::is_directory(folder, ec) || std::filesystem::is_empty(folder, ec) || ec) {
      return Error("on_demand_resources", "the resource " + name + " is missing or damaged");
    }
  }
  return std::nullopt;
}

std::unique_ptr<BundleResourceRequest> LocalOnDemandResources::request(std::set<std::string> tags,
                                                                      ResourceLoadingPriority) {
  return std::make_unique<LocalResourceRequest>(*this, std::move(tags));
}

}  // namespace zorb::foundation
