// Construction, the view tree, the layout, zoom and navigation of the
// lightbox. Content loading is in lumora_lightbox_content.cpp, the upload
// retry and video generation in lumora_lightbox_generation.cpp.
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/gradient_view.h"
#include "zorb_api/media.pb.h"

namespace zorb::imagegen {

namespace {

std::optional<LumoraPrompt> makeFirstPrompt(const LumoraImage& item) {
  if (item.prompt.prompt.empty()) return std::nullopt;
  LumoraPrompt prompt;
  prompt.localID = foundation::Uuid::random().uuidString();
  prompt.prompt = item.prompt.prompt;
  LumoraProperties properties;
  if (item.prompt.properties) properties.flags = item.prompt.properties->flags;
  prompt.properties = properties;
  prompt.confirmation = item.prompt.confirmation;
  return prompt;
}

}  // namespace

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::make(LightboxServices services,
                                                                                 LumoraImage image, bool isLiked,
                                                                                 bool hasParent) {
  return std::shared_ptr<LumoraLightboxViewController>(
      new LumoraLightboxViewController(std::move(services), std::move(image), isLiked, hasParent));
}

LumoraLightboxViewController::LumoraLightboxViewController(LightboxServices services, LumoraImage image, bool isLiked,
                                                           bool hasParent)
    : services_(std::move(services)),
      image_(std::move(image)),
      isLiked_(isLiked),
      hasParent_(hasParent),
      scrollViewContainer_(ui::View::make()),
      scrollView_(std::make_shared<ui::ScrollView>()),
      mediaContainer_(ui::View::make()),
      imageViewContainer_(ui::View::make()),
      videoContainer_(ui::View::make()),
      imageScroll_(std::make_shared<appui::ImageScrollViewController>(std::nullopt)),
      speechEditingView_(std::make_shared<LightboxSpeechEditingView>()),
      navigationBar_(std::make_shared<PassthroughOnlyHitSubviewsView>()),
      librarySourceView_(ui::View::make()) {
  videoModel_ = LumoraLightboxVideoViewModel::make(*services_.loop);
  scrollView_->setClipsToBounds(false);
  scrollView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  speechEditingView_->setHidden(true);
  librarySourceView_->backgroundColor = ui::Color::clear();
  librarySourceView_->isUserInteractionEnabled = false;
  firstPrompt_ = makeFirstPrompt(image_);
  // The viewer is always dark, whatever the app's appearance.
  overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
}

LumoraLightboxViewController::~LumoraLightboxViewController() {
  *alive_ = false;
  timeObserver_.reset();
  if (framePlayer_) framePlayer_->pause();
}

std::weak_ptr<LumoraLightboxViewController> LumoraLightboxViewController::weakSelf() {
  return std::static_pointer_cast<LumoraLightboxViewController>(shared_from_this());
}

const std::shared_ptr<LightboxActionsView>& LumoraLightboxViewController::actionsView() {
  if (!actionsView_) {
    LightboxActionsContext context = services_.actions;
    if (!context.checkGate) context.checkGate = services_.checkGate;
    if (!context.video.timeline) context.video.timeline = services_.timeline;
    actionsView_ = std::make_shared<LightboxActionsView>(image_, std::move(context));
  }
  return actionsView_;
}

const std::shared_ptr<LoadingOverlayView>& LumoraLightboxViewController::loadingOverlay() {
  if (!loadingOverlay_) loadingOverlay_ = std::make_shared<LoadingOverlayView>(*services_.timeline);
  return loadingOverlay_;
}

ui::ViewAnimator& LumoraLightboxViewController::animatorFor(const std::shared_ptr<ui::View>& view) {
  auto& animator = animators_[view.get()];
  if (!animator) animator = ui::ViewAnimator::make(*services_.timeline, *view);
  return *animator;
}

void LumoraLightboxViewController::setImage(LumoraImage image) {
  image_ = std::move(image);
  pushImageToBar();
}

void LumoraLightboxViewController::pushImageToBar() {
  actionsView()->setImage(image_);
  if (auto& button = actionsView()->customizeVideoButton()) button->setImage(image_);
}

void LumoraLightboxViewController::record(const std::string& name, const AnalyticsProperties& properties) const {
  if (services_.record) services_.record(name, properties);
}
void LumoraLightboxViewController::log(std::string_view message, bool error) const {
  if (services_.log) services_.log(message, error);
}
void LumoraLightboxViewController::print(std::string_view line) const {
  if (services_.print) services_.print(line);
}

void LumoraLightboxViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  videoModel_->image = image_;
  overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  auto root = viewShared();
  root->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  setNeedsTraitUpdate();
  root->backgroundColor = ui::Color::black();

  root->addSubview(scrollViewContainer_);
  animateMask(false);
  scrollViewContainer_->addSubview(scrollView_);
  scrollView_->addSubview(mediaContainer_);
  for (const auto& container : {imageViewContainer_, videoContainer_}) {
    container->setFrame(mediaContainer_->bounds());
    container->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
    mediaContainer_->addSubview(container);
  }
  videoContainer_->setHidden(true);
  videoContainer_->setClipsToBounds(true);

  imageScroll_->maximumZoomScale = kMaximumZoomScale;
  imageScroll_->scrollView().maximumZoomScale = kMaximumZoomScale;
  imageScroll_->scrollView().setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  addChild(imageScroll_);
  auto pictureView = imageScroll_->viewShared();
  pictureView->setFrame(imageViewContainer_->bounds());
  pictureView->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  imageViewContainer_->addSubview(pictureView);
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  imageScroll_->didZoom = [weak](double scale) {
    if (auto self = weak.lock()) self->didZoom(scale);
  };
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
  doubleTap->numberOfTapsRequired = 2;
  doubleTap->addAction([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (self) self->handleDoubleTap(g.location(self->imageViewContainer_.get()));
  });
  imageViewContainer_->addGestureRecognizer(doubleTap);

  root->addSubview(navigationBar_);
  if (hasParent_) {
    closeButton_ = std::make_shared<LargeCircleIconButton>("xmark", false, 72);
    navigationBar_->addSubview(closeButton_);
    closeButton_->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
      if (auto self = weak.lock()) self->tappedDismiss();
    });
  }
  backButton_ = std::make_shared<LargeCircleIconButton>("chevron.backward", false, 72);
  navigationBar_->addSubview(backButton_);
  backButton_->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->tappedBack();
  });

  scrollView_->addSubview(actionsView());
  scrollView_->addSubview(speechEditingView_);
  if (firstPrompt_) {
    promptSection_ = std::make_shared<LumoraPromptSection>(services_.promptSection, *firstPrompt_,
                                                           !image_.isUserUploaded());
    promptSection_->promptStickyTopThreshold = -kPromptSideInset;
    promptSection_->delegate = weak;
    scrollView_->addSubview(promptSection_);
  }
  actionsView()->delegate = weak;
  speechEditingView_->delegate = weak;
  scrollView_->delegate = weak;

  const bool hasVideo = image_.localVideoURL || image_.videoURL;
  if (hasVideo) {
    auto& button = actionsView()->customizeVideoButton();
    button->isReanimate = true;
    button->animateButton()->isReanimate = true;
    button->animateButton()->updateTitle();
    button->setNeedsLayout();
  }
  actionsView()->configure(isLiked_, false);
  if (image_.videoProgress > 0) actionsView()->updateVideoGenerationProgress(true, image_.videoProgress);

  root->addSubview(librarySourceView_);

  progressView_ = std::make_shared<LumoraProgressView>(*services_.timeline, ui::Rect{});
  loadingOverlay()->setFrame(mediaContainer_->bounds());
  loadingOverlay()->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  mediaContainer_->addSubview(loadingOverlay());
  videoControls_ = std::make_shared<appui::PassthroughHostingViewController>(
      LumoraLightboxVideoControlsView(videoModel_));
  addChild(videoControls_);
  auto controlsView = videoControls_->viewShared();
  controlsView->backgroundColor = ui::Color::clear();
  controlsView->setFrame(mediaContainer_->bounds());
  controlsView->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  mediaContainer_->addSubview(controlsView);

  videoModel_->hasVideo.send(hasVideo);
  videoModel_->isShowingVideo
      .sink([weak](bool showing) {
        auto self = weak.lock();
        if (!self) return;
        self->imageViewContainer_->setHidden(showing);
        self->videoContainer_->setHidden(!showing);
        self->mediaContainer_->bringSubviewToFront(showing ? self->videoContainer_.get()
                                                           : self->imageViewContainer_.get());
        if (self->videoControls_) self->mediaContainer_->bringSubviewToFront(self->videoControls_->viewShared().get());
      })
      .store(cancellables_);
  videoModel_->loadMoreAudio
      .sink([weak](std::monostate) {
        auto self = weak.lock();
        if (self && self->services_.generateAudio) self->services_.generateAudio(self->image_);
      })
      .store(cancellables_);

  hasMadeInitialRequest_ = true;
  loadContent(image_);
}

void LumoraLightboxViewController::viewDidAppear(bool animated) { ui::ViewController::viewDidAppear(animated); }

void LumoraLightboxViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  if (closing_ || !presentingViewController()) {
    teardownPlayer();
    if (auto d = delegate.lock()) d->lightboxDidClose(*this);
  }
}

// ---- Layout ----

void LumoraLightboxViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  auto root = viewShared();
  const ui::Rect bounds = root->bounds();
  const double vw = bounds.size.width;
  const double vh = bounds.size.height;
  const ui::EdgeInsets safe = root->safeAreaInsets();
  scrollViewContainer_->setFrame(bounds);
  scrollView_->setFrame(scrollViewContainer_->bounds());
  if (scrollMask_) scrollMask_->setFrame(scrollViewContainer_->bounds());
  navigationBar_->setFrame({0, 0, vw, safe.top - 16 + 72});
  if (backButton_) backButton_->setFrame({safe.left - 8, safe.top - 16, 72, 72});
  if (closeButton_) closeButton_->setFrame({vw - safe.right + 8 - 72, safe.top - 16, 72, 72});
  librarySourceView_->setFrame({safe.left + 12, vh - safe.bottom - 12 - 30, 30, 30});

  const bool narrow = services_.checkGate && services_.checkGate(kNarrowContentGate);
  const double w = narrow && vw > kNarrowContentWidth ? kNarrowContentWidth : vw;
  const double hmax = kMaximumMediaFraction * vh;
  const double controls = services_.imageModeControlsHeight ? services_.imageModeControlsHeight().value_or(0) : 0;
  const double centerX = vw / 2;

  auto normalHeight = [&] {
    if (imageScroll_->image()) {
      const ui::Size size = imageScroll_->image()->size();
      const double aspect = size.height > 0 ? size.width / size.height : 0;
      const double natural = aspect > 0 ? w / aspect : std::numeric_limits<double>::infinity();
      return std::min(hmax, std::max(kMinimumMediaHeight, natural));
    }
    double estimate = image_.aspectRatio > 0 ? w / image_.aspectRatio : std::numeric_limits<double>::infinity();
    if (estimate <= kMinimumMediaHeight) estimate = kMinimumMediaHeight;
    return std::min(hmax, estimate);
  };
  auto placeMedia = [&](double h) {
    mediaContainer_->setBounds({mediaContainer_->bounds().origin, {w, h}});
    mediaContainer_->setCenter({centerX, h / 2});
  };
  switch (displayLayout) {
    case DisplayLayout::fullScreen:
      placeMedia(vh - kBarHeight - kGap - safe.bottom);
      break;
    case DisplayLayout::normal:
      placeMedia(normalHeight());
      break;
    case DisplayLayout::fullScreenWithInputBarSpace: {
      double avail = vh - kBarHeight - kGap - safe.bottom - 5 - controls;
      if (promptSection_) avail -= promptSection_->promptView()->sizeThatFits({w, 0}).height + 12;
      mediaContainer_->setFrame({0, 0, w, std::max(0.0, avail - keyboardHeight)});
      break;
    }
  }
  const ui::Rect videoBounds = videoContainer_->bounds();
  if (playerLayer_) playerLayer_->setFrame(videoBounds);
  progressView_->setFrame({0, videoBounds.size.height - kProgressBarHeight, videoBounds.size.width, kProgressBarHeight});
  const double m = mediaContainer_->bounds().size.height;

  auto& bar = actionsView();
  bar->setBounds({{0, 0}, {w, kBarHeight}});
  bar->setCenter({centerX, m + kGap + kBarHeight / 2});
  const ui::Size speech = speechEditingView_->sizeThatFits({w, 0});
  speechEditingView_->setBounds({{0, 0}, {w, speech.height}});
  speechEditingView_->setCenter({centerX, m + kGap + kBarHeight + kGap + speech.height / 2});

  double y = m + kGap + kBarHeight + kGap;
  if (image_.localVideoURL && isTTSControlShown_) y += speech.height + kGap;
  if (promptSection_) {
    promptSection_->promptContentInsets = {0, backButton_ ? kPromptSideInset : 0, 0,
                                           closeButton_ ? kPromptSideInset : 0};
    const double height = promptSection_->sizeThatFits({w, 0}).height;
    promptSection_->setBounds({{0, 0}, {w, height}});
    promptSection_->setCenter({centerX, y + height / 2});
    promptSection_->layoutIfNeeded();
    y += height;
  }
  y += kGap;
  contentTotalHeight_ = y;
  scrollView_->setContentSize({vw, y});

  if (uploadErrorContainer_ && uploadErrorView_) {
    uploadErrorContainer_->setFrame(mediaContainer_->bounds());
    const double width = std::max(0.0, uploadErrorContainer_->bounds().size.width - kErrorSideMargin);
    const ui::Size size = uploadErrorView_->sizeThatFits({width, std::numeric_limits<double>::max()});
    const ui::Rect box = uploadErrorContainer_->bounds();
    uploadErrorView_->setFrame({(box.size.width - size.width) / 2, (box.size.height - size.height) / 2, size.width,
                                size.height});
  }
}

// ---- Zoom, taps, navigation ----

void LumoraLightboxViewController::didZoom(double scale) {
  const double minimum = imageScroll_->scrollView().minimumZoomScale;
  if (scale > minimum) {
    isControlsShown_ = false;
  } else if (scale == minimum) {
    isControlsShown_ = true;
  }
}

void LumoraLightboxViewController::handleDoubleTap(ui::Point point) {
  auto& scroll = imageScroll_->scrollView();
  if (scroll.zoomScale() > scroll.minimumZoomScale) {
    scroll.setZoomScale(scroll.minimumZoomScale, true);
  } else {
    imageScroll_->zoomToPoint(point, kMaximumZoomScale, true);
  }
}

void LumoraLightboxViewController::tappedBack() {
  if (auto d = delegate.lock()) d->lightboxWillClose();
  closing_ = true;
  videoModel_->isPlayingControl.send(false);
  dismiss(true);
}

void LumoraLightboxViewController::tappedDismiss() {
  closing_ = true;
  videoModel_->isPlayingControl.send(false);
  dismiss(true);
}

// ---- Actions bar and speech editor ----

void LumoraLightboxViewController::actionsViewDidChangeLike(bool liked, bool automatic) {
  (void)automatic;
  isLiked_ = liked;
  auto d = delegate.lock();
  if (!d) return;
  if (liked) {
    d->lightboxDidLike(image_, videoModel_->isShowingVideo.value());
  } else {
    d->lightboxDidUnlike(image_);
  }
}

void LumoraLightboxViewController::actionsViewDidTapSave() {
  auto saving = services_.photoSaving;
  if (!saving) return;
  const auto& button = actionsView()->saveButton();
  if (!saving->checkPhotoLibraryPermission(button.get())) return;
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& task) { return task.isDone(); });
  if (videoModel_->isShowingVideo.value() && image_.localVideoURL) {
    // The saver keeps the cached file: it saves a copy.
    tasks_.push_back(runtime::spawn(*services_.loop, saving->saveVideoToPhotos(localVideoPath(*image_.localVideoURL),
                                                                               image_, button)));
  } else if (originalUIImage_) {
    tasks_.push_back(runtime::spawn(*services_.loop, saving->saveImageToPhotos(image_, *originalUIImage_)));
  }
}
void LumoraLightboxViewController::actionsViewDidTapShare() {}

void LumoraLightboxViewController::actionsViewDidRequestVideo(const std::optional<std::string>& mode) {
  startVideoGeneration(mode, "lightbox");
}

void LumoraLightboxViewController::actionsViewDidRequestVideoPrompt(bool isSpeech) { (void)isSpeech; }

void LumoraLightboxViewController::actionsViewDidTapTextToSpeech() {
  isTTSControlShown_ = !isTTSControlShown_;
  speechEditingView_->setHidden(!isTTSControlShown_);
  viewDidLayoutSubviews();
}

void LumoraLightboxViewController::speechEditingViewDidTapSend() {}

// ---- Scrolling and the prompt section ----

void LumoraLightboxViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
  const bool inView = scroll.contentOffset().y <= mediaContainer_->bounds().height();
  if (inView != videoModel_->isLightboxMediaInView.value()) videoModel_->isLightboxMediaInView.send(inView);
  if (promptSection_) {
    promptSection_->updateLayoutForScroll(promptSection_->convertFrom(scroll.bounds(), &scroll));
  }
}

void LumoraLightboxViewController::promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt&) {
  openNestedLightbox(image);
}

void LumoraLightboxViewController::promptSectionLoadVideo(const LumoraImage& image,
                                                          std::function<void(std::optional<std::string>)> done) {
  if (!image.videoURL || !services_.loadVideo) {
    if (done) done(std::nullopt);
    return;
  }
  std::optional<std::string> postID;
  if (image.associatedPost) postID = (*image.associatedPost)->id();
  services_.loadVideo(*image.videoURL, postID, std::move(done));
}

bool LumoraLightboxViewController::promptSectionIsImageSaved(const LumoraImage& image) {
  return services_.savedPosts && LightboxPhotoSaving::isImageSaved(image, services_.savedPosts());
}

void LumoraLightboxViewController::promptSectionSaveImage(const LumoraImage& image) {
  if (services_.saveImage) services_.saveImage(image, false);
}

void LumoraLightboxViewController::promptSectionUnsaveImage(const LumoraImage& image) {
  if (services_.unsaveImage) services_.unsaveImage(image);
}

void LumoraLightboxViewController::promptSectionMakeVideo(const LumoraImage& image) {
  if (services_.makeVideo) services_.makeVideo(image, std::nullopt, "rabbithole");
}

void LumoraLightboxViewController::promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) {
  if (services_.makeVideo) services_.makeVideo(image, mode, "rabbithole");
}

// ---- Nested lightboxes ----

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::openNestedLightbox(const LumoraImage& item) {
  pauseAllPlayers();
  videoModel_->isPlayingControl.send(false);
  const bool liked = promptSectionIsImageSaved(item);
  auto nested = make(services_, item, liked, /*hasParent=*/true);
  nested->delegate = weakSelf();
  if (item.isUserUploaded()) nested->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  if (services_.publishDisplayedImage) services_.publishDisplayedImage(item);
  present(nested, true);
  return nested;
}

void LumoraLightboxViewController::lightboxDidLike(const LumoraImage& item, bool isVideo) {
  if (services_.saveImage) services_.saveImage(item, isVideo);
}

void LumoraLightboxViewController::lightboxDidUnlike(const LumoraImage& item) {
  if (services_.unsaveImage) services_.unsaveImage(item);
}

void LumoraLightboxViewController::lightboxDidClose(LumoraLightboxViewController&) {
  // This lightbox is on top again: its item is the displayed one.
  if (services_.publishDisplayedImage) services_.publishDisplayedImage(image_);
  videoModel_->isPlayingControl.send(true);
}

std::shared_ptr<LumoraImageView> LumoraLightboxViewController::promptSectionDequeueImageView() {
  if (!reusableImageViews_.empty()) {
    auto tile = std::move(reusableImageViews_.back());
    reusableImageViews_.pop_back();
    return tile;
  }
  return services_.makeTile ? services_.makeTile() : nullptr;
}

void LumoraLightboxViewController::promptSectionRecycleImageView(std::shared_ptr<LumoraImageView> tile) {
  if (!tile) return;
  tile->resetContent();
  reusableImageViews_.push_back(std::move(tile));
}

std::optional<ui::Image> LumoraLightboxViewController::promptSectionLoadImage(const LumoraImage& image) {
  std::optional<ui::Image> picture;
  // Cached pictures arrive before the call returns; others are not waited for.
  if (services_.loadImage) services_.loadImage(image, [&picture](std::optional<ui::Image> p) { picture = std::move(p); });
  return picture;
}

// ---- Stacked above the feed ----

bool LumoraLightboxViewController::acceptPrompt(const LumoraPrompt& prompt) {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    if (stacked->acceptPrompt(prompt)) return true;
  }
  if (prompt.properties && prompt.properties->isImageEdit) return false;
  if (promptSection_ && promptSection_->prompt.localID == prompt.localID) {
    promptSection_->prompt = prompt;
    promptSection_->promptView()->updatePromptText(prompt);
    return true;
  }
  return false;
}

bool LumoraLightboxViewController::acceptImageSection(const LumoraImageSection& section) {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    if (stacked->acceptImageSection(section)) return true;
  }
  if (!promptSection_ || promptSection_->prompt.localID != section.prompt.localID) return false;
  promptSection_->addImageSection(section);
  if (isViewLoaded()) viewShared()->setNeedsLayout();
  return true;
}

void LumoraLightboxViewController::openLibrary() {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    stacked->openLibrary();
    return;
  }
  record("image_feed_gallery_opened", {});
  pauseAllPlayers();
  if (onOpenLibrary) onOpenLibrary();
}

// ---- What an upload drives ----

void LumoraLightboxViewController::showPicture(const ui::Image& picture) {
  originalUIImage_ = picture;
  imageScroll_->setImage(picture);
  viewDidLayoutSubviews();
}

void LumoraLightboxViewController::showOverlay(const std::string& text) {
  mediaContainer_->bringSubviewToFront(loadingOverlay().get());
  loadingOverlay()->show(text);
}

void LumoraLightboxViewController::hideOverlay() { loadingOverlay()->hide(); }

std::string LumoraLightboxViewController::overlayText() const {
  return loadingOverlay_ ? loadingOverlay_->label()->text() : std::string();
}

}  // namespace zorb::imagegen
