// Going deeper from a lightbox: a tile's item in a lightbox on top (with the
// close button), an image of the edit conversation in a lightbox of its
// own, the answers to the lightboxes and the library this one presents;
// and the services of its tiles: the pool, favourites, saved-post lookups,
// saving a tile's picture and its video button.
#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::imagegen {

namespace {

// Compares urls only. Two images without a url do not count as the same, so an item lacking one
// matches no tile.
bool isSameImage(const LumoraImage& a, const LumoraImage& b) { return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL; }

}  // namespace

// ---- Tiles ----

std::shared_ptr<LumoraImageView> LumoraLightboxViewController::dequeueReusableImageView() {
  // Takes the tile recycled last and returns it as it was left, with nothing reset here. With an
  // empty pool the service makes a new one, or the result is null if there is no such service.
  if (!reusableImageViews_.empty()) {
    auto tile = std::move(reusableImageViews_.back());
    reusableImageViews_.pop_back();
    return tile;
  }
  return services_.prompts.makeTile ? services_.prompts.makeTile() : nullptr;
}

void LumoraLightboxViewController::recycleImageView(std::shared_ptr<LumoraImageView> tile) {
  // The pool takes ownership and does not look for duplicates, so a tile must be given back only
  // once or it would be handed out twice.
  if (tile) reusableImageViews_.push_back(std::move(tile));
}

void LumoraLightboxViewController::favoriteItem(const LumoraImage& item) {
  // Whether a video is showing is read at the moment of saving.
  if (services_.favorites.saveImage) services_.favorites.saveImage(item, videoModel_->isShowingVideo.value());
}

bool LumoraLightboxViewController::isImageSaved(const LumoraImage& item) const {
  return services_.favorites.savedPosts && LightboxPhotoSaving::isImageSaved(item, services_.favorites.savedPosts());
}

// Finds the view a zoom transition starts from. The first tile with the same url wins; if none
// matches, a new empty view is returned, so the caller never gets null.
std::shared_ptr<ui::View> LumoraLightboxViewController::tileViewForImage(const LumoraImage& item) const {
  for (const auto& section : promptSections_) {
    for (const auto& row : section->imageSections()) {
      for (const auto& tile : row->imageCells()) {
        if (tile->image() && isSameImage(*tile->image(), item)) return tile;
      }
    }
  }
  return ui::View::make();
}

std::optional<ui::Image> LumoraLightboxViewController::promptSectionLoadImage(const LumoraImage& image) {
  std::optional<ui::Image> picture;
  // Cached pictures arrive before the call returns; others are not waited for.
  if (services_.media.loadImage)
    services_.media.loadImage(image, [&picture](std::optional<ui::Image> p) { picture = std::move(p); });
  return picture;
}

void LumoraLightboxViewController::promptSectionUnsaveImage(const LumoraImage& image) {
  if (services_.favorites.unsaveImage) services_.favorites.unsaveImage(image);
}

void LumoraLightboxViewController::promptSectionSaveToPhotos(const LumoraImage& image, const ui::Image& picture) {
  auto saving = services_.media.photoSaving;
  // Permission is checked before anything starts; a refusal ends the call without saving.
  if (!saving || !saving->checkPhotoLibraryPermission(actionsView()->saveButton().get())) return;
  spawn(saving->saveImageToPhotos(image, picture));
}

void LumoraLightboxViewController::promptSectionDidTapDelete(LumoraPromptSection& section) {
  // The caller passes a reference while removal takes the list's shared pointer, so the section is
  // looked up by address. One that is not in the list is ignored.
  auto found = std::find_if(promptSections_.begin(), promptSections_.end(),
                            [&](const auto& candidate) { return candidate.get() == &section; });
  if (found != promptSections_.end()) removePromptSection(*found);
}

void LumoraLightboxViewController::promptSectionMakeVideo(const LumoraImage& image) {
  // The picture is saved as a still image (false) before the video is requested. No mode is passed
  // here; the variant below differs only in naming one.
  if (services_.favorites.saveImage) services_.favorites.saveImage(image, false);
  if (services_.generation.makeVideo) services_.generation.makeVideo(image, std::nullopt, "rabbithole");
}

void LumoraLightboxViewController::promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) {
  if (services_.favorites.saveImage) services_.favorites.saveImage(image, false);
  if (services_.generation.makeVideo) services_.generation.makeVideo(image, mode, "rabbithole");
}

// ---- Nested lightboxes ----

void LumoraLightboxViewController::promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt&) {
  openNestedLightbox(image);
}

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::makeChild(const LumoraImage& item,
                                                                                     bool hasParent) {
  // The child shares this lightbox's services and starts with the item's current saved state.
  auto child = make(services_, item, isImageSaved(item), hasParent);
  const bool fullScreen = services_.checkGate && services_.checkGate(kModalPresentationGate);
  child->modalPresentationStyle = fullScreen ? ui::ModalPresentationStyle::fullScreen
                                             : ui::ModalPresentationStyle::overFullScreen;
  // Makes this lightbox the one that hears of the child's likes, unlikes and closing, handled in
  // the lightboxDid methods below.
  child->delegate = weakSelf();
  return child;
}

// Opens a tile's item on top of this lightbox. Null means nothing was opened: the tap ended an
// edit, the item is moderated or not far enough along, or something is already presented.
std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::openNestedLightbox(const LumoraImage& item) {
  if (services_.prompts.isEditingPrompt && services_.prompts.isEditingPrompt()) {
    // A tap while a prompt is edited only ends the editing.
    if (services_.prompts.forceStopEditing) services_.prompts.forceStopEditing();
    if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
    return nullptr;
  }
  // Comes before the progress test, so a moderated item shows its message even while unfinished.
  if (item.isModerated) {
    LumoraToastMessage toast;
    toast.message = "Image is moderated";
    toast.moderatedPrompt = item.prompt.prompt;
    if (services_.screens.showErrorMessage) services_.screens.showErrorMessage(toast);
    return nullptr;
  }
  if (item.progress <= kOpenProgress || presentedViewController()) return nullptr;
  if (services_.screens.setInputFocused) services_.screens.setInputFocused(false);
  // Undone by lightboxDidClose, which passes true once the nested lightbox reports its closing.
  applyToAllPlayers(false);
  if (services_.generation.startConnectionIfNotConnected) services_.generation.startConnectionIfNotConnected();
  auto nested = makeChild(item, /*hasParent=*/true);
  if (ui::SystemVersion::current().isAtLeast(18)) {
    // The transition holds this lightbox for its own life.
    auto self = strongSelf();
    // The tile is looked up when the transition asks for it rather than now, so the answer
    // reflects the sections as they are then.
    nested->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                   [self, item] { return self->tileViewForImage(item); }};
  }
  AnalyticsProperties properties{{"source", "rabbithole"}};
  // try_emplace keeps keys that are already there, so an item property named "source" cannot
  // replace "rabbithole".
  for (auto& [key, value] : item.analyticsProperties()) properties.try_emplace(key, value);
  if (services_.logs.record) services_.logs.record("image_feed_image_selected", properties);
  if (services_.screens.publishDisplayedImage) services_.screens.publishDisplayedImage(item);
  // Copied out so that the completion needs nothing from this lightbox.
  auto setLoading = services_.prompts.setLoading;
  present(nested, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
  return nested;
}

std::string LumoraLightboxViewController::resolveGeneratedImageURL(const std::string& text) const {
  const auto scheme = text.find("://");
  // Text with a scheme and a host is returned unchanged. "pics/a.png" has no scheme and goes to
  // assetURL, as does text with a third slash straight after the scheme. The length is tested
  // before the character is read.
  if (scheme != std::string::npos && scheme > 0 && scheme + 3 < text.size() && text[scheme + 3] != '/') return text;
  return assetURL(text);
}

// Returns a message if the image has no url, and otherwise nullopt. Nullopt means the opening was
// queued on the loop, not that a lightbox is already up.
std::optional<std::string> LumoraLightboxViewController::openGeneratedImage(const models::GeneratedImage& generated,
                                                                             std::optional<ui::Image> picture,
                                                                             double aspectRatio) {
  if (!generated.url) return std::string("No URL");
  const std::string url = resolveGeneratedImageURL(*generated.url);
  const std::string id = generated.id;
  auto& cache = services_.generation.photoAssetIDToLumoraImage;
  // The table is keyed by the generated image's id, so a hit reuses the stored item along with its
  // url and ratio; the ratio passed in this time is ignored.
  if (cache && cache().count(id)) {
    // A second tap opens the item built the first time; this branch holds
    // the lightbox until it ran.
    auto self = strongSelf();
    services_.loop->async([self, id, picture] {
      const auto& table = self->services_.generation.photoAssetIDToLumoraImage();
      // Looked up again because the entry may have gone between the tap and this run.
      auto found = table.find(id);
      if (found == table.end()) return;
      // A copy, so that changes to the table while the lightbox opens cannot affect it.
      const LumoraImage item = found->second;
      self->print("Presenting from cache: " + item.imageURL.value_or("nil"));
      auto opened = self->presentLightbox(item);
      if (self->services_.screens.publishDisplayedImage) self->services_.screens.publishDisplayedImage(item);
      // Hands over the picture the tile had already loaded. presentLightbox can return null, hence
      // the second test.
      if (picture && opened) opened->imageScrollViewController()->setImage(*picture);
    });
    return std::nullopt;
  }
  LumoraImage item;
  item.stableID = id;
  // A real grid place: the picture loader answers nothing for -1.
  item.sectionId = 0;
  item.gridIndex = 0;
  item.order = 0;
  // Finished on this type's scale; the tile that was tapped counts its progress to 1.0 instead.
  item.progress = 100;
  item.prompt.localID = foundation::Uuid::random().uuidString();
  item.aspectRatio = aspectRatio;
  item.imageURL = url;
  item.assetId = id;
  // Set before presentLightbox asks isUserUploaded(), which chooses the layout with room for the
  // input bar.
  item.overrideIsUserUploaded = true;
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  services_.loop->async([weak, id, item, picture] {
    auto self = weak.lock();
    if (!self) return;
    self->pauseAllPlayers();
    // Two quick taps both get here, because the table is filled only at the end of the first run.
    // The second then finds the first one's lightbox presented and stops.
    if (self->presentedViewController()) return;
    self->print("OPENING LIGHTBOX, sending: Optional(\"" + *item.imageURL + "\")");
    auto opened = self->presentLightbox(item);
    if (self->services_.screens.publishDisplayedImage) self->services_.screens.publishDisplayedImage(item);
    if (picture && opened) opened->imageScrollViewController()->setImage(*picture);
    // Stored even if nothing could be presented, so the next tap on this image takes the cached
    // branch above.
    if (self->services_.generation.photoAssetIDToLumoraImage)
      self->services_.generation.photoAssetIDToLumoraImage()[id] = item;
  });
  return std::nullopt;
}

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::presentLightbox(const LumoraImage& item) {
  // Checked before any side effect: without a main view model the players keep running and the
  // surrounding controls stay as they are.
  if (!services_.screens.mainViewModelExists || !services_.screens.mainViewModelExists()) return nullptr;
  if (services_.screens.setInputFocused) services_.screens.setInputFocused(false);
  pauseAllPlayers();
  auto opened = makeChild(item, /*hasParent=*/false);
  // Chosen before presenting, so the first layout pass already uses it.
  if (item.isUserUploaded()) opened->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  if (ui::SystemVersion::current().isAtLeast(18)) {
    // Held weakly, unlike in openNestedLightbox; if this lightbox is gone when the transition
    // asks, an empty view stands in for the tile.
    std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
    opened->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                   [weak, item]() -> std::shared_ptr<ui::View> {
                                     auto self = weak.lock();
                                     return self ? self->tileViewForImage(item) : ui::View::make();
                                   }};
  }
  if (services_.screens.showUploadImageButton) services_.screens.showUploadImageButton(false);
  if (services_.screens.disableHorizontalPaging) services_.screens.disableHorizontalPaging(true);
  if (services_.screens.showNavigationBar) services_.screens.showNavigationBar(false);
  AnalyticsProperties properties{{"source", "lightbox"}, {"is_generated_image", "true"}};
  // The two properties set above win over any of the same name from the item.
  for (auto& [key, value] : item.analyticsProperties()) properties.try_emplace(key, value);
  if (services_.logs.record) services_.logs.record("image_feed_image_selected", properties);
  auto setLoading = services_.prompts.setLoading;
  present(opened, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
  // Returned without waiting for the presentation to finish, so callers can set a picture on it
  // straight away; the loading flag is cleared later, by the completion.
  return opened;
}

void LumoraLightboxViewController::lightboxDidLike(const LumoraImage& item, bool isVideo) {
  if (services_.favorites.saveImage) services_.favorites.saveImage(item, isVideo);
}

void LumoraLightboxViewController::lightboxDidUnlike(const LumoraImage& item) {
  if (services_.favorites.unsaveImage) services_.favorites.unsaveImage(item);
}

void LumoraLightboxViewController::lightboxDidClose(LumoraLightboxViewController&) {
  // Takes back what opening a child changed: this becomes the current lightbox again, prompt
  // editing ends, its own image is published in place of the child's, and the players are switched
  // on.
  restoreAsCurrentLightbox();
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
  if (services_.screens.publishDisplayedImage) services_.screens.publishDisplayedImage(image_);
  applyToAllPlayers(true);
}

void LumoraLightboxViewController::resumeAfterLibrary() {
  if (services_.screens.setPresentingModal) services_.screens.setPresentingModal(false);
  applyToAllPlayers(true);
  if (services_.screens.publishDisplayedImage) services_.screens.publishDisplayedImage(image_);
  if (services_.screens.showInputView) services_.screens.showInputView(true);
}

// ---- What an upload drives ----

void LumoraLightboxViewController::showPicture(const ui::Image& picture) {
  // The picture is set before the layout pass, because the media's normal height is computed from
  // the loaded picture's proportions.
  originalUIImage_ = picture;
  imageScroll_->setImage(picture);
  viewDidLayoutSubviews();
}

void LumoraLightboxViewController::showOverlay(const std::string& text) {
  // Raised first, so that views added to the media container since the last time do not cover the
  // text.
  mediaContainer_->bringSubviewToFront(loadingOverlay().get());
  loadingOverlay()->show(text);
}

void LumoraLightboxViewController::hideOverlay() { loadingOverlay()->hide(); }

std::string LumoraLightboxViewController::overlayText() const {
  // Reads the member directly and answers with an empty string while there is no overlay.
  return loadingOverlay_ ? loadingOverlay_->label()->text() : std::string();
}

}  // namespace zorb::imagegen
