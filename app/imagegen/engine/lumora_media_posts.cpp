#include "app/imagegen/engine/lumora_media_posts.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "api/backend/backend_error.h"
#include "api/backend/backend_error_properties.h"
#include "api/backend/zorb_backend_protocol.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

namespace {

std::string newPostID() { return foundation::Uuid::random().uuidString(); }

std::optional<std::string> cachedVideoURL(const std::optional<std::filesystem::path>& folder,
                                          const std::string& postID) {
  if (!folder) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_directory(*folder, ec)) return std::nullopt;
  return foundation::Url::fileUrl(std::filesystem::absolute(*folder) / (postID + "-video.mp4")).absoluteString();
}

// The item every listed or saved post starts from.
LumoraImage baseItem(const MediaPost& post, std::int64_t order) {
  LumoraImage item;
  item.stableID = newPostID();
  item.jobId = newPostID();
  item.sectionId = 0;
  item.progress = 100;
  item.gridIndex = 0;
  item.order = order;
  item.prompt.localID = newPostID();
  item.prompt.prompt = post.prompt;
  item.aspectRatio = LumoraMediaPosts::kListedAspectRatio;
  item.imageURL = post.mediaURL;
  if (post.mediaURL.starts_with("https://assets")) item.assetId = post.id;
  item.associatedPost = post;
  if (!post.childPosts.empty()) item.originalPrompt = post.childPosts.front().originalPrompt;
  return item;
}

const MediaPost* firstVideoChild(const MediaPost& post) {
  for (const auto& child : post.childPosts) {
    if (child.mediaType == MediaPostType::video) return &child;
  }
  return nullptr;
}

void addVideo(LumoraImage& item, const MediaPost& video) {
  item.videoURL = video.mediaURL;
  item.videoJobId = video.mediaURL;
  item.audioRemoteURLs = video.audioURLs;
  item.videoProgress = 100;
}


bool sameURL(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

}  // namespace

LumoraMediaPosts::LumoraMediaPosts(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)), self_(std::make_shared<LumoraMediaPosts*>(this)) {}

LumoraMediaPosts::~LumoraMediaPosts() { self_.reset(); }

void LumoraMediaPosts::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (services_.recordEvent) services_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

LumoraImage LumoraMediaPosts::listedItem(const MediaPost& post, std::int64_t order,
                                         const std::optional<std::filesystem::path>& videoCacheFolder) {
  LumoraImage item = baseItem(post, order);
  item.prompt.properties.reset();
  if (const auto* video = firstVideoChild(post)) {
    item.localVideoURL = cachedVideoURL(videoCacheFolder, post.id);
    addVideo(item, *video);
  }
  return item;
}

LumoraPost LumoraMediaPosts::savedEntry(const MediaPost& post, std::int64_t order,
                                        const std::optional<std::filesystem::path>& videoCacheFolder,
                                        const FeedLog& log) {
  LumoraImage item = baseItem(post, order);
  item.prompt.properties.reset();
  if (const auto* video = firstVideoChild(post)) {
    item.localVideoURL = cachedVideoURL(videoCacheFolder, post.id);
    addVideo(item, *video);
  } else if (post.mediaType == MediaPostType::video) {
    if (const MediaPost* original = post.original(); original && original->mediaType == MediaPostType::image) {
      log.print("Setting imageURl to " + original->mediaURL);
      item.imageURL = original->mediaURL;
    }
    addVideo(item, post);
  }
  return LumoraPost{.image = std::move(item), .post = post};
}

runtime::Task<backend::CallOutcome<LumoraMediaPosts::Page>> LumoraMediaPosts::listMediaPosts(
    std::int32_t pageSize, std::optional<std::string> cursor, std::optional<MediaPostFilter> filter) {
  loop_.assertCurrent();
  auto backend = services_.backend ? services_.backend() : nullptr;
  if (!backend) co_return backend::CallOutcome<Page>(backend::BackendError(std::string("No backend.")));
  auto folder = services_.videoCacheFolder;
  FeedLog log = services_.log;
  auto response = co_await backend->media().listMediaPosts(pageSize, std::move(cursor), std::move(filter));
  if (!response) co_return backend::CallOutcome<Page>(response.error());
  Page page;
  std::int64_t order = 0;
  for (const auto& post : response->posts) page.items.push_back(listedItem(post, order++, folder));
  log.print("listMediaPosts: " + std::to_string(page.items.size()) + " with next cursor " + response->nextCursor);
  if (!response->nextCursor.empty()) page.nextCursor = response->nextCursor;
  co_return page;
}

runtime::Task<backend::CallOutcome<LumoraMediaPosts::SavedPage>> LumoraMediaPosts::fetchSavedPosts(
    std::optional<std::string> cursor) {
  loop_.assertCurrent();
  auto backend = services_.backend ? services_.backend() : nullptr;
  if (!backend) co_return backend::CallOutcome<SavedPage>(backend::BackendError(std::string("No backend.")));
  auto folder = services_.videoCacheFolder;
  FeedLog log = services_.log;
  auto response = co_await backend->media().listMediaPosts(kSavedPostsPageSize, std::move(cursor),
                                                           MediaPostFilter{.source = MediaPostSource::liked});
  if (!response) co_return backend::CallOutcome<SavedPage>(response.error());
  SavedPage page;
  std::int64_t order = 0;
  for (const auto& post : response->posts) page.posts.push_back(savedEntry(post, order++, folder, log));
  std::reverse(page.posts.begin(), page.posts.end());
  log.print("Successfully fetched saved images: " + std::to_string(page.posts.size()));
  page.nextCursor = std::move(response->nextCursor);
  co_return page;
}

void LumoraMediaPosts::saveImage(const LumoraImage& item, bool isVideo) {
  loop_.assertCurrent();
  for (const auto& entry : savedPosts_) {
    if (sameURL(entry.image.imageURL, item.imageURL)) return;
  }
  services_.log.print(std::string("Calling saveImage. isVideo: ") + (isVideo ? "true" : "false") +
                      ", image: " + item.stableID);
  savedPosts_.push_back(LumoraPost{.image = item, .post = std::nullopt});
  publish();
  runtime::spawnDetached(loop_, saveTask(self_, item, isVideo, services_.backend ? services_.backend() : nullptr));
}

runtime::Task<void> LumoraMediaPosts::saveTask(Weak weak, LumoraImage item, bool isVideo,
                                               std::shared_ptr<backend::ZorbBackendProtocol> backend) {
  // The post of the item: found on the item, fetched or created.
  auto findPost = [&]() -> runtime::Task<backend::CallOutcome<MediaPost>> {
    using Outcome = backend::CallOutcome<MediaPost>;
    auto fail = [](const char* text) { return Outcome(backend::BackendError(std::string(text))); };
    auto self = weak.lock();
    if (!self || !backend) co_return fail("No backend.");
    const FeedLog log = (*self)->services_.log;
    self.reset();
    if (!isVideo) {
      if (!item.imageURL) co_return fail("Save image - no image URL");
      if (item.associatedPost && item.associatedPost->mediaType == MediaPostType::video) {
        log.print("Save image - returning associatedPost.originalPost");
        // A video without its picture's post gives an empty post.
        const MediaPost* original = item.associatedPost->original();
        co_return Outcome(original ? *original : MediaPost());
      }
      if (item.associatedPost) {
        log.print("Save image - returning associatedPost");
        co_return Outcome(*item.associatedPost);
      }
      log.print("Save image - creating media post");
      co_return co_await backend->media().createMediaPost(MediaPostType::image, *item.imageURL);
    }
    if (!item.videoURL) co_return fail("Save video - no video URL");
    if (item.associatedPost) {
      log.print("Save video - returning associatedPost");
      co_return Outcome(*item.associatedPost);
    }
    auto videoID = item.videoID();
    if (!videoID) co_return fail("Save video - no video ID when trying to save image.");
    co_return co_await backend->media().getMediaPost(*videoID);
  };
  auto undo = [&](LumoraMediaPosts& me) {
    // The save failed: the library must not show the item as saved.
    auto& list = me.savedPosts_;
    auto it = std::find_if(list.begin(), list.end(), [&](const LumoraPost& entry) {
      // The entry this save added (an item without a URL is found too).
      return !entry.post && entry.image.imageURL == item.imageURL && entry.image.stableID == item.stableID;
    });
    if (it != list.end()) {
      list.erase(it);
      me.publish();
    }
  };

  auto post = co_await findPost();
  auto self = weak.lock();
  if (!self) co_return;
  LumoraMediaPosts& me = **self;
  if (!post) {
    me.services_.log.print("Failed to create/get image post. Error: " + backend::diagnosticDescription(post.error()));
    auto properties = backend::errorTextProperties(post.error());
    properties["existing_associated_post_id"] =
        item.associatedPost ? std::optional<std::string>(item.associatedPost->id) : std::nullopt;
    me.record("image_feed_save_image_create_error", std::move(properties));
    undo(me);
    co_return;
  }
  const MediaPost found = *post;
  me.services_.log.print("Save post id: " + found.id);
  self.reset();
  auto liked = co_await backend->media().likeMediaPost(found.id);
  self = weak.lock();
  if (!self) co_return;
  LumoraMediaPosts& now = **self;
  if (!liked) {
    now.services_.log.print("Failed to like image. Error: " + backend::diagnosticDescription(liked.error()));
    now.record("image_feed_save_image_like_error", backend::errorTextProperties(liked.error()));
    undo(now);
    co_return;
  }
  for (auto& entry : now.savedPosts_) {
    if (sameURL(entry.image.imageURL, item.imageURL)) {
      entry.post = found;
      // A saved picture names its post, as the entries the service lists
      // do: its shares link to that post.
      if (!isVideo && !entry.image.associatedPost) entry.image.associatedPost = found;
      now.publish();
      break;
    }
  }
}

void LumoraMediaPosts::unsaveImage(const LumoraImage& item) {
  loop_.assertCurrent();
  auto byImage = std::find_if(savedPosts_.begin(), savedPosts_.end(),
                              [&](const LumoraPost& e) { return e.image.imageURL == item.imageURL; });
  if (byImage != savedPosts_.end()) {
    unlikePost(*byImage);
    return;
  }
  auto byVideo = std::find_if(savedPosts_.begin(), savedPosts_.end(),
                              [&](const LumoraPost& e) { return e.image.videoURL == item.videoURL; });
  if (byVideo != savedPosts_.end()) unlikePost(*byVideo);
}

void LumoraMediaPosts::unlikePost(const LumoraPost& entry) {
  loop_.assertCurrent();
  const LumoraPost target = entry;  // `entry` may live in the list
  Removed removed;
  std::vector<LumoraPost> kept;
  for (std::size_t i = 0; i < savedPosts_.size(); ++i) {
    const auto& e = savedPosts_[i];
    const bool match = target.post ? (e.post && e.post->id == target.post->id)
                                   : e.image.imageURL == target.image.imageURL;
    if (match) {
      removed.emplace_back(i, e);
    } else {
      kept.push_back(e);
    }
  }
  savedPosts_ = std::move(kept);
  publish();
  if (target.post) {
    runtime::spawnDetached(loop_, unlikeTask(self_, target.post->id, std::move(removed),
                                             services_.backend ? services_.backend() : nullptr));
  }
}

runtime::Task<void> LumoraMediaPosts::unlikeTask(Weak weak, std::string postID, Removed removed,
                                                 std::shared_ptr<backend::ZorbBackendProtocol> backend) {
  if (!backend) co_return;
  auto outcome = co_await backend->media().unlikeMediaPost(postID);
  auto self = weak.lock();
  if (!self || outcome) co_return;
  LumoraMediaPosts& me = **self;
  me.services_.log.print("Failed to unlike image Error: " + backend::diagnosticDescription(outcome.error()));
  // Still liked on the service: put the entries back where they were.
  for (auto& [position, entry] : removed) {
    const auto at = std::min(position, me.savedPosts_.size());
    me.savedPosts_.insert(me.savedPosts_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  me.publish();
}

runtime::Task<void> LumoraMediaPosts::reloadSavedPosts() {
  loop_.assertCurrent();
  return reloadTask(self_);
}

runtime::Task<void> LumoraMediaPosts::reloadTask(Weak weak) {
  std::optional<runtime::Task<backend::CallOutcome<SavedPage>>> fetch;
  {
    auto self = weak.lock();
    if (!self || !(*self)->signedIn()) co_return;
    fetch.emplace((*self)->fetchSavedPosts(std::nullopt));
  }
  auto page = co_await std::move(*fetch);
  auto self = weak.lock();
  if (!self) co_return;
  LumoraMediaPosts& me = **self;
  if (!page) {
    me.services_.log.print("Failed to reload saved Lumora Images: " + backend::diagnosticDescription(page.error()));
    co_return;
  }
  me.savedPosts_ = std::move(page->posts);
  me.savedPostsCursor_ = std::move(page->nextCursor);
  me.publish();
}

runtime::Task<void> LumoraMediaPosts::refreshSavedPosts(double minimumIntervalSeconds) {
  loop_.assertCurrent();
  return refreshTask(self_, minimumIntervalSeconds);
}

runtime::Task<void> LumoraMediaPosts::refreshTask(Weak weak, double minimumIntervalSeconds) {
  {
    auto self = weak.lock();
    if (!self) co_return;
    LumoraMediaPosts& me = **self;
    if (!me.signedIn()) co_return;
    const auto now = me.loop_.clock().now();
    if (me.lastSavedPostsRefreshTime_) {
      const double elapsed = std::chrono::duration<double>(now - *me.lastSavedPostsRefreshTime_).count();
      if (elapsed < minimumIntervalSeconds) {
        me.services_.log.print("Skipping saved posts refresh - last refresh was " + std::to_string(elapsed) + "s ago");
        co_return;
      }
    }
    me.lastSavedPostsRefreshTime_ = now;
  }
  co_await reloadTask(weak);
}

runtime::Task<void> LumoraMediaPosts::loadMoreSavedPosts() {
  loop_.assertCurrent();
  if (!signedIn()) co_return;
  if (savedPostsCursor_ && savedPostsCursor_->empty()) co_return;
  Weak weak = self_;
  auto page = co_await fetchSavedPosts(savedPostsCursor_);
  auto self = weak.lock();
  if (!self) co_return;
  LumoraMediaPosts& me = **self;
  if (!page) {
    me.services_.log.print("Failed to load more saved Lumora Images: " + backend::diagnosticDescription(page.error()));
    co_return;
  }
  std::set<std::string> held;
  for (const auto& e : me.savedPosts_) {
    if (e.post) held.insert(e.post->id);
  }
  std::vector<LumoraPost> merged;
  for (auto& e : page->posts) {
    if (!e.post || !held.contains(e.post->id)) merged.push_back(std::move(e));
  }
  merged.insert(merged.end(), me.savedPosts_.begin(), me.savedPosts_.end());
  me.savedPosts_ = std::move(merged);
  me.savedPostsCursor_ = std::move(page->nextCursor);
  me.publish();
}

void LumoraMediaPosts::updateSavedPostImage(const LumoraImage& item, const std::string& originalPrompt) {
  loop_.assertCurrent();
  for (auto& entry : savedPosts_) {
    if (sameURL(entry.image.imageURL, item.imageURL)) entry.image.originalPrompt = originalPrompt;
  }
}

void LumoraMediaPosts::clear() {
  loop_.assertCurrent();
  savedPosts_.clear();
  savedPostsCursor_.reset();
  publish();
}

}  // namespace zorb::imagegen
