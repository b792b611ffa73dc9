// LumoraFeedSections: the prompt sections of the feed screen and what the
// engine's and the conversation store's events do to them: new prompts
// (older sections truncated), image sections, media, video, progress,
// audio and like updates, removal, clearing, scrolling, the tile pool and
// the one layout pass that stacks everything under the camera-roll strip.
//
// Prompts are identified by `localID`; request ids lead to prompts through
// the engine's `requestIDToPrompt`; media items by `imageURL` with the
// optional or strict rule each operation names (feed_media_matching.h).
// A stacked screen above the feed (library, lightbox) is offered prompts and
// image sections first and takes them over when it accepts them.
//
// Threading: main loop only; delayed work (the fade of a removed section,
// the layout after a removal, like updates) is posted to the loop.
// Ownership: the feed screen owns it; the engine is borrowed.
//
//   LumoraFeedSections sections(loop, engine, host);
//   sections.applyPrompt(prompt);
//   sections.applyImageSection(imageSection);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/feed/feed_engine.h"
#include "app/imagegen/feed/feed_prompt_section.h"
#include "app/imagegen/feed/lumora_stack_view_controller.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

class LumoraFeedSections final : public FeedTileSource {
 public:
  static constexpr double kNarrowContentWidth = 700;
  static constexpr std::string_view kNarrowContentGate = "ios_lumora_ipad_narrow_content_enabled";

  struct Host {
    // The stacked screen the feed presents, or null.
    std::function<LumoraStackViewController*()> presentedStack;
    // A first-page load of the initial feed is running.
    std::function<bool()> initialLoadRunning;
    std::function<void()> loadInitialFeed;
    std::function<bool(std::string_view gate)> gate;
    // The camera-roll strip's measured height, when known.
    std::function<std::optional<double>()> stripHeight;
    // Standard error.
    std::function<void(std::string_view)> print;
    // The sections' views (none: the records are drawn), and where a tap
    // on one of their tiles goes.
    FeedSectionViews views;
    std::function<void(const LumoraImage&)> didTapImage;
    // Scrolls the shown feed, animated, so that the top (or the bottom) of
    // the prompt's section meets the top (or the bottom) of the visible
    // area, within the content.
    std::function<void(const std::string& localID, bool toBottom)> scrollToSection;
  };

  // The screen's geometry the layout reads.
  struct Viewport {
    double viewWidth = 390;
    double viewHeight = 844;
    double scrollViewHeight = 844;
    double bottomInset = 0;
    // The error box's fitting height.
    double errorBoxHeight = 120;
  };

  LumoraFeedSections(runtime::MainLoop& loop, FeedEngine& engine, Host host);
  ~LumoraFeedSections() override;

  void applyPrompt(const LumoraPrompt& prompt);
  void applyImageSection(const LumoraImageSection& section);
  void clearFeed();
  void removeSection(const std::string& requestID);
  void removePromptSection(const std::shared_ptr<FeedPromptSection>& section);
  void scrollToRequest(const std::string& requestID);
  // The view's bottom and the keyboard's top, both in the screen's view.
  void scrollAboveKeyboard(double viewBottom, double keyboardTop);
  void endPromptEditing();
  void applyImageUpdate(const LumoraImage& update);
  void applyStreamedVideo(const std::string& imageURL, const std::optional<std::string>& postID,
                          const std::string& videoPath, const std::vector<std::string>& audioPaths,
                          const std::string& mode, const std::string& modelName);
  void applyVideoProgress(const std::string& imageURL, const std::optional<std::string>& postID, double progress);
  void applyStreamedAudio(const std::string& videoID, const std::vector<std::string>& audioURLs);
  void syncLikesWithSavedPosts(const std::vector<LumoraPost>& saved);

  // A new section of the prompt, with its view when views are handed in.
  std::shared_ptr<FeedPromptSection> makeSection(const LumoraPrompt& prompt, bool addPlaceholderViews);
  // Appends a section built elsewhere (the initial feed's pages).
  void appendSection(std::shared_ptr<FeedPromptSection> section);
  // Detaches every section and empties the pool (the screen's reload).
  void removeAll();
  void layoutFeed();
  // Gives every section the visible part of the scroll view.
  void updateLayoutForScroll();

  // Tile pool.
  std::shared_ptr<FeedTile> dequeueImageView() override;
  void recycleImageView(std::shared_ptr<FeedTile> tile) override;

  const std::vector<std::shared_ptr<FeedPromptSection>>& promptSections() const { return promptSections_; }
  const std::vector<std::shared_ptr<FeedTile>>& reusableImageViews() const { return reusableImageViews_; }
  Viewport& viewport() { return viewport_; }

  // Layout results.
  double contentWidth() const { return contentWidth_; }
  double contentHeight() const { return contentHeight_; }
  // The strip container's frame (top, centred); none until it had a height.
  struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
  };
  const std::optional<Frame>& stripFrame() const { return stripFrame_; }
  double spinnerTop() const { return spinnerTop_; }
  double errorBoxCenterY() const { return errorBoxCenterY_; }
  double contentOffsetY() const { return contentOffsetY_; }
  void setContentOffsetY(double y) { contentOffsetY_ = y; }

 private:
  std::shared_ptr<FeedPromptSection> sectionOf(const std::string& localID, bool fromEnd) const;
  void discardRequestOf(const FeedPromptSection& section);
  void scrollTo(double y) { contentOffsetY_ = y; }
  // Scrolls to the top (or bottom) of a section: the model's offset and
  // the shown feed.
  void scrollToSection(const FeedPromptSection& section, bool toBottom);
  void print(std::string_view line) const {
    if (host_.print) host_.print(line);
  }

  runtime::MainLoop& loop_;
  FeedEngine& engine_;
  Host host_;
  Viewport viewport_;
  std::vector<std::shared_ptr<FeedPromptSection>> promptSections_;
  std::vector<std::shared_ptr<FeedTile>> reusableImageViews_;
  double contentWidth_ = 0;
  double contentHeight_ = 0;
  std::optional<Frame> stripFrame_;
  double spinnerTop_ = 200;
  double errorBoxCenterY_ = 0;
  double contentOffsetY_ = 0;
  std::shared_ptr<LumoraFeedSections*> self_;
};

}  // namespace zorb::imagegen
