// LumoraMediaPosts: the engine's media posts on the backend: the feed's
// listing of posts as media items, and the user's saved (liked) posts.
//
// Saving shows the item as saved at once, then finds or creates its post
// and likes it; a failed save takes the entry out again and republishes,
// so the library never shows an unsaved item as saved. Unsaving removes
// the entry at once and unlikes its post; a failed unlike puts the entry
// back where it was. The saved list loads only for a signed-in account:
// first page, later pages (each page reversed, put in front, posts already
// held skipped) and a refresh with a minimum interval.
//
// Threading: main loop; every backend call runs in a task spawned on it and
// every change of `savedPosts` is made there. Ownership: the engine owns
// it; tasks do nothing once it is gone.
//
//   posts.saveImage(item, /*isVideo=*/false);
//   co_await posts.reloadSavedPosts();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/call_outcome.h"
#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/lumora_error_toasts.h"
#include "app/models/imagegen/lumora_post.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::imagegen {

class LumoraMediaPosts {
 public:
  static constexpr std::int32_t kSavedPostsPageSize = 20;
  static constexpr double kListedAspectRatio = 2.0 / 3.0;

  struct Services {
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
    // Only a signed-in account (not an anonymous one) has saved posts.
    std::function<bool()> isSignedIn;
    // The video cache folder, where a post's downloaded video is kept.
    std::optional<std::filesystem::path> videoCacheFolder;
    std::function<void(const FeedAnalyticsEvent&)> recordEvent;
    FeedLog log = FeedLog::app();
  };

  struct Page {
    std::optional<std::string> nextCursor;
    std::vector<LumoraImage> items;
  };
  struct SavedPage {
    std::vector<LumoraPost> posts;
    std::string nextCursor;
  };

  LumoraMediaPosts(runtime::MainLoop& loop, Services services);
  ~LumoraMediaPosts();

  // One page of the backend's media-post listing as media items.
  runtime::Task<backend::CallOutcome<Page>> listMediaPosts(std::int32_t pageSize, std::optional<std::string> cursor,
                                                           std::optional<MediaPostFilter> filter);
  // A listed post as a media item (`order` is its place in the page).
  static LumoraImage listedItem(const MediaPost& post, std::int64_t order,
                                const std::optional<std::filesystem::path>& videoCacheFolder);
  // A liked post as a saved entry, with its video when it has one.
  static LumoraPost savedEntry(const MediaPost& post, std::int64_t order,
                               const std::optional<std::filesystem::path>& videoCacheFolder, const FeedLog& log);

  void saveImage(const LumoraImage& item, bool isVideo);
  void unsaveImage(const LumoraImage& item);
  void unlikePost(const LumoraPost& entry);
  runtime::Task<void> reloadSavedPosts();
  runtime::Task<void> refreshSavedPosts(double minimumIntervalSeconds);
  runtime::Task<void> loadMoreSavedPosts();
  runtime::Task<backend::CallOutcome<SavedPage>> fetchSavedPosts(std::optional<std::string> cursor);
  void updateSavedPostImage(const LumoraImage& item, const std::string& originalPrompt);
  // Empties the list and forgets the cursor (the engine's reload).
  void clear();

  const std::vector<LumoraPost>& savedPosts() const { return savedPosts_; }
  // Writes by the feed events (received videos and their progress).
  std::vector<LumoraPost>& mutableSavedPosts() { return savedPosts_; }
  const std::optional<std::string>& savedPostsCursor() const { return savedPostsCursor_; }

  runtime::CurrentValueSubject<std::vector<LumoraPost>> savedPostsUpdated{std::vector<LumoraPost>{}};

 private:
  using Weak = std::weak_ptr<LumoraMediaPosts*>;
  static runtime::Task<void> saveTask(Weak weak, LumoraImage item, bool isVideo,
                                      std::shared_ptr<backend::ZorbBackendProtocol> backend);
  using Removed = std::vector<std::pair<std::size_t, LumoraPost>>;
  static runtime::Task<void> unlikeTask(Weak weak, std::string postID, Removed removed,
                                        std::shared_ptr<backend::ZorbBackendProtocol> backend);
  // The reloads run from a weak reference taken when they are asked for:
  // a spawned task starts on a later turn of the loop, when the list may
  // have gone with its screen.
  static runtime::Task<void> reloadTask(Weak weak);
  static runtime::Task<void> refreshTask(Weak weak, double minimumIntervalSeconds);
  void publish() { savedPostsUpdated.send(savedPosts_); }
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties);
  bool signedIn() const { return services_.isSignedIn && services_.isSignedIn(); }

  runtime::MainLoop& loop_;
  Services services_;
  std::vector<LumoraPost> savedPosts_;
  std::optional<std::string> savedPostsCursor_;
  std::optional<runtime::Clock::TimePoint> lastSavedPostsRefreshTime_;
  std::shared_ptr<LumoraMediaPosts*> self_;
};

}  // namespace zorb::imagegen
