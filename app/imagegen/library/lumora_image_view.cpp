/*
 * Shows one generated picture or video as a feed tile and turns taps and menu choices into calls
 * on its delegate, the engine and the services. Configuring stores the item, sets the overlays,
 * then asks for the video and the picture; their answers are checked against the item held by
 * then, because a reused tile may have moved on. The heart and the pill are made on first need, so
 * code that touches them must allow for their absence. Callbacks that may come late mostly hold
 * the tile weakly and hop to the main loop when the services provide a way.
 */
#include "app/imagegen/library/lumora_image_view.h"

#include <cmath>
#include <random>

#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

namespace {

using AvailableMode = models::LumoraTabVideoConfig::AvailableMode;

// Critical damping for this mass and stiffness is 2 times the square root of 75, about 17.3, so a
// damping of 50 settles without overshooting.
ui::AnimationParameters heartSpring() {
  ui::AnimationParameters p;
  p.duration = 0;
  p.timing = ui::Timing::springTiming({.mass = 0.25, .stiffness = 300, .damping = 50, .initialVelocity = 0});
  p.allowUserInteraction = true;
  return p;
}

// Either address is enough: videoArrived sets the local one on the tile's own copy of the item.
bool hasVideo(const LumoraImage& item) { return item.videoURL || item.localVideoURL; }

ui::Image moderatedSubstitute() {
  // One generator serves all tiles and has no lock, so calls must stay on one thread.
  static std::mt19937 random{std::random_device{}()};
  static constexpr const char* kNames[] = {"Mesh0", "Mesh1", "Mesh2"};
  return ui::Image::named(kNames[std::uniform_int_distribution<int>(0, 2)(random)], {200, 300});
}

}  // namespace

ImageAnalyticsProperties videoGenStartEvent(const std::string& source, const std::string& mode,
                                            const LumoraImage& item) {
  ImageAnalyticsProperties properties;
  // Assignment by key means a repeated name keeps its last value.
  for (auto& [key, value] : videoGenStartProperties(source, mode, item)) properties[key] = value;
  return properties;
}

// The services must not be null, as they are used without a check from here on. Weak references to
// the tile cannot be taken during construction, so work that needs them, such as the
// subscriptions, waits until configure. The order in which the subviews are added is their
// stacking order: placeholder, picture, blur, then the moderation mark.
LumoraImageView::LumoraImageView(std::shared_ptr<const MediaTileServices> services,
                                 std::shared_ptr<MediaTileAppState> app)
    : services_(std::move(services)),
      app_(std::move(app)),
      container_(std::make_shared<ui::View>()),
      animationView_(std::make_shared<ImagePlaceholderAnimationView>()),
      imageView_(std::make_shared<ui::ImageView>()),
      blurViewContainer_(std::make_shared<ui::View>()),
      moderationIconView_(std::make_shared<ui::ImageView>(ui::Image::systemNamed("eye.slash", 16))) {
  // Asked once, so a later change of the gate does not reach a tile that already exists.
  extractFeedFormatEnabled_ = services_->checkGate && services_->checkGate(kExtractFeedFormatGate);
  moderationIconView_->setTintColor(ui::Color::white());
  moderationIconView_->setHidden(true);
  moderationIconView_->setUserInteractionEnabled(false);
  imageView_->setContentMode(ui::ContentMode::scaleAspectFill);
  imageView_->setClipsToBounds(true);
  // The picture and the blur let touches through to the container, which carries the tap
  // recognizer.
  imageView_->setUserInteractionEnabled(false);
  blurViewContainer_->setUserInteractionEnabled(false);

  addSubview(container_);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::ended) handleTap();
  });
  container_->addGestureRecognizer(tap);
  container_->addSubview(animationView_);
  container_->addSubview(imageView_);
  container_->addSubview(blurViewContainer_);
  container_->layer().cornerRadius = kCornerRadius;
  container_->layer().masksToBounds = true;
  container_->setClipsToBounds(true);
  container_->addSubview(moderationIconView_);
  ui::Layer& shadow = moderationIconView_->layer();
  shadow.shadowColor = ui::Color::black();
  shadow.shadowOpacity = 0.25;
  shadow.shadowOffset = {0, 1};
  shadow.shadowRadius = 4;
}

LumoraImageView::~LumoraImageView() = default;

// Outside a window there is no timeline to run on, so the changes apply at once and the completion
// runs before this returns. Callers must therefore not count on the completion coming later.
void LumoraImageView::animate(const ui::AnimationParameters& parameters, const std::function<void()>& changes,
                              std::function<void(bool)> completion) {
  ui::Window* w = window();
  if (!w) {
    changes();
    if (completion) completion(true);
    return;
  }
  // One animator per window, kept by the tile so completions outlive the call.
  if (!animator_ || animatorWindow_ != w) {
    animator_ = ui::ViewAnimator::make(w->timeline(), *this);
    animatorWindow_ = w;
  }
  animator_->animate(parameters, changes, std::move(completion));
}

// Without a hop function the work runs immediately on the calling thread.
void LumoraImageView::onMain(std::function<void()> fn) const {
  if (services_->toMain) {
    services_->toMain(std::move(fn));
  } else {
    fn();
  }
}

void LumoraImageView::log(const std::string& name, const ImageAnalyticsProperties& properties) const {
  if (services_->logEvent) services_->logEvent(name, properties);
}

// Made on first use and invisible until a like shows it. It sits beside the container, not inside
// it, so the container's rounded clipping does not cut it. The action holds the tile weakly,
// because the tile owns the button and a strong capture would keep both alive.
CircleIconButton& LumoraImageView::heart() {
  if (!heart_) {
    heart_ = std::make_shared<CircleIconButton>(
        "heart.fill", false, std::make_shared<appui::CustomBlurEffectView>(ui::Color::black(), 8, 0.1), kHeartSize);
    heart_->setButtonTint(ui::Color::white());
    heart_->iconImageView()->setTintColor(ui::Color::white());
    heart_->setAlpha(0);
    std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
    heart_->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
      if (auto self = weak.lock()) static_cast<LumoraImageView&>(*self).handleHeartTap();
    });
    insertSubviewAbove(heart_, container_.get());
    setNeedsLayout();
  }
  return *heart_;
}

// Made on first use, which needs a timeline in the services. It starts transparent; updateProgress
// decides when it appears. The menu block looks up the tile's item when it is asked, so a reused
// tile offers modes for what it shows then.
PillVideoProgressView& LumoraImageView::pill() {
  if (!pill_) {
    pill_ = std::make_shared<PillVideoProgressView>(*services_->timeline);
    pill_->setAlpha(0);
    std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
    pill_->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
      if (auto self = weak.lock()) static_cast<LumoraImageView&>(*self).handlePillProgressTap();
    });
    ui::ContextMenuInteraction::attach(*pill_, [weak]() -> std::shared_ptr<ui::Menu> {
      auto self = weak.lock();
      if (!self) return nullptr;
      auto& tile = static_cast<LumoraImageView&>(*self);
      if (!mediaTileHasMenu(tile.image_)) return nullptr;
      return tile.contextMenuConfiguration();
    });
    addSubview(pill_);
    setNeedsLayout();
  }
  return *pill_;
}

// --- Showing an item --------------------------------------------------------------

void LumoraImageView::configure(const LumoraImage& item, bool animated) {
  // Done here because it needs a tile already held by a shared pointer. Repeat calls return at
  // once.
  setupSubscriptions();
  // Stored before the loads start: an answer can arrive inside the call and is compared with this
  // item.
  image_ = item;
  // An empty tile forgets an earlier load failure; one that still shows a picture keeps the flag
  // until the next answer.
  if (!imageView_->image()) loadImageSuccess_ = true;
  auto owner = delegate.lock();
  if (owner) {
    const bool liked = owner->isImageLiked(item);
    // Runs on a change only, so configuring again with the same like state starts no spring.
    if (liked != isLiked_) animateHeart(liked);
  }
  moderationIconView_->setHidden(!item.isModerated);
  if (item.isModerated) {
    if (!imageView_->image()) imageView_->setImage(moderatedSubstitute());
    // The placeholder goes for good: a moderated item never shows it again.
    animationView_->setShown(false);
    animationView_->removeFromSuperview();
    // One blur is kept while the tile stays moderated, so configuring again does not stack another
    // or repeat the fade.
    if (!customBlurView_) {
      auto blur = std::make_shared<appui::CustomBlurEffectView>(ui::Color::black(), 7, 0.1);
      blur->setFrame(container_->bounds());
      blur->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
      blur->setAlpha(0);
      blurViewContainer_->addSubview(blur);
      animate({.duration = 0.1}, [blur] { blur->setAlpha(1); });
      customBlurView_ = blur;
    }
  } else {
    imageView_->setAlpha(1);
    if (customBlurView_) {
      customBlurView_->removeFromSuperview();
      customBlurView_.reset();
    }
  }
  if (item.progress == 100) {
    animationView_->setShown(false);
  } else if (item.progress < 100) {
    animationView_->setShown(true);
  }
  if (owner && owner->isImageLiked(item)) {
    heart().setAlpha(1);
    heart().setTransform(ui::AffineTransform::identity());
  }
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  if (owner) {
    // The services are captured on their own so that the hop can still be made after the tile has
    // gone; the tile is looked up only once on the other side.
    owner->loadVideo(item, [weak, item, services = services_](std::optional<std::string> file) {
      auto hop = [weak, item, file] {
        if (auto self = weak.lock()) static_cast<LumoraImageView&>(*self).videoArrived(item, file);
      };
      if (services->toMain) {
        services->toMain(hop);
      } else {
        hop();
      }
    });
  }
  // Uses the picture held so far. If there is none the pill stays hidden, and pictureArrived calls
  // this again once one is set.
  updateProgress(item);
  if (owner) {
    owner->loadImage(item, [weak, item, animated, services = services_](std::optional<ui::Image> picture) {
      auto hop = [weak, item, animated, picture = std::move(picture)]() mutable {
        if (auto self = weak.lock()) {
          static_cast<LumoraImageView&>(*self).pictureArrived(item, std::move(picture), animated);
        }
      };
      if (services->toMain) {
        services->toMain(std::move(hop));
      } else {
        hop();
      }
    });
  }
}

void LumoraImageView::pictureArrived(const LumoraImage& requested, std::optional<ui::Image> picture, bool animated) {
  // Matching is by image URL alone, so two items without a URL count as the same, and a tile that
  // was reset drops answers for items that have one.
  const std::optional<std::string> current = image_ ? image_->imageURL : std::nullopt;
  if (current != requested.imageURL) return;  // an answer for an item no longer shown
  if (!picture) {
    // Whatever was showing stays; the flag makes a tap on it report the failure instead of opening
    // it.
    loadImageSuccess_ = false;
    return;
  }
  loadImageSuccess_ = true;
  if (animated) {
    // A second image view fades in over the old one, so the tile does not flash empty. It goes
    // directly above the old view and so stays below the blur and the moderation mark.
    auto fresh = std::make_shared<ui::ImageView>(std::move(*picture));
    fresh->setContentMode(ui::ContentMode::scaleAspectFill);
    fresh->setClipsToBounds(true);
    fresh->setUserInteractionEnabled(false);
    fresh->setAlpha(0);
    fresh->setFrame(container_->bounds());
    std::shared_ptr<ui::ImageView> old = imageView_;
    container_->insertSubviewAbove(fresh, old.get());
    // Replaced before updateProgress, which looks for a picture in the current view and would
    // otherwise see the old one.
    imageView_ = fresh;
    updateProgress(requested);
    // A preview at progress 60 fades over 1.5 seconds; a picture at 0 or 100 takes 0.2.
    const bool generating = requested.progress > 0 && requested.progress < 100;
    const ui::AnimationParameters fade{.duration = generating ? 1.5 : 0.2, .timing = ui::Timing::easeOut(),
                                       .allowUserInteraction = true};
    animate(fade, [fresh] { fresh->setAlpha(1); }, [old](bool) { old->removeFromSuperview(); });
  } else {
    imageView_->setImage(std::move(*picture));
    updateProgress(requested);
  }
  setNeedsLayout();
}

void LumoraImageView::videoArrived(const LumoraImage& requested, std::optional<std::string> fileURL) {
  // A tile whose current item has no video stops playing, whatever was asked for. An answer for a
  // different video is ignored and leaves the current player alone; a missing file for the right
  // one stops it.
  if (!image_ || !image_->videoURL) {
    stopVideo();
    return;
  }
  if (!requested.videoURL || requested.videoURL != image_->videoURL) return;
  if (!fileURL) {
    stopVideo();
    return;
  }
  // Changes the tile's copy only, so hasVideo and the menus see the file while the owner's item
  // stays as it was.
  image_->localVideoURL = *fileURL;
  playVideo(*fileURL);
  setNeedsLayout();
}

// Can be called with nothing playing, as the reset does. The layer leaves the view tree before its
// reference is dropped, since the container holds it too.
void LumoraImageView::stopVideo() {
  imageView_->setHidden(false);
  if (player_) player_->pause();
  if (playerLayer_) playerLayer_->removeFromSuperview();
  playerLayer_.reset();
  player_.reset();
}

bool LumoraImageView::shouldPlay() const {
  // Without app state this is false, so a video is loaded but held paused.
  return app_ && app_->sceneIsActive.value() && app_->imagePaneShown.value();
}

void LumoraImageView::playVideo(const std::string& fileURL) {
  // The old player and layer go first, so a tile never stacks two videos.
  if (playerLayer_) {
    if (player_) player_->pause();
    playerLayer_->removeFromSuperview();
    playerLayer_.reset();
    player_.reset();
  }
  // With no player factory the still picture simply remains.
  if (!services_->makePlayer) return;
  auto made = services_->makePlayer(fileURL);
  if (!made) {
    if (services_->logError) services_->logError("Couldn't play video " + fileURL + ": " + made.error().message());
    stopVideo();
    return;
  }
  player_ = *made;
  player_->setVolume(0);
  playerLayer_ = player_->layerView();
  playerLayer_->setFrame(container_->bounds());
  container_->addSubview(playerLayer_);
  // One that does not play now holds still at its start, without a decoder.
  if (shouldPlay()) {
    player_->play();
  } else {
    player_->pause();
  }
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  // The tile owns the player, so a strong capture here would keep both alive.
  player_->setPlayedToEnd([weak] {
    if (auto self = weak.lock()) static_cast<LumoraImageView&>(*self).playerDidFinishPlaying();
  });
}

void LumoraImageView::restartVideo() {
  if (!player_) return;
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  player_->seekToZero([weak] {
    auto self = weak.lock();
    if (!self) return;
    auto& tile = static_cast<LumoraImageView&>(*self);
    // The video may have been stopped while the seek was running, so the player is checked again.
    if (!tile.player_) return;
    if (tile.app_ && tile.app_->sceneIsActive.value()) {
      tile.player_->play();
    } else {
      tile.player_->pause();
    }
  });
}

// The pill needs a finished, unmoderated item and a picture on screen. Given those, video progress
// 0 shows the idle face, 37 shows the loading face at 37, and 100 hides it. Hiding never creates a
// pill.
void LumoraImageView::updateProgress(const LumoraImage& item) {
  if (item.isModerated || item.progress < 100 || !imageView_->image()) {
    if (pill_) pill_->setAlpha(0);
    return;
  }
  if (item.videoProgress == 0) {
    // Only an explicit false hides the pill; a setting with no value yet counts as shown.
    if (app_ && app_->showVideoGenOnFeed.value() == false) {
      if (pill_) pill_->setAlpha(0);
      return;
    }
    PillVideoProgressView& p = pill();
    bringSubviewToFront(&p);
    // A pill already showing its idle face has nothing to animate: a tile
    // configured again with the same item (a section handed out again)
    // asks for no frames.
    if (p.alpha() == 1 && !p.isLoading) return;
    animate({.duration = 0.5}, [&p] {
      p.setAlpha(1);
      p.isLoading = false;
      p.updateContentVisibility();
      p.setNeedsLayout();
    });
    setNeedsLayout();
    return;
  }
  if (item.videoProgress == 100) {
    if (pill_) pill_->setAlpha(0);
    return;
  }
  PillVideoProgressView& p = pill();
  bringSubviewToFront(&p);
  p.setAlpha(1);
  // The loading face appears without a fade, and the progress value is set after the content has
  // been switched to it.
  p.isLoading = true;
  p.updateContentVisibility();
  p.setNeedsLayout();
  setNeedsLayout();
  p.setProgress(item.videoProgress);
}

void LumoraImageView::resetContent() {
  // With no item held, video answers that come late stop playback instead of starting it.
  image_.reset();
  imageView_->setImage(std::nullopt);
  animationView_->setPulsing(true);
  loadImageSuccess_ = true;
  if (heart_) {
    heart_->setAlpha(0);
    // Left at half size so that the next like grows from there.
    heart_->setTransform(ui::AffineTransform::scale(0.5, 0.5));
  }
  stopVideo();
  if (pill_) {
    pill_->setAlpha(1);
    pill_->setProgress(0);
  }
}

void LumoraImageView::animateHeart(bool liked) {
  // Recorded before the early return, so the state is right even when no heart was ever made.
  isLiked_ = liked;
  // Removing a like from a tile without a heart has nothing to show, so none is created.
  if (!liked && !heart_) return;
  CircleIconButton& h = heart();
  const double alpha = liked ? 1 : 0;
  const ui::AffineTransform transform = liked ? ui::AffineTransform::identity() : ui::AffineTransform::scale(0.5, 0.5);
  // Off screen the end state is set directly: full size and opaque when liked, half size and
  // transparent when not.
  if (!h.window()) {
    h.setAlpha(alpha);
    h.setTransform(transform);
    return;
  }
  std::weak_ptr<ui::LayoutItem> weak = heart_->weak_from_this();
  animate(heartSpring(), [weak, alpha, transform] {
    if (auto view = weak.lock()) {
      auto& button = static_cast<CircleIconButton&>(*view);
      button.setAlpha(alpha);
      button.setTransform(transform);
    }
  });
}

void LumoraImageView::setupSubscriptions() {
  // The flag stays unset while there is no app state, so each configure tries again.
  if (hasSetupSubscriptions_ || !app_) return;
  hasSetupSubscriptions_ = true;
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  auto self = [weak]() -> LumoraImageView* {
    auto view = weak.lock();
    return view ? static_cast<LumoraImageView*>(view.get()) : nullptr;
  };
  ui::ContextMenuInteraction::attach(*container_, [self] { return self() ? self()->mainMenu() : nullptr; });

  // The label beside the pill's icon follows the setting and whether a
  // video was made already; both are read together on every change.
  std::shared_ptr<MediaTileEngine> engine = imageGenerationManager.lock();
  auto combined = [weak, app = app_, engineWeak = imageGenerationManager, services = services_] {
    // Both values are read together before the hop, so the label is set from a matching pair.
    const std::optional<std::string> text = app->makeVideoLabelText.value();
    auto engine = engineWeak.lock();
    const bool created = engine && engine->hasCreatedAVideo().value();
    auto apply = [weak, text, created] {
      if (auto view = weak.lock()) static_cast<LumoraImageView&>(*view).showMakeVideoLabel(text, created);
    };
    if (services->toMain) {
      services->toMain(apply);
    } else {
      apply();
    }
  };
  cancellables_.push_back(app_->makeVideoLabelText.removeDuplicates().sink(
      [combined](const std::optional<std::string>&) { combined(); }));
  if (engine) {
    // The first value is skipped because the block reads both sources whichever of them changes.
    cancellables_.push_back(engine->hasCreatedAVideo().removeDuplicates().dropFirst().sink(
        [combined](bool) { combined(); }));
  }
  cancellables_.push_back(app_->makeVideoIcon.sink([self](const std::optional<std::string>& name) {
    LumoraImageView* tile = self();
    if (tile && name && tile->pill_) tile->pill_->iconView()->setImage(ui::Image::named(*name, {19, 19}));
  }));
  cancellables_.push_back(app_->showVideoGenOnFeed.sink([self](const std::optional<bool>&) {
    LumoraImageView* tile = self();
    // Runs the same decision again for the current item, so the pill comes or goes without a new
    // configure.
    if (tile && tile->image_) tile->updateProgress(*tile->image_);
  }));
}

// Text with no video made yet shows the label; text after one was made is stored but the label is
// hidden, with no layout if it was hidden already. Missing or empty text hides the label and
// creates no pill. Past the branches a pill therefore exists.
void LumoraImageView::showMakeVideoLabel(const std::optional<std::string>& text, bool hasCreatedAVideo) {
  if (text && !text->empty()) {
    PillVideoProgressView& p = pill();
    p.makeVideoLabel()->setText(*text);
    if (hasCreatedAVideo) {
      if (!p.isShowingMakeVideoLabel) return;
      p.isShowingMakeVideoLabel = false;
    } else {
      p.isShowingMakeVideoLabel = true;
    }
  } else {
    if (!pill_) return;
    pill_->isShowingMakeVideoLabel = false;
  }
  pill_->updateContentVisibility();
  pill_->setNeedsLayout();
  setNeedsLayout();
  // Laid out now because the pill's size depends on which face it shows.
  layoutIfNeeded();
}

// --- Taps -------------------------------------------------------------------------

void LumoraImageView::handleTap() {
  // A tap before any picture is up does nothing. With a picture, it opens the item if the last
  // load worked, and otherwise reports the failure through the engine.
  if (!image_ || !imageView_->image()) return;
  if (loadImageSuccess_) {
    if (auto owner = delegate.lock()) owner->imageViewDidTap(*this, *image_);
    return;
  }
  if (auto engine = imageGenerationManager.lock()) {
    engine->showErrorMessage(LumoraToastMessage{.message = "Failed to load image."});
  }
}

void LumoraImageView::handleDoubleTap() {
  if (!image_) return;
  if (auto owner = delegate.lock()) owner->imageViewDidDoubleTap(*image_);
}

// Works one way: a liked item is unliked, any other is left alone. The heart and the flag are not
// touched here; animateHeart changes them once the owner reports the new state.
void LumoraImageView::toggleLike() {
  if (!image_ || !isLiked_) return;
  if (auto owner = delegate.lock()) owner->unlikeImage(*image_);
}

void LumoraImageView::didTapVideoButton() {
  // Acts on an idle item only; one at video progress 37, or with a video already, is ignored.
  if (!image_ || hasVideo(*image_) || image_->videoProgress != 0) return;
  log("lumora_video_gen_start", videoGenStartEvent("feed_video_button", "normal", *image_));
  if (auto owner = delegate.lock()) owner->makeVideo(*image_);
  if (!app_) return;
  if (auto engine = imageGenerationManager.lock(); engine && !engine->hasCreatedAVideo().value()) {
    // Sending true reaches the label's subscription, which hides the label. The check before it
    // lets this happen just once.
    engine->hasCreatedAVideo().send(true);
    if (app_->rememberCreatedVideo) app_->rememberCreatedVideo();
  }
}

// --- Menus ------------------------------------------------------------------------

std::shared_ptr<ui::Menu> LumoraImageView::mainMenu() {
  if (!mediaTileHasMenu(image_)) return nullptr;
  // Making a video and removing a favourite use this copy, so they act on the item the menu was
  // built for. The other entries read the tile's item when chosen.
  const LumoraImage item = *image_;
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  // Wraps a handler so that it runs only if the tile still exists when the entry is chosen.
  auto run = [weak](auto fn) {
    return [weak, fn] {
      if (auto view = weak.lock()) fn(static_cast<LumoraImageView&>(*view));
    };
  };
  std::vector<ui::MenuElement> children;
  for (const MediaTileMenuItem& entry : mediaTileMenuItems(item, isLiked_, extractFeedFormatEnabled_)) {
    std::function<void()> handler;
    switch (entry.action) {
      case MediaTileMenuItem::Action::makeVideo:
        handler = run([item](LumoraImageView& tile) { tile.menuMakeVideo(item); });
        break;
      case MediaTileMenuItem::Action::removeFavorite:
        handler = run([item](LumoraImageView& tile) {
          if (auto owner = tile.delegate.lock()) owner->unlikeImage(item);
        });
        break;
      case MediaTileMenuItem::Action::addFavorite:
        handler = run([](LumoraImageView& tile) {
          auto owner = tile.delegate.lock();
          if (owner && tile.image_) owner->likeImage(*tile.image_);
        });
        break;
      case MediaTileMenuItem::Action::download:
        handler = run([](LumoraImageView& tile) { tile.download(); });
        break;
      case MediaTileMenuItem::Action::share:
        handler = run([](LumoraImageView& tile) { tile.share(); });
        break;
      case MediaTileMenuItem::Action::extractFeedFormat:
        handler = run([](LumoraImageView& tile) { tile.extractFeedFormatToPasteboard(); });
        break;
    }
    ui::MenuAction action = ui::MenuAction::make(entry.title, std::move(handler));
    action.imageName = entry.icon;
    children.push_back(std::move(action));
  }
  return ui::Menu::make("", std::move(children));
}

// Gives no menu without an item, while a video is under way (progress 1 to 99), or when no mode
// fits the item. Absent services count as an empty list of modes, which ends the same way. Each
// action carries its own copy of the item and mode name, so reusing the tile does not change what
// it starts.
std::shared_ptr<ui::Menu> LumoraImageView::contextMenuConfiguration() {
  if (!image_) return nullptr;
  if (image_->videoProgress > 0 && image_->videoProgress < 100) return nullptr;
  const std::vector<AvailableMode> modes = services_->videoModes ? services_->videoModes() : std::vector<AvailableMode>{};
  const VideoModeFacts facts = services_->videoModeFacts ? services_->videoModeFacts() : VideoModeFacts{};
  const std::vector<AvailableMode> kept = mediaTileVideoModes(*image_, modes, facts);
  if (kept.empty()) return nullptr;
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  std::vector<ui::MenuElement> children;
  for (const AvailableMode& mode : kept) {
    children.push_back(ui::MenuAction::make(mode.displayName, [weak, item = *image_, name = mode.modeName] {
      if (auto view = weak.lock()) static_cast<LumoraImageView&>(*view).menuVideoMode(item, name);
    }));
  }
  return ui::Menu::make("Video Modes", std::move(children));
}

void LumoraImageView::menuMakeVideo(const LumoraImage& item) {
  // The source string is what tells this start from one made with the pill or its long-press menu.
  log("lumora_video_gen_start", videoGenStartEvent("feed_image_menu", "normal", item));
  if (auto owner = delegate.lock()) owner->makeVideo(item);
}

void LumoraImageView::menuVideoMode(const LumoraImage& item, const std::string& modeName) {
  log("lumora_video_gen_start", videoGenStartEvent("feed_video_button_long_press_menu", modeName, item));
  if (auto owner = delegate.lock()) owner->makeVideoWithMode(item, modeName);
}

// A picture is handed to the owner as displayed. A video is first fetched as a file, then passed
// to the saver; if no file comes, nothing is logged or saved.
void LumoraImageView::download() {
  if (!image_) return;
  const LumoraImage item = *image_;
  if (!hasVideo(item)) {
    auto owner = delegate.lock();
    if (owner && imageView_->image()) owner->saveImage(item, *imageView_->image());
    return;
  }
  auto owner = delegate.lock();
  if (!owner) return;
  // The save keeps the tile until it ended.
  auto self = std::static_pointer_cast<LumoraImageView>(sharedSelf());
  owner->loadVideo(item, [self, item](std::optional<std::string> file) {
    if (!file) return;
    self->onMain([self, item, file = *file] {
      ImageAnalyticsProperties properties = item.analyticsProperties();
      properties["source"] = "contextMenu";
      // Logged before the saver runs, so the event counts requests and not completed saves.
      self->log("image_feed_image_saved", properties);
      if (!self->services_->saveVideo) return;
      // The saver stores a copy: the engine's cached file stays.
      self->services_->saveVideo(localVideoPath(file).string(), [self](Result<void> saved) {
        if (saved) {
          if (auto engine = self->imageGenerationManager.lock()) {
            engine->showErrorMessage(
                LumoraToastMessage{.kind = LumoraToastMessage::Kind::success, .message = "Video saved to Photos"});
          }
        } else if (self->services_->logError) {
          self->services_->logError("Couldn't save video " + saved.error().message());
        }
      });
    });
  });
}

void LumoraImageView::share() {
  if (!image_) return;
  const LumoraImage item = *image_;
  const bool isVideo = hasVideo(item);
  auto shared = [&](const std::string& type) {
    log("image_feed_image_shared",
        {{"source", "feed"}, {"type", type}, {"videoGenerationMode", item.videoGenerationMode}});
  };
  // Asked on every share, so a change of the gate takes effect on existing tiles.
  if (services_->checkGate && services_->checkGate(kFeedNewShareGate)) {
    std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
    // The tile and engine are looked up again here because the audio list may arrive much later.
    // The item is the captured copy, while the picture is the one on screen at that time.
    auto handOff = [weak, item, isVideo](std::optional<std::string> audio) {
      auto view = weak.lock();
      if (!view) return;
      auto& tile = static_cast<LumoraImageView&>(*view);
      auto engine = tile.imageGenerationManager.lock();
      if (!engine) return;
      engine->shareMedia(item, isVideo, true, std::move(audio), std::nullopt, tile.imageView_->image());
    };
    auto engine = imageGenerationManager.lock();
    if (isVideo && engine) {
      engine->loadAudios(item, [handOff, services = services_](std::vector<std::string> urls) {
        // The first address is used, and an empty list shares the video without audio.
        std::optional<std::string> audio = urls.empty() ? std::nullopt : std::optional(urls.front());
        auto run = [handOff, audio] { handOff(audio); };
        if (services->toMain) {
          services->toMain(run);
        } else {
          run();
        }
      });
    } else {
      handOff(std::nullopt);
    }
    shared(isVideo ? "video" : "photo");
    return;
  }
  if (isVideo) {
    shared("video");
    if (auto owner = delegate.lock()) {
      std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
      // Holds the services but not the tile, so the sheet can still open after the tile has gone.
      owner->loadVideo(item, [weak, services = services_](std::optional<std::string> file) {
        if (!file) return;
        auto present = [services, file = *file] {
          if (services->presentShareSheet) services->presentShareSheet({file});
        };
        if (services->toMain) {
          services->toMain(present);
        } else {
          present();
        }
      });
    }
    shared("video");
    return;
  }
  if (!imageView_->image()) return;
  shared("image");
  // With no writer, or if writing the file fails, no sheet opens.
  if (!services_->writeImageToTemporaryFile) return;
  const auto file = services_->writeImageToTemporaryFile(*imageView_->image());
  if (!file) return;
  if (services_->presentShareSheet) services_->presentShareSheet({file->string()});
  shared("photo");
}

void LumoraImageView::extractFeedFormatToPasteboard() {
  if (!image_) return;
  const std::optional<std::string> text = extractFeedFormat(*image_);
  // An item that yields no text leaves the pasteboard as it was and gives no haptic.
  if (!text) return;
  if (services_->copyToPasteboard) services_->copyToPasteboard(*text);
  if (services_->successHaptic) services_->successHaptic();
}

// --- Layout -----------------------------------------------------------------------

ui::Size LumoraImageView::sizeThatFits(ui::Size size) const { return {size.width, size.width / kAspectRatio}; }

void LumoraImageView::layoutSubviews() {
  CustomButton::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // Clamped at zero so that padding wider than a tile not yet sized gives no negative frame.
  container_->setFrame({padding_.left, padding_.top, std::max(0.0, w - padding_.left - padding_.right),
                        std::max(0.0, h - padding_.top - padding_.bottom)});
  const ui::Rect inner = container_->bounds();
  imageView_->setFrame(inner);
  blurViewContainer_->setFrame(inner);
  animationView_->setFrame(inner);
  if (customBlurView_) customBlurView_->setFrame(inner);
  if (heart_) {
    // Bounds and centre are set instead of a frame, so the half scale of a hidden heart does not
    // enter the calculation.
    heart_->setBounds({0, 0, kHeartSize, kHeartSize});
    heart_->setCenter({w - (kHeartSize / 2 + kInset), kHeartSize / 2 + kInset});
  }
  if (playerLayer_) playerLayer_->setFrame(inner);
  if (pill_) {
    // Offered the tile's width inside its insets: a text face that would
    // not fit falls back to the icon.
    const ui::Size s = pill_->sizeThatFits({std::max(0.0, w - 2 * kInset), h});
    pill_->setBounds({0, 0, s.width, s.height});
    pill_->setCenter({w - (s.width / 2 + kInset), h - (s.height / 2 + kInset)});
  }
  const ui::Size mark = moderationIconView_->intrinsicContentSize();
  moderationIconView_->setBounds({0, 0, mark.width, mark.height});
  // The mark keeps 16 points from the right and bottom edges: 20 wide in a tile of 195, its centre
  // lies at 195 - (10 + 16) = 169.
  moderationIconView_->setCenter({w - (mark.width / 2 + 16), h - (mark.height / 2 + 16)});
}

}  // namespace zorb::imagegen
