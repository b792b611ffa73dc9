/*
 * Holds the feed's prompt sections in order and keeps them, their tiles and the engine's records
 * in step as events arrive. A prompt opens a section at the end, image sections fill it, and later
 * updates for video, progress and audio go to three places: the engine's photo map, each row's
 * images and the tiles showing them. layoutFeed turns the viewport and the section heights into
 * frames, which the scroll methods then read, so it has to run first after a change to the list.
 * The state has no lock; the methods that change it assert that they are on the main loop.
 */
#include "app/imagegen/feed/lumora_feed_sections.h"

#include <algorithm>
#include <chrono>

#include "app/imagegen/feed/feed_media_matching.h"

namespace zorb::imagegen {

using namespace std::chrono_literals;

namespace {

// The prompt-section fade of a removal, and the layout after it.
constexpr auto kRemovalFade = 900ms;
// Counted from the removal, like the fade, and not from the fade's end.
constexpr auto kLayoutAfterRemoval = 300ms;
constexpr int kFirstRowKeptTiles = 4;

}  // namespace

// `self_` is a shared cell holding `this`. Delayed work keeps only a weak pointer to it, so once
// this object is gone the lock fails and nothing is touched. The loop and the engine are held by
// reference and must outlive this object.
LumoraFeedSections::LumoraFeedSections(runtime::MainLoop& loop, FeedEngine& engine, Host host)
    : loop_(loop), engine_(engine), host_(std::move(host)), self_(std::make_shared<LumoraFeedSections*>(this)) {}

LumoraFeedSections::~LumoraFeedSections() = default;

// The direction matters only when a local id occurs more than once: from the end finds the newest
// section, from the front the oldest. The result is null when none matches.
std::shared_ptr<FeedPromptSection> LumoraFeedSections::sectionOf(const std::string& localID, bool fromEnd) const {
  auto matches = [&](const auto& s) { return s->prompt.localID == localID; };
  if (fromEnd) {
    auto it = std::find_if(promptSections_.rbegin(), promptSections_.rend(), matches);
    return it == promptSections_.rend() ? nullptr : *it;
  }
  auto it = std::find_if(promptSections_.begin(), promptSections_.end(), matches);
  return it == promptSections_.end() ? nullptr : *it;
}

// Adds the section's request to the engine's discarded ones. A prompt the engine has no request
// for is left alone.
void LumoraFeedSections::discardRequestOf(const FeedPromptSection& section) {
  if (auto requestID = engine_.requestIDForPrompt(section.prompt.localID)) {
    engine_.discardedPromptRequestIDs().insert(*requestID);
  }
}

void LumoraFeedSections::applyPrompt(const LumoraPrompt& prompt) {
  loop_.assertCurrent();
  // A prompt that repeats the last section's local id only updates its text. Older sections aren't
  // compared, so an id seen further up still opens a new section.
  if (!promptSections_.empty() && promptSections_.back()->prompt.localID == prompt.localID) {
    promptSections_.back()->updatePromptText(prompt);
    return;
  }
  // A presented stack is asked first, and a prompt it accepts never reaches the feed.
  if (auto* stacked = host_.presentedStack ? host_.presentedStack() : nullptr) {
    if (stacked->acceptPrompt(prompt)) return;
  }
  auto section = makeSection(prompt, /*addPlaceholderViews=*/true);
  section->attached = true;

  // Older sections keep only what was seen of their finished items.
  std::vector<std::shared_ptr<FeedPromptSection>> kept;
  for (auto& old : promptSections_) {
    old->isTruncated = true;
    old->hasPlaceholderRow = false;
    if (!old->imageSections.empty()) {
      auto& first = old->imageSections.front();
      // At least four tiles of the first row survive, or all of them if there are fewer. With 10
      // tiles and 2 seen the prefix rises to 4, with 3 tiles it rises to 3, and 7 already seen
      // stays 7.
      const int floor = std::min(kFirstRowKeptTiles, static_cast<int>(first.imageCells.size()));
      if (first.prefixSeen < floor) first.prefixSeen = floor;
    }
    for (auto& row : old->imageSections) row.setSection(*this);
    // Counted after the rows have been set again, so a section left without tiles is dropped here.
    if (old->tileCount() == 0) {
      old->attached = false;
      continue;
    }
    kept.push_back(old);
  }
  kept.push_back(section);
  // The list is replaced only after the loop, which is still walking the old one.
  promptSections_ = std::move(kept);
  // The new section gets its `y` here, and the scroll on the next line reads it.
  layoutFeed();
  scrollToSection(*section, /*toBottom=*/false);
}

// Searches from the end, so the images go to the newest section of their prompt. Images whose
// prompt has no section are dropped.
void LumoraFeedSections::applyImageSection(const LumoraImageSection& imageSection) {
  loop_.assertCurrent();
  if (auto* stacked = host_.presentedStack ? host_.presentedStack() : nullptr) {
    if (stacked->acceptImageSection(imageSection)) return;
  }
  auto section = sectionOf(imageSection.prompt.localID, /*fromEnd=*/true);
  if (!section) return;
  section->addImageSection(imageSection, *this);
  layoutFeed();
  // Needs the positions layoutFeed has just set.
  updateLayoutForScroll();
}

void LumoraFeedSections::clearFeed() {
  loop_.assertCurrent();
  // A load already under way would fill the feed itself, so the call does nothing then.
  if (host_.initialLoadRunning && host_.initialLoadRunning()) return;
  for (auto& section : promptSections_) {
    // Must come before the list is cleared, as the request is found through the section's prompt.
    discardRequestOf(*section);
    section->attached = false;
  }
  promptSections_.clear();
  layoutFeed();
  if (host_.loadInitialFeed) host_.loadInitialFeed();
}

void LumoraFeedSections::removeSection(const std::string& requestID) {
  loop_.assertCurrent();
  const auto& prompts = engine_.requestIDToPrompt();
  auto found = prompts.find(requestID);
  if (found == prompts.end()) return;
  if (auto section = sectionOf(found->second.localID, /*fromEnd=*/false)) removePromptSection(section);
}

// Takes the section out of the list at once, while the object lives on until its fade is over.
// Callers pass a pointer of their own and not an element of the list, because `section` is still
// read after the erase.
void LumoraFeedSections::removePromptSection(const std::shared_ptr<FeedPromptSection>& section) {
  loop_.assertCurrent();
  section->alpha = 0;
  // The closure's copy of the pointer keeps the section alive until it is detached.
  loop_.asyncAfter(kRemovalFade, [section] { section->attached = false; });
  std::erase(promptSections_, section);
  discardRequestOf(*section);
  // The erase has already happened, so back() is the last remaining prompt. The engine gets it
  // before the settings update is sent.
  engine_.setLastPrompt(promptSections_.empty() ? std::nullopt
                                                : std::optional<LumoraPrompt>(promptSections_.back()->prompt));
  engine_.sendSettingsUpdate();
  if (promptSections_.empty()) return;
  scrollToSection(*promptSections_.back(), /*toBottom=*/true);
  // The layout runs 300 ms after the removal, 600 ms before the section is detached, and closes
  // the gap because the section is no longer in the list.
  loop_.asyncAfter(kLayoutAfterRemoval, [weak = std::weak_ptr<LumoraFeedSections*>(self_)] {
    if (auto self = weak.lock()) (*self)->layoutFeed();
  });
}

void LumoraFeedSections::scrollToRequest(const std::string& requestID) {
  loop_.assertCurrent();
  const auto& prompts = engine_.requestIDToPrompt();
  auto found = prompts.find(requestID);
  if (found == prompts.end()) return;
  for (const auto& section : promptSections_) {
    if (section->prompt.localID == found->second.localID) scrollToSection(*section, /*toBottom=*/false);
  }
}

void LumoraFeedSections::scrollToSection(const FeedPromptSection& section, bool toBottom) {
  // To the bottom means the section's end meets the viewport's end. With y 500, height 800 and a
  // viewport of 900 the offset is 400; a sum below zero stays at 0, the top of the feed.
  scrollTo(toBottom ? std::max(section.y + section.height - viewport_.scrollViewHeight, 0.0) : section.y);
  if (host_.scrollToSection) host_.scrollToSection(section.prompt.localID, toBottom);
}

void LumoraFeedSections::scrollAboveKeyboard(double viewBottom, double keyboardTop) {
  loop_.assertCurrent();
  // Leaves 12 points between the view and the keyboard. A bottom at 700 and a keyboard at 500
  // scroll by 212; a bottom at 480 gives -8, which counts as 0.
  const double overlap = viewBottom - keyboardTop + 12;
  scrollTo(contentOffsetY_ + std::max(overlap, 0.0));
}

void LumoraFeedSections::endPromptEditing() {
  loop_.assertCurrent();
  for (auto& section : promptSections_) section->endEditing();
}

// Copies the video fields to the first match in the engine's map, the first match in each row's
// images and every matching tile. Only the tiles also take the original prompt.
void LumoraFeedSections::applyImageUpdate(const LumoraImage& update) {
  loop_.assertCurrent();
  for (auto& [id, item] : engine_.photoAssetIDToLumoraImage()) {
    if (sameImageOptional(item.imageURL, update.imageURL)) {
      copyVideoFields(update, item);
      break;
    }
  }
  for (auto& section : promptSections_) {
    for (auto& row : section->imageSections) {
      for (auto& item : row.imageSection.images) {
        if (sameImageOptional(item.imageURL, update.imageURL)) {
          copyVideoFields(update, item);
          break;
        }
      }
      for (auto& tile : row.imageCells) {
        if (!tile->image || !sameImageStrict(tile->image->imageURL, update.imageURL)) continue;
        // A tile is changed by configuring it with an edited copy, not by writing into its image.
        // The other updates below do the same.
        LumoraImage changed = *tile->image;
        copyVideoFields(update, changed);
        changed.originalPrompt = update.originalPrompt;
        tile->configure(changed);
      }
    }
  }
}

void LumoraFeedSections::applyStreamedVideo(const std::string& imageURL, const std::optional<std::string>& postID,
                                            const std::string& videoPath, const std::vector<std::string>& audioPaths,
                                            const std::string& mode, const std::string& modelName) {
  loop_.assertCurrent();
  const std::string base = engine_.assetsServer();
  const std::string videoURL = assetURL(base, videoPath);
  std::vector<std::string> audioURLs;
  for (const auto& path : audioPaths) audioURLs.push_back(assetURL(base, path));
  // One closure serves all three places, so they can't end up with different values. It replaces
  // the audio list, whereas applyStreamedAudio merges into it.
  auto apply = [&](LumoraImage& item) {
    item.videoURL = videoURL;
    item.videoJobId = videoURL;
    item.mode = mode;
    item.modelName = modelName;
    item.audioRemoteURLs = audioURLs;
  };
  for (auto& [id, item] : engine_.photoAssetIDToLumoraImage()) {
    if (sameImageStrict(item.imageURL, imageURL)) {
      apply(item);
      break;
    }
  }
  for (auto& section : promptSections_) {
    for (auto& row : section->imageSections) {
      for (auto& item : row.imageSection.images) {
        if (matchesEvent(item, imageURL, postID)) apply(item);
      }
      for (auto& tile : row.imageCells) {
        if (!tile->image || !matchesEvent(*tile->image, imageURL, postID)) continue;
        LumoraImage changed = *tile->image;
        apply(changed);
        tile->configure(changed);
        // The first matching tile ends the whole call: rows and sections after it aren't visited,
        // and their records stay as they are.
        return;
      }
    }
  }
}

// Walks the same three places as applyStreamedVideo but doesn't stop at the first tile, so every
// tile showing the image gets the progress.
void LumoraFeedSections::applyVideoProgress(const std::string& imageURL, const std::optional<std::string>& postID,
                                            double progress) {
  loop_.assertCurrent();
  for (auto& [id, item] : engine_.photoAssetIDToLumoraImage()) {
    if (sameImageStrict(item.imageURL, imageURL)) {
      item.videoProgress = progress;
      break;
    }
  }
  for (auto& section : promptSections_) {
    for (auto& row : section->imageSections) {
      for (auto& item : row.imageSection.images) {
        if (matchesEvent(item, imageURL, postID)) item.videoProgress = progress;
      }
      for (auto& tile : row.imageCells) {
        if (!tile->image || !matchesEvent(*tile->image, imageURL, postID)) continue;
        LumoraImage changed = *tile->image;
        changed.videoProgress = progress;
        tile->configure(changed);
      }
    }
  }
}

// Matches by video id instead of image URL, so the item must already have its video. Each place
// merges the new URLs into its own list.
void LumoraFeedSections::applyStreamedAudio(const std::string& videoID, const std::vector<std::string>& audioURLs) {
  loop_.assertCurrent();
  auto hasVideo = [&](const LumoraImage& item) { return item.videoID() == videoID; };
  for (auto& [id, item] : engine_.photoAssetIDToLumoraImage()) {
    if (hasVideo(item)) {
      item.audioRemoteURLs = mergeAudioURLs(item.audioRemoteURLs, audioURLs);
      break;
    }
  }
  for (auto& section : promptSections_) {
    for (auto& row : section->imageSections) {
      for (auto& item : row.imageSection.images) {
        if (hasVideo(item)) {
          item.audioRemoteURLs = mergeAudioURLs(item.audioRemoteURLs, audioURLs);
          break;
        }
      }
      for (auto& tile : row.imageCells) {
        if (!tile->image || !hasVideo(*tile->image)) continue;
        LumoraImage changed = *tile->image;
        changed.audioRemoteURLs = mergeAudioURLs(changed.audioRemoteURLs, audioURLs);
        std::string line = "FEED image.audioRemoteURLs: [";
        for (std::size_t i = 0; i < changed.audioRemoteURLs.size(); ++i) {
          // The separator comes before every entry but the first, giving ["a", "b"].
          line += (i ? ", \"" : "\"") + changed.audioRemoteURLs[i] + "\"";
        }
        print(line + "]");
        tile->configure(changed);
      }
    }
  }
}

void LumoraFeedSections::syncLikesWithSavedPosts(const std::vector<LumoraPost>& saved) {
  loop_.assertCurrent();
  auto isSaved = [&](const std::optional<std::string>& url) {
    return std::any_of(saved.begin(), saved.end(),
                       [&](const LumoraPost& post) { return sameImageStrict(post.image.imageURL, url); });
  };
  for (auto& section : promptSections_) {
    for (auto& row : section->imageSections) {
      for (auto& tile : row.imageCells) {
        if (!tile->image) continue;
        const bool liked = isSaved(tile->image->imageURL);
        // Only tiles whose heart differs are touched, so a sync that changes nothing starts no
        // animation.
        if (liked == tile->isLiked) continue;
        // Runs on a later turn of the loop; the copied pointer keeps the tile alive until then.
        loop_.async([tile, liked] { tile->animateHeart(liked); });
      }
    }
  }
}

// The section returned is neither attached nor in the list; applyPrompt and appendSection see to
// that. Without a view factory it has no view of its own, and the feed draws its tiles directly.
std::shared_ptr<FeedPromptSection> LumoraFeedSections::makeSection(const LumoraPrompt& prompt,
                                                                 bool addPlaceholderViews) {
  loop_.assertCurrent();
  auto section = std::make_shared<FeedPromptSection>(prompt, addPlaceholderViews);
  if (!host_.views) return section;
  // The section owns its view and the view is given these calls, so a strong pointer here could
  // keep the two alive through each other.
  std::weak_ptr<FeedPromptSection> weakSection = section;
  FeedSectionCalls calls{
      .didSelectImage = host_.didTapImage,
      .didTapDelete =
          [weak = std::weak_ptr<LumoraFeedSections*>(self_), weakSection] {
            auto self = weak.lock();
            auto removed = weakSection.lock();
            if (self && removed) (*self)->removePromptSection(removed);
          }};
  section->sectionView = host_.views.make(*section, std::move(calls));
  return section;
}

// Doesn't lay out, so several sections can be added in a row before one call to layoutFeed.
void LumoraFeedSections::appendSection(std::shared_ptr<FeedPromptSection> section) {
  loop_.assertCurrent();
  section->attached = true;
  promptSections_.push_back(std::move(section));
}

// Unlike clearFeed, this discards no requests and starts no load. It also lets go of the spare
// tiles.
void LumoraFeedSections::removeAll() {
  loop_.assertCurrent();
  for (auto& section : promptSections_) section->attached = false;
  promptSections_.clear();
  reusableImageViews_.clear();
}

// Stacks the sections under the strip, each starting where the one before ends. With a view 1000
// wide, content 700 wide and a strip of 120, x is 150 and the first section starts at y 120.
// Without a strip the sections start at 0 and `stripFrame_` keeps its last value.
void LumoraFeedSections::layoutFeed() {
  loop_.assertCurrent();
  contentWidth_ = viewport_.viewWidth;
  if (host_.gate && host_.gate(kNarrowContentGate)) contentWidth_ = std::min(contentWidth_, kNarrowContentWidth);
  const double middle = viewport_.viewWidth / 2;
  const std::optional<double> strip = host_.stripHeight ? host_.stripHeight() : std::nullopt;
  double y = 0;
  if (strip) {
    stripFrame_ = Frame{middle - contentWidth_ / 2, 0, contentWidth_, *strip};
    y = *strip;
  }
  spinnerTop_ = y + 100;
  for (auto& section : promptSections_) {
    section->width = contentWidth_;
    // The height depends on the width, and the next section's `y` depends on this height.
    section->height = section->fittingHeight(contentWidth_);
    section->x = middle - contentWidth_ / 2;
    section->y = y;
    y += section->height;
  }
  contentHeight_ = y;
  errorBoxCenterY_ = strip.value_or(0) + 100;
}

void LumoraFeedSections::updateLayoutForScroll() {
  loop_.assertCurrent();
  for (auto& section : promptSections_) {
    // The offset is passed relative to the section: at 900 with the section at 600 it is 300, and
    // it is negative for a section that starts further down.
    section->updateLayoutForScroll(contentOffsetY_ - section->y, viewport_.scrollViewHeight);
  }
}

std::shared_ptr<FeedTile> LumoraFeedSections::dequeueImageView() {
  loop_.assertCurrent();
  if (reusableImageViews_.empty()) return std::make_shared<FeedTile>();
  auto tile = std::move(reusableImageViews_.back());
  reusableImageViews_.pop_back();
  // The reset happens when a tile is taken out, not when it is handed back, so a spare tile keeps
  // its old content until it is reused.
  tile->resetContent();
  return tile;
}

void LumoraFeedSections::recycleImageView(std::shared_ptr<FeedTile> tile) {
  loop_.assertCurrent();
  reusableImageViews_.push_back(std::move(tile));
}

}  // namespace zorb::imagegen
