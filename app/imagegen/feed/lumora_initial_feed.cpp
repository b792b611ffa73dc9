#include "app/imagegen/feed/lumora_initial_feed.h"

#include <utility>

#include "api/backend/backend_error.h"
#include "api/backend/backend_error_properties.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_group.h"

namespace zorb::imagegen {

namespace {

constexpr double kFailureFadeIn = 0.5;
constexpr double kRetryFadeOut = 0.3;
constexpr double kFirstSectionCornerRadius = 32;
constexpr std::size_t kPreviewCandidates = 10;
constexpr std::size_t kPreviewCount = 2;


runtime::Task<backend::CallOutcome<LumoraInitialFeed::Page>> timeLimit(std::chrono::seconds limit) {
  auto slept = co_await runtime::sleep(limit);
  (void)slept;
  co_return backend::BackendError(rpc::RpcError(rpc::Code::canceled, "The initial feed did not answer in time"));
}

}  // namespace

LumoraInitialFeed::LumoraInitialFeed(runtime::MainLoop& loop, LumoraFeedSections& sections, Services services)
    : loop_(loop), sections_(sections), services_(std::move(services)) {}

LumoraInitialFeed::~LumoraInitialFeed() = default;

MediaPostFilter LumoraInitialFeed::publicFilter() { return MediaPostFilter{.source = MediaPostSource::publicPosts}; }

LumoraPrompt LumoraInitialFeed::freshPrompt() {
  LumoraPrompt prompt;
  prompt.localID = foundation::Uuid::random().uuidString();
  return prompt;
}

void LumoraInitialFeed::loadInitialFeed() {
  loop_.assertCurrent();
  if (!services_.isSignedIn || !services_.isSignedIn()) return;
  auto prompt = freshPrompt();
  if (sections_.promptSections().empty()) {
    indicators_.spinnerRunning = true;
    indicators_.errorAlpha = 0;
    indicators_.errorAnimation = 0;
  }
  // One first-page load at a time: the newer one replaces the running one.
  loadTask_.cancel();
  loadTask_ = runtime::spawn(loop_, firstPage(++generation_, std::move(prompt)));
}

runtime::Task<void> LumoraInitialFeed::firstPage(std::uint64_t generation, LumoraPrompt prompt) {
  // A load starts on the loop's next turn: a feed gone by then (its task
  // cancelled with it) asks nothing.
  if (co_await runtime::isCancelled()) co_return;
  std::vector<runtime::Task<backend::CallOutcome<Page>>> racers;
  racers.push_back(services_.listMediaPosts(kPageSize, std::nullopt, publicFilter()));
  racers.push_back(timeLimit(kFirstPageLimit));
  auto race = runtime::whenAny(std::move(racers));
  auto outcome = co_await std::move(race);
  const bool cancelled = co_await runtime::isCancelled();
  if (cancelled || generation != generation_) co_return;  // replaced by a newer load
  if (outcome) {
    handleInitialFeed(std::move(outcome->nextCursor), std::move(outcome->items), prompt);
  } else {
    fail(outcome.error());
  }
}

void LumoraInitialFeed::fail(const backend::BackendError& error) {
  if (services_.record) services_.record("image_feed_initial_feed_error", backend::errorTextProperties(error));
  print("Could not load initial items: " + backend::diagnosticDescription(error));
  indicators_.spinnerRunning = false;
  indicators_.errorAlpha = 1;
  indicators_.errorAnimation = kFailureFadeIn;
  didFail_ = true;
}

std::shared_ptr<FeedPromptSection> LumoraInitialFeed::addPage(const std::vector<LumoraImage>& items,
                                                              const LumoraPrompt& prompt) {
  auto section = sections_.makeSection(prompt, /*addPlaceholderViews=*/true);
  section->isInitialFeed = true;
  section->addImageSection(LumoraImageSection{0, items, prompt}, sections_);
  section->isTruncated = true;
  section->hasPlaceholderRow = false;
  sections_.appendSection(section);
  if (!section->imageSections.empty()) section->imageSections.front().updateSection(sections_);
  sections_.layoutFeed();
  return section;
}

void LumoraInitialFeed::handleInitialFeed(std::optional<std::string> cursor, std::vector<LumoraImage> items,
                                          const LumoraPrompt& prompt) {
  nextCursor_ = std::move(cursor);
  if (services_.gate && services_.gate(kPreviewGate)) {
    previewTask_ = runtime::spawn(loop_, publishFeedPreviews(items));
  }
  auto section = addPage(items, prompt);
  if (sections_.promptSections().size() == 1) section->topCornerRadius = kFirstSectionCornerRadius;
  indicators_.spinnerRunning = false;
  indicators_.errorAlpha = 0;
  indicators_.errorAnimation = 0;
  didFail_ = false;
  if (services_.record) services_.record("image_feed_initial_feed_loaded", {});
}

runtime::Task<void> LumoraInitialFeed::publishFeedPreviews(std::vector<LumoraImage> items) {
  std::vector<LumoraImage> chosen;
  for (std::size_t i = 0; i < items.size() && i < kPreviewCandidates && chosen.size() < kPreviewCount; ++i) {
    if (items[i].imageURL) chosen.push_back(items[i]);
  }
  if (chosen.empty() || !services_.loadImage) co_return;
  runtime::TaskGroup<std::optional<ui::Image>> group(loop_);
  for (auto& item : chosen) group.add(services_.loadImage(std::move(item)));
  std::vector<FeedPreviewURL> previews;  // in the order the pictures came
  while (auto picture = co_await group.next()) {
    if (!*picture) continue;
    previews.push_back(FeedPreviewURL{foundation::Uuid::random().uuidString(),
                                      FeedPreviewURL::Image{std::make_shared<appui::UIPlatformImage>(**picture)}});
  }
  if (!previews.empty() && services_.previews) services_.previews->send(std::move(previews));
}

void LumoraInitialFeed::loadNextPageIfIdle() {
  loop_.assertCurrent();
  if (nextPageLoading_) return;
  nextPageLoading_ = true;
  nextPageTask_ = runtime::spawn(loop_, nextPage(freshPrompt()));
}

runtime::Task<void> LumoraInitialFeed::nextPage(LumoraPrompt prompt) {
  if (co_await runtime::isCancelled()) co_return;
  auto listing = services_.listMediaPosts(kPageSize, nextCursor_, publicFilter());
  auto outcome = co_await std::move(listing);
  if (co_await runtime::isCancelled()) co_return;  // the feed is gone
  nextPageLoading_ = false;
  if (!outcome) {
    print("Could not load initial items: " + backend::diagnosticDescription(outcome.error()));
    co_return;
  }
  nextCursor_ = std::move(outcome->nextCursor);
  addPage(outcome->items, prompt);
}

void LumoraInitialFeed::retryInitialFeedIfNeeded() {
  loop_.assertCurrent();
  if (!didFail_ || !sections_.promptSections().empty()) return;
  print("Retrying lumora feed load after previous failure");
  didFail_ = false;
  indicators_.errorAlpha = 0;
  indicators_.errorAnimation = 0;
  loadInitialFeed();
}

void LumoraInitialFeed::retryTapped() {
  loop_.assertCurrent();
  if (!didFail_) return;
  didFail_ = false;
  loadInitialFeed();
  indicators_.errorAlpha = 0;
  indicators_.errorAnimation = kRetryFadeOut;
}

void LumoraInitialFeed::reset() {
  loop_.assertCurrent();
  loadTask_.cancel();
  ++generation_;
  nextPageTask_.cancel();
  indicators_ = {};
  nextCursor_.reset();
  nextPageLoading_ = false;
  didFail_ = false;
}

}  // namespace zorb::imagegen
