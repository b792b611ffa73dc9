// LumoraPromptSection: one prompt of the feed or the viewer with what it
// produced: the prompt header on top, one row of tiles per image section
// (in the order they came), and, when asked for at creation, a row of six
// placeholder tiles below them, pulsing while a picture of the prompt is
// still coming and still once all that came are drawn.
//
// The header is sticky: while the section scrolls through the visible area
// it stays at the visible top until the section's end pushes it out (22
// points above the end). Above `promptStickyTopThreshold` the header is
// inset by `promptContentInsets` (room for the lightbox's buttons). A prompt
// edited in the header is sent again as a new prompt with the upsampler
// skipped. Tile events and the header's delete go to the delegate.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto section = std::make_shared<LumoraPromptSection>(engine, prompt, true);
//   section->delegate = lightbox;
//   section->addImageSection(imageSection);
//   section->updateLayoutForScroll(visibleRectInSection);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/lumora_image_section_view.h"
#include "app/imagegen/viewer/lumora_prompt_break_view.h"
#include "app/models/imagegen/lumora_image_section.h"

namespace zorb::ui {
class Timeline;
class ViewAnimator;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraPromptSection;

class LumoraPromptSectionDelegate {
 public:
  virtual ~LumoraPromptSectionDelegate() = default;
  virtual void promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt& prompt) = 0;
  virtual void promptSectionDidDoubleTapImage(const LumoraImage&, const LumoraPrompt&) {}
  // A tile from the owner's pool or a new one; none: the row stays empty.
  virtual std::shared_ptr<LumoraImageView> promptSectionDequeueImageView() = 0;
  virtual void promptSectionRecycleImageView(std::shared_ptr<LumoraImageView>) {}
  virtual std::optional<ui::Image> promptSectionLoadImage(const LumoraImage&) { return std::nullopt; }
  virtual void promptSectionLoadVideo(const LumoraImage&, std::function<void(std::optional<std::string>)> done) {
    done(std::nullopt);
  }
  virtual bool promptSectionIsImageSaved(const LumoraImage&) { return false; }
  virtual void promptSectionSaveImage(const LumoraImage&) {}
  virtual void promptSectionUnsaveImage(const LumoraImage&) {}
  virtual void promptSectionSaveToPhotos(const LumoraImage&, const ui::Image&) {}
  virtual void promptSectionDidTapDelete(LumoraPromptSection&) {}
  virtual void promptSectionMakeVideo(const LumoraImage&) {}
  virtual void promptSectionMakeVideoWithMode(const LumoraImage&, const std::string&) {}
};

// What a section uses of the engine.
struct PromptSectionEngine {
  // Out of line: its handlers are copied and destroyed by code compiled once.
  PromptSectionEngine();
  PromptSectionEngine(const PromptSectionEngine&);
  PromptSectionEngine(PromptSectionEngine&&) noexcept;
  PromptSectionEngine& operator=(const PromptSectionEngine&);
  PromptSectionEngine& operator=(PromptSectionEngine&&) noexcept;
  ~PromptSectionEngine();

  PromptHeaderEngine header;
  // Runs the header's spring animations; none: changes apply at once.
  ui::Timeline* timeline = nullptr;
  std::function<std::optional<LumoraPrompt>()> lastPrompt;
  // Makes the prompt the current one and sends it as a text request.
  std::function<void(const LumoraPrompt& prompt, const std::string& requestID)> sendPrompt;
  std::function<void(bool)> setEditingPrompt;
  std::function<void()> startConnectionIfNotConnected;
  std::function<void(const std::string& name, const std::map<std::string, std::optional<std::string>>&)> record;
};

class LumoraPromptSection : public ui::View,
                            public LumoraPromptBreakViewDelegate,
                            public LumoraImageSectionViewDelegate {
 public:
  static constexpr int kPlaceholderCount = 6;
  static constexpr double kPromptSpacing = 8;
  static constexpr double kStickyBottomGap = 22;

  LumoraPromptSection(PromptSectionEngine engine, LumoraPrompt prompt, bool addPlaceholderViews);
  std::string className() const override { return "LumoraPromptSection"; }

  std::weak_ptr<LumoraPromptSectionDelegate> delegate;
  LumoraPrompt prompt;
  double promptStickyTopThreshold = 0;
  ui::EdgeInsets promptContentInsets;
  bool isTruncated = false;
  bool isInitialFeed = false;

  bool isContentAdjusted() const { return isContentAdjusted_; }
  double promptOffset() const { return promptOffset_; }
  bool addPlaceholderViews() const { return addPlaceholderViews_; }
  const std::shared_ptr<LumoraPromptBreakView>& promptView() const { return promptView_; }
  const std::vector<std::shared_ptr<LumoraImageSectionView>>& imageSections() const { return imageSections_; }
  const LumoraImageSection& placeholderSection() const { return placeholderSection_; }
  // Made on first use.
  const std::shared_ptr<LumoraImageSectionView>& placeholderSectionView();

  // A new or changed image section of this prompt: the row of the same id
  // takes it, else a new row is added.
  virtual void addImageSection(const LumoraImageSection& section);
  // `visible`: the visible rectangle in the section's coordinates.
  virtual void updateLayoutForScroll(const ui::Rect& visible);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;

  // Header.
  void promptBreakViewDidBeginEditing(LumoraPromptBreakView& header) override;
  void promptBreakViewDidEndEditing(LumoraPromptBreakView& header) override;
  void promptBreakViewDidSubmitText(const std::string& text) override;
  void promptBreakViewDidTapDelete() override;

  // Rows.
  void imageSectionViewDidTapImage(const LumoraImage& item) override;
  void imageSectionViewDidDoubleTapImage(const LumoraImage& item) override;
  std::shared_ptr<LumoraImageView> imageSectionViewDequeueImageView() override;
  std::optional<ui::Image> imageSectionViewLoadImage(const LumoraImage& item) override;
  void imageSectionViewLoadVideo(const LumoraImage& item, std::function<void(std::optional<std::string>)> done) override;
  bool imageSectionViewIsImageLiked(const LumoraImage& item) override;
  void imageSectionViewLikeImage(const LumoraImage& item) override;
  void imageSectionViewUnlikeImage(const LumoraImage& item) override;
  void imageSectionViewSaveImage(const LumoraImage& item, const ui::Image& picture) override;
  void imageSectionViewMakeVideo(const LumoraImage& item) override;
  void imageSectionViewMakeVideoWithMode(const LumoraImage& item, const std::string& mode) override;

 private:
  bool hasPromptText() const { return !prompt.prompt.empty(); }
  ui::Size collapsedHeaderSize(double width, double height) const;
  void layoutPromptView();
  void setEditingAppearance(bool editing, double opacity);
  // A spring of `mass` (stiffness 300, damping 50) running `changes`.
  void springAnimate(double mass, std::function<void()> changes);
  std::weak_ptr<LumoraPromptSection> weakSelf();
  void wire();
  // The placeholder row pulses while a picture of the prompt is still
  // coming (none arrived yet, or one still being drawn) and holds still
  // otherwise.
  void updatePlaceholderPulse();

  PromptSectionEngine engine_;
  bool addPlaceholderViews_;
  LumoraImageSection placeholderSection_;
  std::shared_ptr<LumoraImageSectionView> placeholderSectionView_;
  std::shared_ptr<LumoraPromptBreakView> promptView_;
  std::vector<std::shared_ptr<LumoraImageSectionView>> imageSections_;
  bool isContentAdjusted_ = false;
  double promptOffset_ = kPromptSpacing;
  bool wired_ = false;
  std::shared_ptr<ui::ViewAnimator> animator_;
};

}  // namespace zorb::imagegen
