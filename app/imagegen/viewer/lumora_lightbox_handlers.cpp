// What the lightbox does with the news of the engine and the app: likes set
// elsewhere or synced from the saved posts, the displayed item, updated
// items, deleted requests, keyboards of other fields, prompts scrolled above
// the keyboard, and the item's image-edit conversation.
#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

namespace {

// Compares addresses only, so two versions of an item with different progress or video still
// match. Items without an address match nothing.
bool sameItem(const LumoraImage& a, const LumoraImage& b) { return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL; }

bool anyPostShows(const std::vector<LumoraPost>& posts, const LumoraImage& item) {
  return std::any_of(posts.begin(), posts.end(), [&](const LumoraPost& post) { return sameItem(post.image, item); });
}

}  // namespace

// The member and the bar's heart are set together, because savedPostsUpdated compares against the
// member to decide whether anything changed.
void LumoraLightboxViewController::updateLikedState(bool liked) {
  isLiked_ = liked;
  actionsView()->setLiked(liked);
}

// Brings the lightbox and each tile in line with the saved list in both directions: an image that
// is no longer in the list loses its heart.
void LumoraLightboxViewController::savedPostsUpdated(const std::vector<LumoraPost>& posts) {
  runtime::MainLoop& loop = *services_.loop;
  // Worked out where the list is published; every change lands on the
  // main loop's next turn (holding the controller until then).
  const bool saved = anyPostShows(posts, image_);
  // Only a real difference is posted, so a republished list that changes nothing causes no redraw
  // and no heart animation.
  if (saved != isLiked_) {
    auto self = strongSelf();
    loop.async([self, saved] { self->updateLikedState(saved); });
  }
  forEachTile([&](LumoraImageSectionView&, LumoraImageView& tile) {
    if (!tile.image()) return;
    const bool tileSaved = anyPostShows(posts, *tile.image());
    if (tileSaved == tile.isLiked()) return;
    // The tile is held until its turn comes, since its row may drop it before then.
    auto held = std::static_pointer_cast<LumoraImageView>(tile.sharedSelf());
    loop.async([held, tileSaved] { held->animateHeart(tileSaved); });
  });
}

// The key may be an image URL or an asset id. The match is made now and the bar's heart follows
// half a second later, with the controller held until then.
void LumoraLightboxViewController::setLightboxLiked(const std::string& key, bool liked) {
  const bool matches = (image_.imageURL && *image_.imageURL == key) || (image_.assetId && *image_.assetId == key);
  if (!matches) return;
  auto self = strongSelf();
  services_.loop->asyncAfter(std::chrono::milliseconds(500), [self, liked] { self->actionsView()->setLiked(liked); });
}

// With no displayed item the model is told false and animateMask gets false as well.
void LumoraLightboxViewController::currentLightboxDisplayedImage(const std::optional<LumoraImage>& item) {
  // Two items without an address count as the same here.
  const bool same = item ? (item->imageURL == image_.imageURL) : false;
  videoModel_->isCurrentLightboxDisplayedImage.send(same);
  animateMask(item && item->isUserUploaded());
}

// A match with the lightbox's own item reloads it in full, while copies in the prompt sections
// only take over the fields that change during generation.
void LumoraLightboxViewController::imageUpdated(const LumoraImage& item) {
  if (sameItem(item, image_)) {
    loadContent(item);
    viewDidLayoutSubviews();
  }
  // Fields are copied even when they are empty in `item`, so an update can also clear a video or a
  // progress. What is not listed, such as the audio tracks and the asset id, keeps its value in
  // the row or tile.
  auto take = [&item](LumoraImage& into) {
    into.videoURL = item.videoURL;
    into.localVideoURL = item.localVideoURL;
    into.progress = item.progress;
    into.videoProgress = item.videoProgress;
    into.originalPrompt = item.originalPrompt;
    into.videoGenerationMode = item.videoGenerationMode;
    into.mode = item.mode;
    into.modelName = item.modelName;
  };
  for (const auto& section : promptSections_) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto found = std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return sameItem(i, item); });
      if (found != items.end()) take(*found);
      for (const auto& tile : row->imageCells()) {
        if (!tile->image() || !sameItem(*tile->image(), item)) continue;
        // The tile's item is copied, changed and passed to configure, so that the tile redraws
        // itself from the new values.
        LumoraImage shown = *tile->image();
        take(shown);
        tile->configure(shown, false);
      }
    }
  }
}

// Goes from request id to prompt and from the prompt's local id to the section, as sections do not
// carry the request id themselves. An unknown id does nothing.
void LumoraLightboxViewController::deleteRequestIDSection(const std::string& requestID) {
  if (!services_.prompts.requestIDToPrompt) return;
  for (const auto& [id, prompt] : services_.prompts.requestIDToPrompt()) {
    if (id != requestID) continue;
    auto found = std::find_if(promptSections_.begin(), promptSections_.end(),
                              [&](const auto& section) { return section->prompt.localID == prompt.localID; });
    if (found != promptSections_.end()) removePromptSection(*found);
    // Ends the search at the first match; the loop must not go on, since removePromptSection may
    // have changed the map being iterated.
    return;
  }
}

void LumoraLightboxViewController::forceStopEditing() {
  for (const auto& section : promptSections_) section->promptView()->endEditing();
}

// Taking focus mutes the video in this one layout; losing focus does not turn the speaker back on
// here.
void LumoraLightboxViewController::inputHasFocusChanged(bool focused) {
  if (focused && displayLayout == DisplayLayout::fullScreenWithInputBarSpace) videoModel_->speakerOn.send(false);
}

void LumoraLightboxViewController::removePromptSection(const std::shared_ptr<LumoraPromptSection>& section) {
  if (!section) return;
  // This copy keeps the section's view alive through the fade, after the list of sections has let
  // it go.
  auto held = section;
  animator().animate({.duration = 0.9}, [held] { held->setAlpha(0); }, [held](bool) { held->removeFromSuperview(); });
  std::erase(promptSections_, section);
  if (services_.prompts.requestIDToPrompt) {
    for (const auto& [id, prompt] : services_.prompts.requestIDToPrompt()) {
      if (prompt.localID != section->prompt.localID) continue;
      print("Got request id: (" + id + ", " + prompt.prompt + ")");
      if (services_.prompts.discardPromptRequest) services_.prompts.discardPromptRequest(id);
      break;
    }
  }
  // The last remaining section supplies the new last prompt, and with no section left it is
  // cleared. This has to follow the removal from promptSections_.
  if (services_.prompts.setLastPrompt) {
    services_.prompts.setLastPrompt(
        promptSections_.empty() ? std::nullopt : std::optional<LumoraPrompt>(promptSections_.back()->prompt));
  }
  if (services_.prompts.sendSettingsUpdate) services_.prompts.sendSettingsUpdate();
  if (promptSections_.empty()) return;
  // Aligns the end of the last section with the bottom of the visible area: an end at 1500 in a
  // view 800 high scrolls to 700. An end at 500 would give -300 and is held at 0.
  const double end = promptSections_.back()->frame().maxY() - scrollView_->bounds().height();
  scrollView_->setContentOffset({0, std::max(end, 0.0)}, true);
  auto self = strongSelf();
  // Layout runs again once the scroll has had time to move; the controller is held until then.
  services_.loop->asyncAfter(std::chrono::milliseconds(300), [self] { self->viewDidLayoutSubviews(); });
}

// Keeps two heights up to date: the keyboard alone, and the keyboard with the toolbar. Both are
// set before applyKeyboardInsets is called.
void LumoraLightboxViewController::handleKeyboardInfo(const appui::KeyboardObserver::Info& info) {
  const double toolbar =
      services_.screens.toolbarImageControlsHeight ? services_.screens.toolbarImageControlsHeight().value_or(0) : 0;
  const double rootHeight = isViewLoaded() ? view()->bounds().height() : 0;
  const double bottomInset = isViewLoaded() ? view()->safeAreaInsets().bottom : 0;
  switch (info.event) {
    case appui::KeyboardObserver::Event::willShow:
      // A keyboard whose end frame starts at or below the root's bottom edge counts as absent.
      // Otherwise the bottom safe area is taken off, so it is not counted twice: a keyboard 336
      // high with an inset of 34 gives 302, and with a toolbar of 50 the sum is 352.
      keyboardHeight_ = info.endFrame.minY() >= rootHeight ? 0 : std::max(0.0, info.endFrame.height() - bottomInset);
      keyboardPlusToolbarHeight_ = toolbar + keyboardHeight_;
      applyKeyboardInsets(info);
      break;
    case appui::KeyboardObserver::Event::willHide:
      keyboardHeight_ = 0;
      keyboardPlusToolbarHeight_ = toolbar;
      applyKeyboardInsets(info);
      break;
    case appui::KeyboardObserver::Event::didHide:
      // When the keyboard is gone only the scroll indicators are adjusted, using the height that
      // willHide left behind.
      scrollView_->verticalScrollIndicatorInsets.top = 0;
      scrollView_->verticalScrollIndicatorInsets.bottom = keyboardPlusToolbarHeight_;
      break;
    default:
      break;
  }
}

// Scrolls only as far as needed to leave 12 points between the view and the keyboard. A view
// ending at 620 over a keyboard starting at 508 needs 124 more, so an offset of 100 becomes 224; a
// view already clear of it stays put.
void LumoraLightboxViewController::scrollPromptToAboveKeyboard(ui::View& view, const ui::Rect& keyboardFrame) {
  // Positions can only be compared inside one window, so a view that has no window or sits in
  // another one is ignored.
  if (!isViewLoaded() || !view.window() || view.window() != window()) return;
  const ui::Rect inRoot = this->view()->convertFrom(view.bounds(), &view);
  const double distance = inRoot.maxY() - keyboardFrame.minY() + 12;
  const ui::Point offset = scrollView_->contentOffset();
  scrollView_->setContentOffset({0, offset.y + std::max(distance, 0.0)}, true);
}

void LumoraLightboxViewController::imageEditConversationChanged(const std::string& assetID) {
  if (!image_.assetId || *image_.assetId != assetID || !services_.imageEdit.imageEditConversation) return;
  auto conversation = services_.imageEdit.imageEditConversation(assetID);
  // An empty answer leaves the conversation on screen alone, whereas loadContent passes an empty
  // one on.
  if (!conversation) return;
  showImageEditConversation(std::move(conversation));
}

void LumoraLightboxViewController::imageEditConversationShouldScrollToBottom(const std::string& assetID) {
  auto self = strongSelf();
  services_.loop->asyncAfter(std::chrono::milliseconds(750), [self, assetID] {
    // The asset is checked after the wait, not before it, because the lightbox may have moved on
    // to another item during those 750 milliseconds.
    if (!self->image_.assetId || *self->image_.assetId != assetID) return;
    auto& scroll = *self->scrollView_;
    // The content height is read at this late point so that messages laid out during the wait are
    // counted: 2000 of content in a view of 800 scrolls to 1200, and shorter content stays at 0.
    scroll.setContentOffset({0, std::max(scroll.contentSize().height - scroll.bounds().height(), 0.0)}, true);
  });
}

}  // namespace zorb::imagegen
