/*
 * Turns each delivered picture into an update of one tile in its prompt's grid. receiveImage picks
 * the prompt, finds or creates the section, grows the row up to the wanted position, then
 * overwrites the tile there. Picture data is decoded into the shared cache before the row and the
 * tile are published, so a subscriber that looks the picture up finds it. Counting and analytics
 * come last and depend on the set of positions already seen.
 */
#include "app/imagegen/engine/lumora_image_placement.h"

#include <chrono>
#include <span>
#include <utility>

#include "platform/foundation/uuid.h"
#include "platform/image/bounded_image_decoder.h"

namespace zorb::imagegen {

namespace {

// Grid index -1 makes LumoraImageLoader::loadImage answer with nothing for this tile, even though
// imageURL is already filled.
LumoraImage placeholder(const LumoraImageInfo& info, const std::string& stableID, std::int64_t order) {
  LumoraImage item;
  item.stableID = stableID;
  item.jobId = info.jobId;
  item.sectionId = info.sectionId;
  item.progress = 0;
  item.gridIndex = -1;
  item.order = order;
  item.prompt.localID = foundation::Uuid::random().uuidString();
  item.aspectRatio = LumoraImagePlacement::kPlaceholderAspectRatio;
  item.imageURL = LumoraImagePlacement::pictureKey(info);
  return item;
}

}  // namespace

LumoraImagePlacement::LumoraImagePlacement(runtime::MainLoop& loop, LumoraFeedPrompts& prompts,
                                           LumoraImageCache& cache, Services services)
    : loop_(loop), prompts_(prompts), cache_(cache), services_(std::move(services)) {}

std::string LumoraImagePlacement::pictureKey(const LumoraImageInfo& info) {
  if (info.imageURL) return *info.imageURL;
  return info.jobId + "_" + std::to_string(info.index);
}

std::string LumoraImagePlacement::positionKey(const LumoraImageInfo& info) {
  return info.requestId + "_" + std::to_string(info.order);
}

void LumoraImagePlacement::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (services_.recordEvent) services_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

void LumoraImagePlacement::receiveImage(const LumoraImageInfo& info) {
  loop_.assertCurrent();
  const std::string key = pictureKey(info);
  std::optional<LumoraPrompt> prompt;
  if (auto it = prompts_.requestIDToPrompt().find(info.requestId); it != prompts_.requestIDToPrompt().end()) {
    prompt = it->second;
  } else {
    prompt = prompts_.lastPrompt();
  }
  if (!prompt) return;
  if (prompts_.discardedPromptRequestIDs().contains(info.requestId)) return;
  // The order becomes a vector index below, where a negative value cast to size_t would turn into
  // a huge one.
  if (info.order < 0 || info.sectionId < 0) {
    services_.log.log("Image feed: picture refused, negative position", telemetry::LogLevel::warning);
    return;
  }

  auto& grid = prompts_.promptToSections();
  auto rows = grid.find(*prompt);
  if (rows == grid.end()) {
    // A prompt without an entry in the grid is getting its first picture. The time is taken before
    // the entry is created, so later pictures of that prompt skip this, and a request without a
    // known start time records nothing.
    if (auto start = prompts_.requestStartTime(info.requestId); start && services_.recordTimeToFirstPicture) {
      services_.recordTimeToFirstPicture(std::chrono::duration<double>(loop_.clock().now() - *start).count());
    }
    rows = grid.emplace(*prompt, LumoraFeedPrompts::Sections{}).first;
  }
  auto section = rows->second.find(info.sectionId);
  if (section == rows->second.end()) {
    section = rows->second.emplace(info.sectionId, LumoraImageSection{.id = info.sectionId, .images = {}, .prompt = *prompt})
                  .first;
  }
  auto& images = section->second.images;
  const std::string position = positionKey(info);
  const auto count = static_cast<std::int64_t>(images.size());
  if (info.order >= count) {
    // With 3 tiles in the row, order 66 gives 63 and is accepted, adding 64 tiles; order 67 gives
    // 64 and is refused.
    if (info.order - count >= kMaxPlaceholderRun) {
      services_.log.log("Image feed: picture refused, position " + std::to_string(info.order) + " far beyond row end " +
                            std::to_string(count),
                        telemetry::LogLevel::warning);
      return;
    }
    // The run includes info.order itself, so the index used below exists.
    for (std::int64_t i = count; i <= info.order; ++i) images.push_back(placeholder(info, position, i));
  }
  LumoraImage& item = images[static_cast<std::size_t>(info.order)];
  item.jobId = info.jobId;
  item.gridIndex = info.index;
  item.isModerated = info.isModerated;
  // A moderated picture leaves the tile's URL and progress as they were, so a new tile stays at 0
  // unless the frame brings a progress value.
  if (!info.isModerated) {
    item.imageURL = key;
    item.progress = 100;
  }
  // The frame's own progress wins over the 100 set above: a preview at 40 ends at 40, and the
  // loader then does not download it.
  if (info.progress) item.progress = *info.progress;
  if (auto job = prompts_.jobIdToPrompt().find(info.jobId); job != prompts_.jobIdToPrompt().end()) {
    item.prompt = job->second;
  }

  if (!info.isModerated && info.imageData) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(info.imageData->data());
    auto decoded = image::BoundedImageDecoder().decode(std::span<const std::uint8_t>(bytes, info.imageData->size()));
    // Data that fails to decode leaves the cache untouched, yet the tile is still published below.
    if (decoded) {
      cache_.insert(key, std::move(*decoded));
      urlToImageChanged.send(std::monostate{});
    }
  }

  // Copies: a subscriber may send prompts that change the grid.
  const LumoraImageSection row = section->second;
  const LumoraImage placed = item;
  prompts_.updateImageSections.send(row);
  updateImages.send(placed);

  // The key is the place, not the job: request r1 at order 2 is "r1_2", so refinements arriving
  // there later are not counted again.
  if (!uniqueImageIds_.contains(position)) {
    if (services_.countNewPicture) services_.countNewPicture();
    uniqueImageIds_.insert(position);
    record("image_feed_image_generation_started", {{"job_id", info.jobId}, {"image_id", position}});
  }
  // The prompt and its confirmation are the user's text: not recorded.
  if (info.isModerated) record("image_feed_image_moderated", {{"job_id", info.jobId}});
}

}  // namespace zorb::imagegen
