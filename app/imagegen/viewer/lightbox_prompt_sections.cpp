/*
 * Keeps the ordered prompt sections of a lightbox, where the last one is the current prompt, and
 * routes what their tiles ask for to the lightbox's services, playback and actions. A section
 * starts from the shown item's own prompt or from build(); rows of pictures then find their
 * section by the prompt's localID. adopt() has to follow makeFirstSection(), since the first
 * section has no delegate until then, while build() takes the delegate that adopt() stored. Much
 * of the state, such as the views, the item and the services, belongs to the lightbox and is read
 * through lightbox_.
 */
#include "app/imagegen/viewer/lightbox_prompt_sections.h"

#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

namespace {

// The first prompt of the screen: the item's prompt text with only its flags.
std::optional<LumoraPrompt> makeFirstPrompt(const LumoraImage& item) {
  // An item without prompt text gives no prompt, so the lightbox starts with no section and
  // makeInitialRequest() has nothing to ask for.
  if (item.prompt.prompt.empty()) return std::nullopt;
  LumoraPrompt prompt;
  // A fresh localID on each call: rows and requests are matched to a section by this id, not by
  // the text, so two sections with equal text stay apart.
  prompt.localID = foundation::Uuid::random().uuidString();
  prompt.prompt = item.prompt.prompt;
  LumoraProperties properties;
  if (item.prompt.properties) properties.flags = item.prompt.properties->flags;
  prompt.properties = properties;
  prompt.confirmation = item.prompt.confirmation;
  return prompt;
}

// Both URLs must be present. Two items without a URL do not count as the same, or every tile
// without one would match.
bool isSameImage(const LumoraImage& a, const LumoraImage& b) {
  return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL;
}

}  // namespace

LightboxPromptSections::LightboxPromptSections(LumoraLightboxViewController& lightbox) : lightbox_(lightbox) {}

// Runs before the controller can hand out a weak reference to the delegate, so the section is only
// stored here and gets its delegate in adopt().
void LightboxPromptSections::makeFirstSection() {
  const LumoraImage& image = lightbox_.image_;
  const LightboxPromptServices& services = lightbox_.services_.prompts;
  if (auto prompt = makeFirstPrompt(image)) {
    auto section = std::make_shared<LumoraPromptSection>(services.promptSection, *prompt, !image.isUserUploaded());
    section->promptStickyTopThreshold = LightboxMetrics::kStickyThreshold;
    sections_.push_back(section);
    if (services.setLastPrompt) services.setLastPrompt(*prompt);
    if (services.sendSettingsUpdate) services.sendSettingsUpdate();
  }
}

// The reference is weak, so the sections do not keep their delegate alive. It is also kept in
// self_ for the sections that build() makes later.
void LightboxPromptSections::adopt(const std::weak_ptr<LumoraPromptSectionDelegate>& self) {
  self_ = self;
  for (const auto& section : sections_) section->delegate = self;
}

// Tells the services which prompt is now last, or nullopt once no section is left. Call it after
// sections_ has changed, as remove() does.
void LightboxPromptSections::publishLastPrompt() {
  const LightboxPromptServices& services = lightbox_.services_.prompts;
  if (services.setLastPrompt) {
    services.setLastPrompt(sections_.empty() ? std::nullopt : std::optional<LumoraPrompt>(sections_.back()->prompt));
  }
  if (services.sendSettingsUpdate) services.sendSettingsUpdate();
}

void LightboxPromptSections::makeInitialRequest() {
  const LightboxServices& services = lightbox_.services_;
  if (!sections_.empty() && !sections_.back()->prompt.prompt.empty() && !lightbox_.image_.isUserUploaded()) {
    // A copy, because the request may be sent only once a connection opens, and by then the last
    // section may be another one or gone.
    const LumoraPrompt prompt = sections_.back()->prompt;
    auto request = services.prompts.requestImages;
    if (services.generation.isConnected && services.generation.isConnected()) {
      if (request) request(prompt);
    } else if (services.generation.onNextConnection) {
      // Holds the controller until the first connection, as a pending
      // request should.
      auto self = lightbox_.strongSelf();
      // The wait is registered before the connection is started below, so one that opens at once
      // is still noticed. Resetting connectionWait_ after the request ends the wait.
      connectionWait_ = services.generation.onNextConnection([self, prompt, request] {
        if (request) request(prompt);
        self->prompts().connectionWait_.reset();
      });
      // Nothing else may open it: the feed closes its connection when its
      // page goes, and the library's viewers open over it. Without a
      // connection the placeholder row would pulse for pictures that never
      // come.
      if (services.generation.startConnectionIfNotConnected) services.generation.startConnectionIfNotConnected();
    }
  }
  // Set even when nothing was requested, for instance for an uploaded item. From here on
  // loadMoreIfNeeded() goes by the distance to the end of the content instead of the fixed first
  // offset.
  hasMadeInitialRequest_ = true;
}

void LightboxPromptSections::loadMoreIfNeeded(ui::ScrollView& scroll) {
  const LightboxPromptServices& services = lightbox_.services_.prompts;
  const bool loading = services.isLoading && services.isLoading();
  if (lightbox_.image_.isUserUploaded() || loading) return;
  const double offset = scroll.contentOffset().y;
  const double boundsHeight = scroll.bounds().height();
  const double contentHeight = scroll.contentSize().height;
  // Looks at the last section only. Rows still without tiles do not count, so scrolling asks for
  // no more pictures until the current prompt has shown at least one.
  auto lastHasTiles = [&] {
    if (sections_.empty()) return false;
    for (const auto& row : sections_.back()->imageSections()) {
      if (!row->imageCells().empty()) return true;
    }
    return false;
  };
  if (hasMadeInitialRequest_) {
    // The largest scroll offset, at least 0. With content 3000 high, bounds of 800 and no bottom
    // inset it is 2200, and loading starts two screens earlier, from offset 600. Content no taller
    // than the bounds loads nothing.
    const double end = std::max(scroll.adjustedContentInset().bottom + contentHeight - boundsHeight, 0.0);
    if (offset >= end - 2 * boundsHeight && contentHeight > boundsHeight && lastHasTiles() && services.loadMoreImages) {
      services.loadMoreImages(sections_.back()->prompt);
    }
  } else if (offset >= LightboxMetrics::kFirstLoadMoreOffset) {
    if (!sections_.empty() && services.loadMoreImages) services.loadMoreImages(sections_.back()->prompt);
    // Set whether or not a section was there to load for, so this branch runs at most once.
    hasMadeInitialRequest_ = true;
  }
}

// ---- New prompts and rows from the feed ----

bool LightboxPromptSections::build(const LumoraPrompt& prompt) {
  // A stack viewer open over this lightbox is offered the prompt first; when it accepts, the
  // sections here stay as they are.
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(lightbox_.presentedViewController())) {
    if (stacked->acceptPrompt(prompt)) return true;
  }
  if (prompt.properties && prompt.properties->isImageEdit) return false;
  // The last section's prompt coming again only refreshes its text in place: no new section, no
  // truncation and no scrolling.
  if (!sections_.empty() && sections_.back()->prompt.localID == prompt.localID) {
    sections_.back()->prompt = prompt;
    sections_.back()->promptView()->updatePromptText(prompt);
    return true;
  }
  const LightboxViews& views = lightbox_.views_;
  auto section = std::make_shared<LumoraPromptSection>(lightbox_.services_.prompts.promptSection, prompt, true);
  section->promptStickyTopThreshold = LightboxMetrics::kStickyThreshold;
  const double viewWidth = lightbox_.isViewLoaded() ? lightbox_.view()->bounds().width() : 0;
  // Keeps the prompt text clear of the two buttons. In a view 390 wide with the back button ending
  // at 50 and the close button starting at 340, both side insets are 50.
  section->promptContentInsets = {0, views.backButton ? views.backButton->frame().maxX() : 0, 0,
                                  views.closeButton ? viewWidth - views.closeButton->frame().minX() : 0};
  section->delegate = self_;
  views.scrollView->addSubview(section);

  // Earlier sections shrink to the tiles already seen; those left without
  // any go.
  for (const auto& old : sections_) {
    old->isTruncated = true;
    if (old->placeholderSectionView()->superview()) old->placeholderSectionView()->removeFromSuperview();
    const auto& rows = old->imageSections();
    if (!rows.empty()) {
      auto& first = rows.front();
      // Raises the first row's seen count to at least four tiles, or to all it has if fewer, and
      // never lowers it. With 10 tiles a count of 2 becomes 4 and a count of 7 stays; with 3 tiles
      // a count of 2 becomes 3.
      first->prefixSeen = std::max(first->prefixSeen, std::min<std::size_t>(first->imageCells().size(), 4));
    }
    bool anyTile = false;
    for (const auto& row : rows) {
      row->setSection();
      anyTile = anyTile || !row->imageCells().empty();
    }
    if (!anyTile) old->removeFromSuperview();
  }
  // Uses the same test as the loop above, so the sections dropped here are those whose views were
  // just removed. It is a separate pass because erasing inside the loop would invalidate its
  // iterators.
  std::erase_if(sections_, [](const std::shared_ptr<LumoraPromptSection>& old) {
    for (const auto& row : old->imageSections()) {
      if (!row->imageCells().empty()) return false;
    }
    return true;
  });
  // Added only after the pruning; earlier, the new section would be truncated with the others and
  // dropped for having no tiles yet.
  sections_.push_back(section);

  // Layout has to run first, since the scroll target below is read from the new section's frame.
  // With the section at 1200 and a top safe area of 50, the scroll goes to 1150.
  lightbox_.viewDidLayoutSubviews();
  const double top = lightbox_.isViewLoaded() ? lightbox_.view()->safeAreaInsets().top : 0;
  views.scrollView->setContentOffset({0, section->frame().minY() - top}, true);
  return true;
}

// Returns false when no section has the row's localID, for instance because the user deleted that
// prompt before its pictures came.
bool LightboxPromptSections::appendImageSection(const LumoraImageSection& section) {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(lightbox_.presentedViewController())) {
    if (stacked->acceptImageSection(section)) return true;
  }
  auto found = std::find_if(sections_.begin(), sections_.end(),
                            [&](const auto& candidate) { return candidate->prompt.localID == section.prompt.localID; });
  if (found == sections_.end()) return false;
  (*found)->addImageSection(section);
  if (lightbox_.isViewLoaded()) lightbox_.viewShared()->setNeedsLayout();
  return true;
}

// Goes from request id to prompt and from there to the section with the same localID. An unknown
// id, or one whose section is already gone, changes nothing.
void LightboxPromptSections::deleteRequestIDSection(const std::string& requestID) {
  const LightboxPromptServices& services = lightbox_.services_.prompts;
  if (!services.requestIDToPrompt) return;
  for (const auto& [id, prompt] : services.requestIDToPrompt()) {
    if (id != requestID) continue;
    auto found = std::find_if(sections_.begin(), sections_.end(),
                              [&](const auto& section) { return section->prompt.localID == prompt.localID; });
    if (found != sections_.end()) remove(*found);
    return;
  }
}

void LightboxPromptSections::forceStopEditing() {
  for (const auto& section : sections_) section->promptView()->endEditing();
}

void LightboxPromptSections::remove(const std::shared_ptr<LumoraPromptSection>& section) {
  if (!section) return;
  const LightboxPromptServices& services = lightbox_.services_.prompts;
  // The fade outlives this call: the section leaves sections_ at once, but its view stays on
  // screen for 0.9 seconds, and this copy in both callbacks keeps it alive until then.
  auto held = section;
  lightbox_.animator().animate(
      {.duration = 0.9}, [held] { held->setAlpha(0); }, [held](bool) { held->removeFromSuperview(); });
  std::erase(sections_, section);
  if (services.requestIDToPrompt) {
    for (const auto& [id, prompt] : services.requestIDToPrompt()) {
      if (prompt.localID != section->prompt.localID) continue;
      lightbox_.print("Got request id: (" + id + ", " + prompt.prompt + ")");
      if (services.discardPromptRequest) services.discardPromptRequest(id);
      break;
    }
  }
  publishLastPrompt();
  if (sections_.empty()) return;
  const auto& scroll = lightbox_.views_.scrollView;
  // Scrolls so that the last section ends at the bottom of the screen: a section ending at 1500 in
  // bounds of 800 gives offset 700. One ending at 600 would give -200, which is raised to 0.
  const double end = sections_.back()->frame().maxY() - scroll->bounds().height();
  scroll->setContentOffset({0, std::max(end, 0.0)}, true);
  auto self = lightbox_.strongSelf();
  // The new layout waits 300 milliseconds, and the strong reference keeps the controller alive for
  // it.
  lightbox_.services_.loop->asyncAfter(std::chrono::milliseconds(300), [self] { self->viewDidLayoutSubviews(); });
}

// ---- Tiles ----

std::shared_ptr<LumoraImageView> LightboxPromptSections::dequeueReusableImageView() {
  // Takes the tile recycled last, still carrying whatever it showed before. Without a spare one or
  // a factory the result is null, which callers have to expect.
  if (!reusable_.empty()) {
    auto tile = std::move(reusable_.back());
    reusable_.pop_back();
    return tile;
  }
  const auto& makeTile = lightbox_.services_.prompts.makeTile;
  return makeTile ? makeTile() : nullptr;
}

void LightboxPromptSections::recycleImageView(std::shared_ptr<LumoraImageView> tile) {
  if (tile) reusable_.push_back(std::move(tile));
}

// Gives the first matching tile in section and row order. Without a match the result is a new,
// unattached view rather than null, so callers need no null check but cannot tell a miss by one.
std::shared_ptr<ui::View> LightboxPromptSections::tileViewForImage(const LumoraImage& item) const {
  for (const auto& section : sections_) {
    for (const auto& row : section->imageSections()) {
      for (const auto& tile : row->imageCells()) {
        if (tile->image() && isSameImage(*tile->image(), item)) return tile;
      }
    }
  }
  return ui::View::make();
}

// Walks the live containers, so the visitor must not add or remove sections, rows or tiles.
void LightboxPromptSections::forEachTile(
    const std::function<void(LumoraImageSectionView& row, LumoraImageView& tile)>& visit) const {
  for (const auto& section : sections_) {
    for (const auto& row : section->imageSections()) {
      for (const auto& tile : row->imageCells()) visit(*row, *tile);
    }
  }
}

// ---- What the sections ask ----

void LightboxPromptSections::promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt&) {
  lightbox_.navigation_.openNestedLightbox(image);
}

std::optional<ui::Image> LightboxPromptSections::promptSectionLoadImage(const LumoraImage& image) {
  // A picture in the engine's cache comes before the call returns; one
  // that comes later (a download) configures the tiles that show the item
  // again, once this call's frame is long gone.
  struct Answer {
    std::optional<ui::Image> picture;
    bool returned = false;
  };
  auto answer = std::make_shared<Answer>();
  const auto& loadImage = lightbox_.services_.media.loadImage;
  if (loadImage) {
    std::weak_ptr<ui::ViewController> weak = lightbox_.weak_from_this();
    loadImage(image, [answer, weak, this, image](std::optional<ui::Image> p) {
      if (!answer->returned) {
        answer->picture = std::move(p);
        return;
      }
      // The weak reference is checked before forEachTile() uses this object, because a download
      // may end after the lightbox is gone. The late picture serves only as a sign of success:
      // each matching tile is configured with its own item.
      if (!p || !weak.lock()) return;
      forEachTile([&](LumoraImageSectionView&, LumoraImageView& tile) {
        if (tile.image() && image.imageURL && tile.image()->imageURL == image.imageURL) tile.configure(*tile.image(), true);
      });
    });
  }
  // Set only after loadImage has returned. It separates an answer that came during the call, which
  // is returned below, from a later one, which goes to the tiles.
  answer->returned = true;
  return std::move(answer->picture);
}

void LightboxPromptSections::promptSectionLoadVideo(const LumoraImage& image,
                                                    std::function<void(std::optional<std::string>)> done) {
  lightbox_.playback_.loadVideoForImage(image, std::move(done));
}

bool LightboxPromptSections::promptSectionIsImageSaved(const LumoraImage& image) {
  return lightbox_.actions_.isImageSaved(image);
}

void LightboxPromptSections::promptSectionSaveImage(const LumoraImage& image) {
  lightbox_.actions_.favoriteItem(image);
}

void LightboxPromptSections::promptSectionUnsaveImage(const LumoraImage& image) {
  const auto& unsave = lightbox_.services_.favorites.unsaveImage;
  if (unsave) unsave(image);
}

// Saving starts only if the permission check returns true; the save button goes along to that
// check. The save itself runs as a task of the lightbox, so this returns before it is done.
void LightboxPromptSections::promptSectionSaveToPhotos(const LumoraImage& image, const ui::Image& picture) {
  auto saving = lightbox_.services_.media.photoSaving;
  if (!saving || !saving->checkPhotoLibraryPermission(lightbox_.actionsView()->saveButton().get())) return;
  lightbox_.spawn(saving->saveImageToPhotos(image, picture));
}

void LightboxPromptSections::promptSectionDidTapDelete(LumoraPromptSection& section) {
  // Found by address, because the delegate call brings a plain reference while remove() takes the
  // shared pointer held in sections_.
  auto found = std::find_if(sections_.begin(), sections_.end(),
                            [&](const auto& candidate) { return candidate.get() == &section; });
  if (found != sections_.end()) remove(*found);
}

// Saves the item to the favorites before asking for the video. The mode is left as nullopt here,
// while promptSectionMakeVideoWithMode() passes the chosen one and otherwise does the same.
void LightboxPromptSections::promptSectionMakeVideo(const LumoraImage& image) {
  const LightboxServices& services = lightbox_.services_;
  if (services.favorites.saveImage) services.favorites.saveImage(image, false);
  if (services.generation.makeVideo) services.generation.makeVideo(image, std::nullopt, "rabbithole");
}

void LightboxPromptSections::promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) {
  const LightboxServices& services = lightbox_.services_;
  if (services.favorites.saveImage) services.favorites.saveImage(image, false);
  if (services.generation.makeVideo) services.generation.makeVideo(image, mode, "rabbithole");
}

}  // namespace zorb::imagegen
