/*
 * Builds one streaming tile per generated image and stacks the tiles by running column heights;
 * measuring and layout repeat the same sum and so agree. The tiles are fixed at construction, and
 * later images only refresh them. New preview addresses go from the grid to the explore-more
 * button, which counts its loads down and hands the finished pictures to the fanned stack in one
 * go. Measuring, layout and fading all ask showsExploreMore whether that button takes up room.
 * Taps leave through the weakly held delegate's chat view model and do nothing once it is gone.
 * The voice-mode notice shares none of this state.
 */
#include "app/conversation/cells/reply/zorb_generated_images_view.h"

#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

// Runs `fn` on the next turn of the main loop (through the view's window);
// at once when the view is in no window.
void nextTurn(ui::View& view, std::function<void()> fn) {
  // Callers must not count on `fn` running later: with no window it has already run when this
  // returns.
  if (ui::Window* w = view.window()) {
    w->timeline().post(0, std::move(fn));
  } else {
    fn();
  }
}

}  // namespace

// ---- Preview stack ----

void ExploreMoreImagesStackView::setImages(const std::vector<ui::Image>& images) {
  // Old previews are taken out of the view tree first; clearing the vector alone would leave them
  // on screen as subviews.
  for (auto& v : imageViews_) v->removeFromSuperview();
  imageViews_.clear();
  const std::size_t n = std::min(images.size(), kMaxImages);
  for (std::size_t i = 0; i < n; ++i) {
    auto view = std::make_shared<ui::ImageView>(images[i]);
    view->setContentMode(ui::ContentMode::scaleAspectFill);
    view->setClipsToBounds(true);
    view->layer().cornerRadius = 6;
    view->setBounds({0, 0, 24, 24});
    // Angles are spread evenly around zero: three previews get 0.12, 0 and -0.12 radians, two get
    // 0.06 and -0.06, and a single one stays upright.
    view->setTransform(
        ui::AffineTransform::rotation((static_cast<double>(i) - (static_cast<double>(n) - 1) / 2) * -0.12));
    addSubview(view);
    imageViews_.push_back(view);
  }
  setNeedsLayout();
}

void ExploreMoreImagesStackView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b = bounds();
  for (std::size_t i = 0; i < imageViews_.size(); ++i) {
    // Each preview sits 18 points left of the one before, so 24-point pictures overlap by 6 before
    // rotation. In the 60-point frame the button gives the stack, the centres are at x 30, 12 and
    // -6; the third therefore reaches past the left edge.
    imageViews_[i]->setCenter({b.midX() - 18 * static_cast<double>(i), b.midY()});
  }
}

// ---- Explore-more tile ----

ExploreMoreButton::ExploreMoreButton(const ui::Rect& frame)
    : appui::CustomButton(frame),
      bubbleView(std::make_shared<appui::UnevenRoundedRectangleView>()),
      label(std::make_shared<ui::Label>()),
      imagesStackView(std::make_shared<ExploreMoreImagesStackView>()) {
  bubbleView->topLeading = bubbleView->topTrailing = bubbleView->bottomLeading = bubbleView->bottomTrailing = 12;
  // The bubble goes in first so that it lies beneath the label and the previews.
  addSubview(bubbleView);
  addSubview(label);
  addSubview(imagesStackView);
  layer().cornerRadius = 12;
  label->setText("See more");
  label->setFont(ui::Font::preferred(ui::TextStyle::body));
}

// Every address counts towards `pending_`, whether it loads or fails, and the previews change only
// when the last one has answered; until then the former ones stay. With three addresses and one
// failure, two pictures are shown. The button must already be owned by a shared_ptr, as sharedSelf
// is used here.
void ExploreMoreButton::updateImageURLs(const std::vector<std::string>& urls,
                                        const appui::ZorbImageStreamingView::ImageLoader& loader) {
  // A new list drops whatever the last one still loads.
  const std::uint64_t generation = ++generation_;
  loaded_.clear();
  std::weak_ptr<ExploreMoreButton> weak = std::static_pointer_cast<ExploreMoreButton>(sharedSelf());
  if (urls.empty()) {
    pending_ = 0;
    // The generation is checked again when the turn comes, so a list set in the meantime is not
    // wiped by this older clearing.
    nextTurn(*this, [weak, generation] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation) return;
      self->imagesStackView->setImages({});
      self->setNeedsLayout();
      self->layoutIfNeeded();
    });
    return;
  }
  // Set to the full count before the first load starts, because an answer may come at once, as it
  // does below without a loader. Counting up inside the loop would let the first such answer
  // finish the whole batch.
  pending_ = urls.size();
  for (const auto& url : urls) {
    auto done = [weak, generation](std::optional<ui::Image> image) {
      auto self = weak.lock();
      // Answers of a replaced list, and any beyond the expected number, end here and cannot push
      // the count below zero.
      if (!self || self->generation_ != generation || self->pending_ == 0) return;
      if (image) self->loaded_.push_back(std::move(*image));
      if (--self->pending_ == 0) self->finishLoad();
    };
    if (loader) {
      loader(url, done);
    } else {
      done(std::nullopt);
    }
  }
}

// Pictures are swapped in first, and only the layout runs inside the animation, so the label's
// move aside is what gets animated. When all loads failed, `loaded_` is empty and this clears the
// previews.
void ExploreMoreButton::finishLoad() {
  imagesStackView->setImages(loaded_);
  if (ui::Window* w = window()) {
    ui::ViewAnimator::make(w->timeline(), *this)->animate({.duration = 0.3}, [this] {
      setNeedsLayout();
      layoutIfNeeded();
    });
  } else {
    setNeedsLayout();
    layoutIfNeeded();
  }
}

void ExploreMoreButton::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b = bounds();
  bubbleView->setFrame(b);
  const ui::Size s = label->intrinsicContentSize();
  // Size and place are set through bounds and centre, apart from the transform. That alone moves
  // the label 28 points right to make room for previews, and back to the centre when there are
  // none.
  label->setBounds({0, 0, s.width, s.height});
  label->setCenter({b.midX(), b.midY()});
  label->setTransform(imagesStackView->imageViews().empty() ? ui::AffineTransform()
                                                            : ui::AffineTransform::translation(28, 0));
  imagesStackView->setFrame({b.midX() - 64, b.midY() - 15, 60, 30});
}

// ---- Grid ----

ZorbGeneratedImagesGridView::ZorbGeneratedImagesGridView(std::optional<std::string> responseID,
                                                         std::vector<models::GeneratedImage> images,
                                                         double aspectRatio, Options options)
    : gridContainer(ui::View::make()),
      exploreMoreButton(std::make_shared<ExploreMoreButton>()),
      responseID_(std::move(responseID)),
      generatedImages_(std::move(images)),
      aspectRatio_(aspectRatio),
      options_(std::move(options)) {
  addSubview(gridContainer);
  for (const auto& image : generatedImages_) {
    auto tile = std::make_shared<appui::ZorbImageStreamingView>(
        image,
        appui::ZorbImageStreamingView::Options{.useImageModelOverride = options_.ios_use_lumora_model_override,
                                        .showsVideoButton = options_.ios_video_button_on_chat_generated_image,
                                        .imageGenerationModel = options_.isSkerrin},
        aspectRatio_);
    gridContainer->addSubview(tile);
    tile->setImageLoader(options_.imageLoader);
    tiles_.push_back(tile);
  }
  // One recognizer on the grid serves all tiles; handleTap finds the tile from the location. The
  // explore-more button has its own.
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer& g) { handleTap(g.location(this)); });
  addGestureRecognizer(tap);
  addSubview(exploreMoreButton);
  exploreMoreButton->setAlpha(0);
  auto more = std::make_shared<ui::TapGestureRecognizer>();
  more->addAction([this](ui::GestureRecognizer&) { handleExploreMore(); });
  exploreMoreButton->addGestureRecognizer(more);
}

bool ZorbGeneratedImagesGridView::showsExploreMore() const {
  // This does not wait for the previews: addresses alone are enough, even if none of their
  // pictures can be loaded.
  return options_.ios_use_lumora_model_override && !options_.isSkerrin && !lumoraMoreURLs_.empty();
}

void ZorbGeneratedImagesGridView::updateLumoraMoreURLs(const std::vector<std::string>& urls) {
  // Stored before anything else, since showsExploreMore reads this list just below and again
  // during layout.
  lumoraMoreURLs_ = urls;
  exploreMoreButton->updateImageURLs(urls, options_.imageLoader);
  if (!showsExploreMore()) {
    // Hiding is immediate, while showing fades in. A button already at full alpha is left alone,
    // so a further list does not start the fade again.
    exploreMoreButton->setAlpha(0);
  } else if (exploreMoreButton->alpha() != 1) {
    if (ui::Window* w = window()) {
      ui::ViewAnimator::make(w->timeline(), *this)->animate({.duration = 0.3}, [this] { exploreMoreButton->setAlpha(1); });
    } else {
      exploreMoreButton->setAlpha(1);
    }
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void ZorbGeneratedImagesGridView::update(const std::vector<models::GeneratedImage>& images,
                                         std::optional<double> aspectRatio) {
  if (aspectRatio) aspectRatio_ = *aspectRatio;
  if (images == generatedImages_) return;
  generatedImages_ = images;
  // Bounded by both lengths: with four tiles and six images, the last two images get no tile but
  // are still in `generatedImages_`, which the lightbox receives.
  for (std::size_t i = 0; i < tiles_.size() && i < images.size(); ++i) tiles_[i]->update(images[i], aspectRatio_);
}

void ZorbGeneratedImagesGridView::handleTap(ui::Point location) {
  auto owner = delegate.lock();
  if (!owner) return;
  auto chat = owner->chatViewModel();
  if (!chat) return;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    // Tile frames are in the container's coordinates and `location` is in the grid's. They can be
    // compared directly because layout keeps the container's origin at (0, 0).
    if (!tiles_[i]->frame().contains(location)) continue;
    if (tiles_[i]->generatedImage().moderated) return;
    chat::ImageLightBoxIDWrapper wrapper;
    wrapper.id = foundation::Uuid::random().uuidString();
    wrapper.responseID = responseID_;
    // The tile's position doubles as the index into `generatedImages_`, so both must keep the same
    // order.
    wrapper.selectedIndex = static_cast<std::int64_t>(i);
    wrapper.images = generatedImages_;
    // The pictures already shown, by image id; the lightbox loads the rest.
    for (std::size_t k = 0; k < tiles_.size() && k < generatedImages_.size(); ++k) {
      if (auto shown = tiles_[k]->shownImage()) wrapper.downloadedImages[generatedImages_[k].id] = *shown;
    }
    chat->conversationsManager()->channels().askToOpenImageLightbox(wrapper);
    return;
  }
}

void ZorbGeneratedImagesGridView::handleExploreMore() {
  auto owner = delegate.lock();
  auto chat = owner ? owner->chatViewModel() : nullptr;
  if (!chat) return;
  // The tab is brought up before the scroll is sent. Without a request id the tab still opens, and
  // its feed is not scrolled.
  chat->sidebarsManager()->triggerDetentShown.send(chat::SidebarLayout::lumora);
  if (kickedOffLumoraRequestID) chat->imageGenerationManager()->scrollToRequestID.send(*kickedOffLumoraRequestID);
}

namespace {

// The running heights of the two columns for a tile width.
std::pair<double, double> columnHeights(const std::vector<std::shared_ptr<appui::ZorbImageStreamingView>>& tiles, double tileWidth) {
  // Each column's sum ends with one spacing too many, which the caller takes off. Three tiles 100
  // high give 224 on the left and 112 on the right.
  double columns[2] = {0, 0};
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const double h = tiles[i]->sizeThatFits({tileWidth, 0}).height;
    columns[i % 2] += h + ZorbGeneratedImagesGridView::kSpacing;
  }
  return {columns[0], columns[1]};
}

}  // namespace

ui::Size ZorbGeneratedImagesGridView::sizeThatFits(ui::Size size) const {
  const double tileWidth = (size.width - kSpacing) / 2;
  const auto [left, right] = columnHeights(tiles_, tileWidth);
  // Sums of 224 and 112 give a height of 212, or 273 with the explore-more tile (12 + 49 more).
  // Without tiles the subtraction would give -12, hence the clamp to 0.
  double height = std::max(0.0, std::max(left, right) - kSpacing);
  if (showsExploreMore()) height += kSpacing + kExploreMoreButtonHeight;
  return {size.width, height};
}

void ZorbGeneratedImagesGridView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // Has to match what sizeThatFits adds, or the tiles and the button would not fit the measured
  // height.
  const double reserved = showsExploreMore() ? kSpacing + kExploreMoreButtonHeight : 0;
  gridContainer->setFrame({0, 0, w, std::max(0.0, h - reserved)});
  const double tileWidth = (w - kSpacing) / 2;
  double columns[2] = {0, 0};
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int col = static_cast<int>(i % 2);
    const double th = tiles_[i]->sizeThatFits({tileWidth, 0}).height;
    // For a width of 300 the tiles are 144 wide and the second column starts at x 156.
    tiles_[i]->setFrame({col * (tileWidth + kSpacing), columns[col], tileWidth, th});
    columns[col] += th + kSpacing;
  }
  exploreMoreButton->setFrame({bounds().minX(), h - kExploreMoreButtonHeight, w, kExploreMoreButtonHeight});
}

// ---- Voice-mode notice ----

ZorbImageGenerationVoiceModeErrorView::ZorbImageGenerationVoiceModeErrorView()
    : label(std::make_shared<ui::Label>()), leftRectangleView(ui::View::make()), rightRectangleView(ui::View::make()) {
  label->textAlignment = ui::TextAlignment::center;
  label->textColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5);
  label->setNumberOfLines(0);
  label->setFont(ui::Font::preferred(ui::TextStyle::caption1));
  for (auto& rule : {leftRectangleView, rightRectangleView}) {
    rule->setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25));
  }
  addSubview(leftRectangleView);
  addSubview(label);
  addSubview(rightRectangleView);
}

void ZorbImageGenerationVoiceModeErrorView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // At width 300 this leaves 236. A label 100 wide then gets a 68-point rule on each side, from 20
  // to 88 and from 212 to 280, 12 points clear of the text.
  const double inner = w - 2 * kPadding - 2 * kSpacing;
  // The label is offered at least 100 points even in a very narrow view; the rules then shrink to
  // zero instead of going negative.
  ui::Size s = label->text().empty() ? ui::Size{0, 0} : label->sizeThatFits({std::max(inner, 100.0), 0});
  label->setBounds({0, 0, s.width, s.height});
  label->setCenter({w / 2, h / 2});
  const double rule = std::max(0.0, (inner - s.width) / 2);
  leftRectangleView->setFrame({kPadding, h / 2 - 0.5, rule, 1});
  rightRectangleView->setFrame({w - kPadding - rule, h / 2 - 0.5, rule, 1});
}

}  // namespace zorb::conversation
