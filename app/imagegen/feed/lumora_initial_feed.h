// LumoraInitialFeed: the public media a signed-in user sees before having
// generated anything: the first page of the listing within a 10-second
// limit, the spinner and the "Failed to load media" box around it, the
// three retry paths, further pages as the user nears the end, and the first
// pictures handed to the engine as previews (which the preview cache keeps).
//
// Each page becomes one prompt section of its own (a fresh empty prompt),
// truncated, without placeholders; only the first gets rounded top corners.
// First-page loads run one at a time: a new load cancels the running one,
// whose late answer is dropped, so overlapping loads never add two sections.
//
// Threading: main loop only; loads are tasks on it. Ownership: the feed
// screen owns it next to its sections.
//
//   LumoraInitialFeed initial(loop, sections, services);
//   initial.loadInitialFeed();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/backend/call_outcome.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/feed/lumora_feed_preview_cache.h"
#include "app/imagegen/feed/lumora_feed_sections.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

class LumoraInitialFeed {
 public:
  static constexpr std::int32_t kPageSize = 20;
  static constexpr std::chrono::seconds kFirstPageLimit{10};
  static constexpr std::string_view kPreviewGate = "ios_presets_show_lumora_videos_preview";
  static constexpr const char* kFailedText = "Failed to load media";

  using Page = LumoraMediaPosts::Page;
  using Properties = std::map<std::string, std::optional<std::string>>;

  struct Services {
    // Signed in with an account (not anonymous, not signed out).
    std::function<bool()> isSignedIn;
    std::function<runtime::Task<backend::CallOutcome<Page>>(std::int32_t pageSize, std::optional<std::string> cursor,
                                                            MediaPostFilter filter)>
        listMediaPosts;
    // The engine's picture loader; none when the item has no picture.
    std::function<runtime::Task<std::optional<ui::Image>>(LumoraImage item)> loadImage;
    // Where previews are published (the engine's `initialFeedPreviewURLs`).
    FeedPreviewSubject* previews = nullptr;
    std::function<bool(std::string_view gate)> gate;
    std::function<void(std::string name, Properties properties)> record;
    // Standard error.
    std::function<void(std::string_view)> print;
  };

  // What the screen shows around the initial feed.
  struct Indicators {
    bool spinnerRunning = false;
    double errorAlpha = 0;
    // Duration of the last change of `errorAlpha` (0: at once).
    double errorAnimation = 0;
  };

  LumoraInitialFeed(runtime::MainLoop& loop, LumoraFeedSections& sections, Services services);
  ~LumoraInitialFeed();

  // Starts a first-page load (signed-in users only); a running one is
  // cancelled and its answer dropped.
  void loadInitialFeed();
  // After a failure, loads again when no section exists yet.
  void retryInitialFeedIfNeeded();
  // The error box's "Retry": loads again after a failure.
  void retryTapped();
  // The scroll handler near the end of an initial-feed section: one next
  // page at a time.
  void loadNextPageIfIdle();
  // The screen's reload: forgets cursor and flags, hides spinner and box.
  void reset();

  bool isLoadingFirstPage() const { return loadTask_.isValid() && !loadTask_.isDone(); }
  bool initialFeedDidFail() const { return didFail_; }
  bool initialFeedIsLoading() const { return nextPageLoading_; }
  const std::optional<std::string>& nextCursor() const { return nextCursor_; }
  const Indicators& indicators() const { return indicators_; }

 private:
  static MediaPostFilter publicFilter();
  static LumoraPrompt freshPrompt();
  runtime::Task<void> firstPage(std::uint64_t generation, LumoraPrompt prompt);
  runtime::Task<void> nextPage(LumoraPrompt prompt);
  runtime::Task<void> publishFeedPreviews(std::vector<LumoraImage> items);
  std::shared_ptr<FeedPromptSection> addPage(const std::vector<LumoraImage>& items, const LumoraPrompt& prompt);
  void handleInitialFeed(std::optional<std::string> cursor, std::vector<LumoraImage> items, const LumoraPrompt& prompt);
  void fail(const backend::BackendError& error);
  void print(std::string_view line) const {
    if (services_.print) services_.print(line);
  }

  runtime::MainLoop& loop_;
  LumoraFeedSections& sections_;
  Services services_;
  Indicators indicators_;
  std::optional<std::string> nextCursor_;
  bool nextPageLoading_ = false;
  bool didFail_ = false;
  std::uint64_t generation_ = 0;
  runtime::TaskHandle<void> loadTask_;
  runtime::TaskHandle<void> nextPageTask_;
  runtime::TaskHandle<void> previewTask_;
};

}  // namespace zorb::imagegen
