/*
 * Stacks the sticky prompt header, the rows of image tiles and an optional placeholder row, and
 * passes their events on to the section's delegate. The public entry points first run `wire()`,
 * which needs the section to be owned by a shared pointer because it hands out weak references to
 * itself. Layout and scrolling share `promptOffset_`, the header's top, and both clamp it so the
 * header stays inside the section. Scrolling also decides which rows keep tiles and returns the
 * others to the delegate. Starting or ending an edit re-runs the layout inside a spring, while a
 * submitted text becomes a new prompt sent through the engine.
 */
#include "app/imagegen/viewer/lumora_prompt_section.h"

#include <algorithm>

#include "platform/foundation/uuid.h"
#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

namespace {

// The negative `gridIndex` is the mark `updatePlaceholderPulse` uses to tell gaps from real
// pictures. Each placeholder gets its own random `localID`, so no two tiles share an identity.
LumoraImageSection makePlaceholderSection() {
  LumoraImageSection section;
  section.id = -1;
  section.prompt = LumoraPrompt::makeEmpty();
  for (int i = 0; i < LumoraPromptSection::kPlaceholderCount; ++i) {
    LumoraImage item;
    item.gridIndex = -1;
    item.order = i;
    item.prompt.localID = foundation::Uuid::random().uuidString();
    item.aspectRatio = 2.0 / 3.0;
    section.images.push_back(item);
  }
  return section;
}

}  // namespace

PromptSectionEngine::PromptSectionEngine() = default;
PromptSectionEngine::PromptSectionEngine(const PromptSectionEngine&) = default;
PromptSectionEngine::PromptSectionEngine(PromptSectionEngine&&) noexcept = default;
PromptSectionEngine& PromptSectionEngine::operator=(const PromptSectionEngine&) = default;
PromptSectionEngine& PromptSectionEngine::operator=(PromptSectionEngine&&) noexcept = default;
PromptSectionEngine::~PromptSectionEngine() = default;

// The header is built from `this->prompt` because the parameter of the same name has already been
// moved from. It relies on `prompt` and `engine_` being declared before `promptView_` in the
// class, since members are initialised in declaration order.
LumoraPromptSection::LumoraPromptSection(PromptSectionEngine engine, LumoraPrompt prompt, bool addPlaceholderViews)
    : prompt(std::move(prompt)),
      engine_(std::move(engine)),
      addPlaceholderViews_(addPlaceholderViews),
      placeholderSection_(makePlaceholderSection()),
      promptView_(std::make_shared<LumoraPromptBreakView>(engine_.header, this->prompt)) {
  // With an empty prompt the header still exists but is never added as a subview, so other methods
  // may use `promptView_` without a null check and test its superview before raising it.
  if (hasPromptText()) addSubview(promptView_);
}

std::weak_ptr<LumoraPromptSection> LumoraPromptSection::weakSelf() {
  return std::static_pointer_cast<LumoraPromptSection>(sharedSelf());
}

const std::shared_ptr<LumoraImageSectionView>& LumoraPromptSection::placeholderSectionView() {
  if (!placeholderSectionView_) {
    placeholderSectionView_ = std::make_shared<LumoraImageSectionView>(placeholderSection_);
  }
  return placeholderSectionView_;
}

// Delegates are held weakly, so the section hands itself out once it is
// owned: on its first layout or image section.
void LumoraPromptSection::wire() {
  if (wired_) return;
  // Set before the work below, so a nested call made while subviews are being added returns at
  // once instead of adding the placeholder row twice.
  wired_ = true;
  promptView_->delegate = weakSelf();
  if (addPlaceholderViews_) {
    auto& row = placeholderSectionView();
    row->delegate = weakSelf();
    addSubview(row);
    row->makeCells(placeholderSection_);
    // The scroll pass walks only `imageSections_` and never updates this row, so it is brought up
    // to date here. The pulse comes last because it acts on the tiles the row holds at that
    // moment.
    row->updateSection();
    updatePlaceholderPulse();
  }
  if (promptView_->superview()) bringSubviewToFront(promptView_.get());
}

void LumoraPromptSection::updatePlaceholderPulse() {
  if (!placeholderSectionView_) return;
  // Gaps the engine fills a row with (no grid position) are no picture of
  // a job; a moderated picture is done.
  bool coming = imageSections_.empty();
  for (const auto& row : imageSections_) {
    for (const LumoraImage& item : row->imageSection().images) {
      if (item.gridIndex >= 0 && !item.isModerated && item.progress < 100) coming = true;
    }
  }
  // One picture at progress 40 keeps every placeholder pulsing even if the rest are at 100. If
  // that picture is moderated, or only gaps remain unfinished, the pulse stops.
  for (const auto& tile : placeholderSectionView_->imageCells()) tile->animationView()->setPulsing(coming);
}

void LumoraPromptSection::didMoveToSuperview() {
  View::didMoveToSuperview();
  if (superview()) wire();
}

void LumoraPromptSection::addImageSection(const LumoraImageSection& section) {
  wire();
  // Rows are matched by section id, so a repeated id refreshes its row in place and keeps its
  // position, while a new id goes to the end.
  auto found = std::find_if(imageSections_.begin(), imageSections_.end(),
                            [&](const auto& row) { return row->imageSection().id == section.id; });
  if (found != imageSections_.end()) {
    (*found)->makeCells(section);
  } else {
    auto row = std::make_shared<LumoraImageSectionView>(section);
    addSubview(row);
    row->delegate = weakSelf();
    row->makeCells(section);
    imageSections_.push_back(row);
  }
  updatePlaceholderPulse();
  // A row just added lies above its older siblings, so the header is raised again; otherwise it
  // would slide under the tiles while it sticks.
  if (promptView_->superview()) bringSubviewToFront(promptView_.get());
  setNeedsLayout();
}

ui::Size LumoraPromptSection::collapsedHeaderSize(double width, double height) const {
  if (!hasPromptText()) return {0, 0};
  return promptView_->sizeThatFits({width, height});
}

// Uses the collapsed header even during editing, so opening the editor does not change the
// section's height and the taller header covers tiles instead. A 44 point header takes 8 + 44 + 8
// = 60 points before the rows. The placeholder row counts only once it has been made, which this
// const method cannot do itself.
ui::Size LumoraPromptSection::sizeThatFits(ui::Size size) const {
  double total = hasPromptText() ? kPromptSpacing + collapsedHeaderSize(size.width, size.height).height + kPromptSpacing : 0;
  for (const auto& row : imageSections_) total += row->sizeThatFits({size.width, 0}).height;
  if (addPlaceholderViews_ && !isTruncated && placeholderSectionView_) {
    total += placeholderSectionView_->sizeThatFits({size.width, size.height}).height;
  }
  return {size.width, total};
}

void LumoraPromptSection::layoutPromptView() {
  const ui::Rect b = bounds();
  // With a width of 390 and side insets of 60, the adjusted header gets 270 points and starts at x
  // = 60.
  const double wc = isContentAdjusted_ ? b.width() - promptContentInsets.left - promptContentInsets.right : b.width();
  const ui::Size collapsed = collapsedHeaderSize(wc, b.height());
  const ui::Size size = promptView_->isEditing ? ui::Size{wc, promptView_->expandedContentHeight(wc).height} : collapsed;
  const double x = isContentAdjusted_ ? promptContentInsets.left : 0;
  // The offset the last scroll left stays inside bounds that have since
  // shrunk (a narrower window makes the tiles smaller), and inside them
  // for the header's own height, which grows for editing: a header past
  // the section's end would lie over the next section, drawn but taking no
  // touches.
  promptOffset_ = std::max(kPromptSpacing, std::min(promptOffset_, b.height() - size.height - kStickyBottomGap));
  promptView_->setFrame({x, promptOffset_, size.width, size.height});
}

void LumoraPromptSection::layoutSubviews() {
  wire();
  View::layoutSubviews();
  layoutPromptView();
  const ui::Rect b = bounds();
  // Must add up the same heights as `sizeThatFits`, or the rows would not fill the height the
  // section asked for.
  double y = hasPromptText() ? kPromptSpacing + collapsedHeaderSize(b.width(), b.height()).height + kPromptSpacing : 0;
  for (const auto& row : imageSections_) {
    const ui::Size size = row->sizeThatFits({b.width(), b.height()});
    row->setFrame({0, y, size.width, size.height});
    y += size.height;
  }
  if (!isTruncated && addPlaceholderViews_) {
    auto& row = placeholderSectionView();
    const ui::Size size = row->sizeThatFits({b.width(), 0});
    row->setFrame({0, y, size.width, size.height});
  }
}

void LumoraPromptSection::updateLayoutForScroll(const ui::Rect& visible) {
  const double headerHeight = promptView_->frame().height();
  // Follows the visible top between the two limits: with a section of 1000 and a header of 44, a
  // visible top of 300 gives 300, 960 gives 934, and a negative one gives 8.
  promptOffset_ = std::max(kPromptSpacing, std::min(visible.minY(), bounds().height() - headerHeight - kStickyBottomGap));
  // The header keeps its horizontal place and moves to the new offset.
  ui::Rect header = promptView_->frame();
  promptView_->setFrame({header.minX(), promptOffset_, header.width(), header.height()});
  const bool adjusted = visible.minY() > promptStickyTopThreshold;
  // Only a crossing of the threshold starts the spring; scrolling on at the same side just moves
  // the header. The new width and inset come from `layoutPromptView`, which reads the flag set
  // here.
  if (adjusted != isContentAdjusted_) {
    isContentAdjusted_ = adjusted;
    std::weak_ptr<LumoraPromptSection> weak = weakSelf();
    springAnimate(0.5, [weak] {
      if (auto self = weak.lock()) self->layoutPromptView();
    });
  }

  // Only rows within half a screen of the visible area hold tiles.
  const ui::Rect window{visible.minX(), visible.midY() - visible.height(), visible.width(), 2 * visible.height()};
  auto owner = delegate.lock();
  for (const auto& row : imageSections_) {
    if (!row->isTruncated()) {
      // Tile frames are in the row's coordinates, so the visible area is converted before
      // comparing. This count runs before the tiles may be taken away below.
      const ui::Rect inRow = row->convertFrom(visible, this);
      const auto& cells = row->imageCells();
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const ui::Rect frame = cells[i]->frame();
        // A tile whose frame is still all zeros has not been placed and must not count as seen.
        if (frame.width() == 0 && frame.height() == 0 && frame.minX() == 0 && frame.minY() == 0) continue;
        // A high-water mark that this pass never lowers: seeing the tile at index 4 raises it to
        // 5, and scrolling back to index 1 leaves it at 5.
        if (frame.intersects(inRow)) row->prefixSeen = std::max(row->prefixSeen, i + 1);
      }
    }
    // For a visible area from 1000 to 1800 the window runs from 600 to 2200. Rows touching it are
    // updated; the rest give up their tiles.
    if (row->frame().intersects(window)) {
      row->updateSection();
      continue;
    }
    for (auto& tile : row->takeImageCells()) {
      // The tile is detached and cleared before it is handed over, so its next user does not get
      // it with the old parent or content. Without a delegate the tile is simply let go.
      tile->removeFromSuperview();
      tile->resetContent();
      if (owner) owner->promptSectionRecycleImageView(std::move(tile));
    }
  }
}

// With stiffness 300 and damping 50, both masses in use are overdamped (critical damping is about
// 24.5 for 0.5 and 17.3 for 0.25), so the header settles without overshooting. Callers capture the
// section weakly, since it owns the animator that is given their closures.
void LumoraPromptSection::springAnimate(double mass, std::function<void()> changes) {
  if (!engine_.timeline) {
    changes();
    return;
  }
  if (!animator_) animator_ = ui::ViewAnimator::make(*engine_.timeline, *this);
  ui::SpringParameters spring{.mass = mass, .stiffness = 300, .damping = 50, .initialVelocity = 0};
  ui::PropertyAnimator property(animator_, {.duration = 0, .timing = ui::Timing::springTiming(spring)});
  property.addAnimations(std::move(changes));
  property.startAnimation();
}

void LumoraPromptSection::setEditingAppearance(bool editing, double opacity) {
  promptView_->isEditing = editing;
  promptView_->collapsedLabel()->setAlpha(opacity);
  // Laid out directly rather than marked for later, so the frame changes happen inside the running
  // animation closure. `isEditing` must be set first because the layout picks the header's size
  // from it.
  layoutSubviews();
}

void LumoraPromptSection::promptBreakViewDidBeginEditing(LumoraPromptBreakView&) {
  std::weak_ptr<LumoraPromptSection> weak = weakSelf();
  springAnimate(0.25, [weak] {
    if (auto self = weak.lock()) self->setEditingAppearance(true, 0);
  });
  if (engine_.startConnectionIfNotConnected) engine_.startConnectionIfNotConnected();
  if (engine_.setEditingPrompt) engine_.setEditingPrompt(true);
}

void LumoraPromptSection::promptBreakViewDidEndEditing(LumoraPromptBreakView&) {
  std::weak_ptr<LumoraPromptSection> weak = weakSelf();
  springAnimate(0.25, [weak] {
    if (auto self = weak.lock()) self->setEditingAppearance(false, 1);
  });
  if (engine_.setEditingPrompt) engine_.setEditingPrompt(false);
}

void LumoraPromptSection::promptBreakViewDidSubmitText(const std::string& text) {
  LumoraProperties properties;
  if (engine_.lastPrompt) {
    // The settings come from the engine's last prompt, not from this section's own `prompt`; if
    // there is none, or it has no properties, the defaults are used.
    if (auto last = engine_.lastPrompt(); last && last->properties) properties = *last->properties;
  }
  // The same id goes into the logged event and the request, so the two can be matched.
  const std::string requestID = foundation::Uuid::random().uuidString();
  if (engine_.record) engine_.record("image_feed_text_sent", {{"type", "edit_prompt"}, {"request_id", requestID}});
  LumoraPrompt edited;
  edited.localID = foundation::Uuid::random().uuidString();
  edited.prompt = text;
  // Set after the copy above, so it overrides whatever the last prompt carried.
  properties.skipUpsampler = true;
  edited.properties = properties;
  if (engine_.sendPrompt) engine_.sendPrompt(edited, requestID);
  if (engine_.setEditingPrompt) engine_.setEditingPrompt(false);
}

void LumoraPromptSection::promptBreakViewDidTapDelete() {
  if (auto d = delegate.lock()) d->promptSectionDidTapDelete(*this);
}

void LumoraPromptSection::imageSectionViewDidTapImage(const LumoraImage& item) {
  if (auto d = delegate.lock()) d->promptSectionDidSelectImage(item, prompt);
}
void LumoraPromptSection::imageSectionViewDidDoubleTapImage(const LumoraImage& item) {
  if (auto d = delegate.lock()) d->promptSectionDidDoubleTapImage(item, prompt);
}
std::shared_ptr<LumoraImageView> LumoraPromptSection::imageSectionViewDequeueImageView() {
  auto d = delegate.lock();
  return d ? d->promptSectionDequeueImageView() : nullptr;
}
std::optional<ui::Image> LumoraPromptSection::imageSectionViewLoadImage(const LumoraImage& item) {
  auto d = delegate.lock();
  return d ? d->promptSectionLoadImage(item) : std::nullopt;
}
void LumoraPromptSection::imageSectionViewLoadVideo(const LumoraImage& item,
                                                    std::function<void(std::optional<std::string>)> done) {
  if (auto d = delegate.lock()) {
    d->promptSectionLoadVideo(item, std::move(done));
  } else {
    // Without a delegate the callback still runs, at once and with no path, so the caller is not
    // left waiting.
    done(std::nullopt);
  }
}
bool LumoraPromptSection::imageSectionViewIsImageLiked(const LumoraImage& item) {
  auto d = delegate.lock();
  return d && d->promptSectionIsImageSaved(item);
}
void LumoraPromptSection::imageSectionViewLikeImage(const LumoraImage& item) {
  if (auto d = delegate.lock()) d->promptSectionSaveImage(item);
}
void LumoraPromptSection::imageSectionViewUnlikeImage(const LumoraImage& item) {
  if (auto d = delegate.lock()) d->promptSectionUnsaveImage(item);
}
void LumoraPromptSection::imageSectionViewSaveImage(const LumoraImage& item, const ui::Image& picture) {
  if (auto d = delegate.lock()) d->promptSectionSaveToPhotos(item, picture);
}
void LumoraPromptSection::imageSectionViewMakeVideo(const LumoraImage& item) {
  if (auto d = delegate.lock()) d->promptSectionMakeVideo(item);
}
void LumoraPromptSection::imageSectionViewMakeVideoWithMode(const LumoraImage& item, const std::string& mode) {
  if (auto d = delegate.lock()) d->promptSectionMakeVideoWithMode(item, mode);
}

}  // namespace zorb::imagegen
