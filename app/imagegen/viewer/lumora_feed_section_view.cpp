/*
 * Adapts one feed record to one LumoraPromptSection and answers that section's tile events. The
 * feed pushes records in through update, which compares them with what was last shown and touches
 * only the rows that differ; measuring and scrolling go straight to the section. Events come back
 * through the delegate methods, which call either the feed's calls or the services. The services
 * and the pool of spare tiles sit in one shared object that the factory's closure and its views
 * hold together. A view must be started after construction, or its section has no delegate to ask
 * for tiles or pictures.
 */
#include "app/imagegen/viewer/lumora_feed_section_view.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"

namespace zorb::imagegen {

namespace {

// What the sections of one feed share: the services and the tile pool.
struct FeedSectionShared {
  LightboxServices services;
  std::vector<std::shared_ptr<LumoraImageView>> reusableImageViews;
};

// Whether a row shows `section` already, as far as its tiles can tell.
bool sameItems(const LumoraImageSection& a, const LumoraImageSection& b) {
  if (a.id != b.id || a.images.size() != b.images.size()) return false;
  // Compared by position, so the same images in another order count as a changed row.
  for (std::size_t i = 0; i < a.images.size(); ++i) {
    const LumoraImage& x = a.images[i];
    const LumoraImage& y = b.images[i];
    // These fields are compared by name beside operator==, so a step in progress or a newly
    // arrived local video refreshes the row whatever that operator covers.
    if (!(x == y) || x.imageURL != y.imageURL || x.progress != y.progress || x.isModerated != y.isModerated ||
        x.videoURL != y.videoURL || x.localVideoURL != y.localVideoURL || x.videoProgress != y.videoProgress ||
        x.audioRemoteURLs != y.audioRemoteURLs) {
      return false;
    }
  }
  return true;
}

class LumoraFeedSectionView final : public FeedSectionView,
                                    public LumoraPromptSectionDelegate,
                                    public std::enable_shared_from_this<LumoraFeedSectionView> {
 public:
  LumoraFeedSectionView(std::shared_ptr<FeedSectionShared> shared, const FeedPromptSection& record,
                        FeedSectionCalls calls)
      : shared_(std::move(shared)),
        calls_(std::move(calls)),
        section_(std::make_shared<LumoraPromptSection>(shared_->services.prompts.promptSection, record.prompt,
                                                       record.hasPlaceholderRow)) {}

  // Not done in the constructor, because weak_from_this is still empty until make_shared has
  // finished.
  void start() { section_->delegate = weak_from_this(); }

  std::shared_ptr<ui::View> view() const override { return section_; }

  void update(const FeedPromptSection& record) override {
    recordFrame_ = ui::Rect{record.x, record.y, record.width, record.height};
    section_->isInitialFeed = record.isInitialFeed;
    // The section's prompt carries headerText in place of the record's own prompt text, so the
    // comparison is with headerText. Comparing with record.prompt.prompt would refresh the header
    // on every update whenever the two texts differ.
    if (section_->prompt.prompt != record.headerText || section_->prompt.localID != record.prompt.localID) {
      section_->prompt = record.prompt;
      section_->prompt.prompt = record.headerText;
      section_->promptView()->updatePromptText(section_->prompt);
    }
    for (std::size_t i = 0; i < record.imageSections.size(); ++i) {
      const LumoraImageSection& items = record.imageSections[i].imageSection;
      // shown_ runs parallel to the record's rows. With two rows shown and three in the record,
      // unchanged rows 0 and 1 are skipped and row 2 is added and appended.
      if (i < shown_.size() && sameItems(shown_[i], items)) continue;
      section_->addImageSection(items);
      if (i < shown_.size()) {
        shown_[i] = items;
      } else {
        shown_.push_back(items);
      }
    }
    // Truncation goes one way here: once set it stays, and the placeholder row is taken out only
    // at that change.
    if (record.isTruncated && !section_->isTruncated) {
      section_->isTruncated = true;
      if (section_->placeholderSectionView()->superview()) section_->placeholderSectionView()->removeFromSuperview();
    }
    if (section_->isTruncated) {
      // The rows keep as many tiles as the feed's record of them.
      const auto& rows = section_->imageSections();
      for (std::size_t i = 0; i < rows.size() && i < record.imageSections.size(); ++i) {
        const auto& kept = record.imageSections[i];
        // The clamp to zero comes before the cast, since a negative prefixSeen would turn into a
        // huge size_t. Four cells with prefixSeen 6 keep 6; four cells with -1 keep 4.
        const std::size_t count =
            std::max(kept.imageCells.size(), static_cast<std::size_t>(std::max(kept.prefixSeen, 0)));
        // A row already cut to this count is left alone, so repeated updates with the same record
        // do not set it up again.
        if (rows[i]->isTruncated() && rows[i]->prefixSeen == count) continue;
        rows[i]->prefixSeen = count;
        rows[i]->setSection();
      }
    }
    section_->setNeedsLayout();
  }

  double fittingHeight(double width) override {
    // The height is left unbounded so that only the width constrains the measurement.
    return section_->sizeThatFits({width, std::numeric_limits<double>::max()}).height;
  }

  void updateLayoutForScroll(double top, double height) override {
    // Not yet placed by the feed's drawing: the record's frame, so that the
    // rows' frames are known.
    if (!section_->superview() && recordFrame_) section_->setFrame(*recordFrame_);
    section_->layoutIfNeeded();
    // The visible window is in the section's own coordinates; top is measured from the section's
    // upper edge.
    section_->updateLayoutForScroll(ui::Rect{0, top, section_->bounds().width(), height});
  }

  void endEditing() override { section_->promptView()->endEditing(); }

  // ---- The feed's answers to its sections ----
  void promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt&) override {
    if (calls_.didSelectImage) calls_.didSelectImage(image);
  }
  std::shared_ptr<LumoraImageView> promptSectionDequeueImageView() override {
    auto& pool = shared_->reusableImageViews;
    if (!pool.empty()) {
      // The pool is shared, so this tile may last have shown an item of another section; it is
      // reset before it is handed out.
      auto tile = std::move(pool.back());
      pool.pop_back();
      tile->resetContent();
      return tile;
    }
    // The result is null when the pool is empty and no tile maker is set.
    return services().prompts.makeTile ? services().prompts.makeTile() : nullptr;
  }
  void promptSectionRecycleImageView(std::shared_ptr<LumoraImageView> tile) override {
    if (tile) shared_->reusableImageViews.push_back(std::move(tile));
  }
  std::optional<ui::Image> promptSectionLoadImage(const LumoraImage& image) override {
    // A picture in the engine's cache comes before the call returns; one
    // that comes later configures the tiles that show the item again.
    struct Answer {
      std::optional<ui::Image> picture;
      bool returned = false;
    };
    // Held by both this call and the callback, because the callback may run after this method has
    // returned.
    auto answer = std::make_shared<Answer>();
    if (services().media.loadImage) {
      services().media.loadImage(image, [answer, weak = weak_from_this(), image](std::optional<ui::Image> p) {
        // Still false means the loader answered inside the call, so the picture can be returned
        // directly.
        if (!answer->returned) {
          answer->picture = std::move(p);
          return;
        }
        // A late picture is not handed over itself; it only makes the matching tiles configure
        // again. A late failure, or a view that is gone, changes nothing.
        if (auto self = weak.lock(); self && p) self->reconfigure(image);
      });
    }
    // Must follow the loadImage call: set earlier, it would send an immediate answer down the late
    // path and this method would return no picture.
    answer->returned = true;
    return std::move(answer->picture);
  }
  void promptSectionLoadVideo(const LumoraImage& image,
                              std::function<void(std::optional<std::string>)> done) override {
    // done is called at once with no file, so the caller is not left waiting.
    if (!image.videoURL || !services().media.loadVideo) return done(std::nullopt);
    std::optional<std::string> postID;
    // Relies on associatedPostID having a value whenever associatedPost is set.
    if (image.associatedPost) postID = *image.associatedPostID();
    services().media.loadVideo(*image.videoURL, postID, std::move(done));
  }
  bool promptSectionIsImageSaved(const LumoraImage& image) override {
    return services().favorites.savedPosts &&
           LightboxPhotoSaving::isImageSaved(image, services().favorites.savedPosts());
  }
  void promptSectionSaveImage(const LumoraImage& image) override {
    if (services().favorites.saveImage) services().favorites.saveImage(image, false);
  }
  void promptSectionUnsaveImage(const LumoraImage& image) override {
    if (services().favorites.unsaveImage) services().favorites.unsaveImage(image);
  }
  void promptSectionSaveToPhotos(const LumoraImage& image, const ui::Image& picture) override {
    auto saving = services().media.photoSaving;
    if (!saving || !saving->checkPhotoLibraryPermission(nullptr)) return;
    runtime::spawnDetached(*services().loop, saving->saveImageToPhotos(image, picture));
  }
  void promptSectionDidTapDelete(LumoraPromptSection&) override {
    if (calls_.didTapDelete) calls_.didTapDelete();
  }
  void promptSectionMakeVideo(const LumoraImage& image) override { makeVideo(image, std::nullopt); }
  void promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) override {
    makeVideo(image, mode);
  }

 private:
  const LightboxServices& services() const { return shared_->services; }
  void makeVideo(const LumoraImage& image, const std::optional<std::string>& mode) {
    // Asking for a video also saves the picture as a favourite, before generation starts.
    if (services().favorites.saveImage) services().favorites.saveImage(image, false);
    if (services().generation.makeVideo) services().generation.makeVideo(image, mode, "feed");
  }
  void reconfigure(const LumoraImage& item) {
    for (const auto& row : section_->imageSections()) {
      for (const auto& tile : row->imageCells()) {
        // Matched by address, as several tiles may show the same picture; an item without an
        // address matches none.
        if (tile->image() && item.imageURL && tile->image()->imageURL == item.imageURL) {
          // Uses the item the tile holds now, not the one captured with the request, whose other
          // fields may be older.
          tile->configure(*tile->image(), true);
        }
      }
    }
  }

  std::shared_ptr<FeedSectionShared> shared_;
  FeedSectionCalls calls_;
  std::shared_ptr<LumoraPromptSection> section_;
  // The frame of the record the view last showed (the record itself moves
  // with the feed's list).
  std::optional<ui::Rect> recordFrame_;
  // The items each row was last given.
  std::vector<LumoraImageSection> shown_;
};

}  // namespace

FeedSectionViews lumoraFeedSectionViews(LightboxServices services) {
  // Lives as long as the factory closure or one of the views made by it, so views may outlast the
  // FeedSectionViews value.
  auto shared = std::make_shared<FeedSectionShared>();
  shared->services = std::move(services);
  FeedSectionViews views;
  views.make = [shared](const FeedPromptSection& record, FeedSectionCalls calls) -> std::shared_ptr<FeedSectionView> {
    auto view = std::make_shared<LumoraFeedSectionView>(shared, record, std::move(calls));
    view->start();
    return view;
  };
  return views;
}

}  // namespace zorb::imagegen
