// LightboxPromptSections: the prompt sections of a lightbox, oldest first:
// the item's own prompt, then the newer prompts sent from the lightbox,
// each with its rows of tiles. It answers the sections (tiles from a pool,
// their pictures, videos, favourites and deletion), makes the first request
// for the prompt's images once the feed is connected, asks for more near
// the end of the scroll, and takes new prompts and rows from the feed.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. The sections hold it weakly, through the lightbox.
//
//   lightbox->prompts().build(prompt);
//   EXPECT_EQ(lightbox->prompts().sections().size(), 2u);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/viewer/lumora_prompt_section.h"
#include "app/models/imagegen/lumora_image_section.h"
#include "platform/runtime/cancellable.h"

namespace zorb::ui {
class ScrollView;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxPromptSections : public LumoraPromptSectionDelegate {
 public:
  explicit LightboxPromptSections(LumoraLightboxViewController& lightbox);

  // Oldest first.
  const std::vector<std::shared_ptr<LumoraPromptSection>>& sections() const { return sections_; }
  // The header of the first prompt section; none without a section.
  std::shared_ptr<LumoraPromptBreakView> promptView() const {
    return sections_.empty() ? nullptr : sections_.front()->promptView();
  }
  bool hasMadeInitialRequest() const { return hasMadeInitialRequest_; }

  // A prompt from the feed: the screen on top takes it first; the newest
  // section takes its own prompt again, and a new one truncates the older
  // sections. False for an image-edit prompt.
  bool build(const LumoraPrompt& prompt);
  // A row from the feed, for the section of its prompt.
  bool appendImageSection(const LumoraImageSection& section);
  // A request whose prompt section is to go.
  void deleteRequestIDSection(const std::string& requestID);
  void remove(const std::shared_ptr<LumoraPromptSection>& section);
  void forceStopEditing();

  // Tiles come from the pool first (last in, first out), then new ones.
  std::shared_ptr<LumoraImageView> dequeueReusableImageView();
  void recycleImageView(std::shared_ptr<LumoraImageView> tile);
  const std::vector<std::shared_ptr<LumoraImageView>>& reusableImageViews() const { return reusable_; }
  // The first tile of the sections that shows the item, or a new empty view.
  std::shared_ptr<ui::View> tileViewForImage(const LumoraImage& item) const;
  void forEachTile(const std::function<void(LumoraImageSectionView& row, LumoraImageView& tile)>& visit) const;

  // The first request for the prompt's images, once the feed is connected;
  // a feed that is not connected (closed when its page went away, the
  // viewer opened from the library) is asked to connect.
  void makeInitialRequest();
  // More images when the scroll nears the end of the tiles.
  void loadMoreIfNeeded(ui::ScrollView& scroll);

  // ---- LumoraPromptSectionDelegate ----
  void promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt& prompt) override;
  std::shared_ptr<LumoraImageView> promptSectionDequeueImageView() override { return dequeueReusableImageView(); }
  void promptSectionRecycleImageView(std::shared_ptr<LumoraImageView> tile) override {
    recycleImageView(std::move(tile));
  }
  std::optional<ui::Image> promptSectionLoadImage(const LumoraImage& image) override;
  void promptSectionLoadVideo(const LumoraImage& image, std::function<void(std::optional<std::string>)> done) override;
  bool promptSectionIsImageSaved(const LumoraImage& image) override;
  void promptSectionSaveImage(const LumoraImage& image) override;
  void promptSectionUnsaveImage(const LumoraImage& image) override;
  void promptSectionSaveToPhotos(const LumoraImage& image, const ui::Image& picture) override;
  void promptSectionDidTapDelete(LumoraPromptSection& section) override;
  void promptSectionMakeVideo(const LumoraImage& image) override;
  void promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) override;

  // The first section, from the item's own prompt (none without one).
  void makeFirstSection();
  // Sets the sections' delegate; the lightbox is shared by now.
  void adopt(const std::weak_ptr<LumoraPromptSectionDelegate>& self);

 private:
  void publishLastPrompt();

  LumoraLightboxViewController& lightbox_;
  std::weak_ptr<LumoraPromptSectionDelegate> self_;
  std::vector<std::shared_ptr<LumoraPromptSection>> sections_;
  std::vector<std::shared_ptr<LumoraImageView>> reusable_;
  bool hasMadeInitialRequest_ = false;
  std::optional<runtime::Cancellable> connectionWait_;
};

}  // namespace zorb::imagegen
