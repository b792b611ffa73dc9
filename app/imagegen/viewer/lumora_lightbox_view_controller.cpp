// Construction, the view tree and the small routines of the lightbox. The layout,
// scrolling and navigation are in lumora_lightbox_layout.cpp, content and
// playback in lumora_lightbox_content.cpp, the upload retry and video
// generation in lumora_lightbox_generation.cpp, the actions in
// lumora_lightbox_actions.cpp, the subscription handlers in
// lumora_lightbox_handlers.cpp and the nested lightboxes and tiles in
// lumora_lightbox_navigation.cpp.
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

#include "app/imagegen/viewer/lumora_lightbox_image_edit_view.h"
#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::imagegen {

namespace {

// The first prompt of the screen: the item's prompt text with only its flags.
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
  std::shared_ptr<LumoraLightboxViewController> lightbox(
      new LumoraLightboxViewController(std::move(services), std::move(image), isLiked, hasParent));
  lightbox->subscribeAtConstruction();
  return lightbox;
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
      librarySourceView_(ui::View::make()),
      editModel_(std::make_shared<LumoraImageEditConversationViewModel>()),
      editContainer_(ui::View::make()) {
  videoModel_ = LumoraLightboxVideoViewModel::make(*services_.loop);
  scrollView_->setClipsToBounds(false);
  scrollView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  scrollView_->keyboardDismissMode = ui::KeyboardDismissMode::onDrag;
  librarySourceView_->setBackgroundColor(ui::Color::clear());
  librarySourceView_->setUserInteractionEnabled(false);
  editModel_->loop = services_.loop;
  editModel_->makeImageRequest = services_.imageEdit.makeImageRequest;
  editModel_->pipeline = services_.imageEdit.imagePipeline;
  editModel_->logError = [log = services_.logs.log](std::string_view line) {
    if (log) log(line, true);
  };
  editModel_->record = services_.logs.record;

  speechEditingView_->setHidden(true);
  loadingIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium);
  loadingIndicator_->color = ui::Color::white();
  loadingIndicator_->hidesWhenStopped = true;
  speechEditingView_->addSubview(loadingIndicator_);

  if (auto prompt = makeFirstPrompt(image_)) {
    auto section =
        std::make_shared<LumoraPromptSection>(services_.prompts.promptSection, *prompt, !image_.isUserUploaded());
    section->promptStickyTopThreshold = kStickyThreshold;
    promptSections_.push_back(section);
    if (services_.prompts.setLastPrompt) services_.prompts.setLastPrompt(*prompt);
    if (services_.prompts.sendSettingsUpdate) services_.prompts.sendSettingsUpdate();
  }
  // The viewer is always dark, whatever the app's appearance.
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
}

LumoraLightboxViewController::~LumoraLightboxViewController() {
  timeObserver_.reset();
  if (framePlayer_) framePlayer_->pause();
}

// The delegates and subscriptions that need the controller shared.
void LumoraLightboxViewController::subscribeAtConstruction() {
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  speechEditingView_->delegate = weak;
  scrollView_->delegate = weak;
  for (const auto& section : promptSections_) section->delegate = weak;
  if (services_.attach) services_.attach(strongSelf());
  editModel_->pressedGeneratedImage = [weak](const models::GeneratedImage& generated, double aspect,
                                             std::optional<ui::Image> picture) {
    auto self = weak.lock();
    if (!self) return;
    if (auto error = self->openGeneratedImage(generated, std::move(picture), aspect)) {
      self->print("Could not open generated image: " + *error);
      if (self->services_.screens.showErrorMessage)
        self->services_.screens.showErrorMessage(LumoraToastMessage{.message = "Failed to load image"});
    }
  };
}

std::weak_ptr<LumoraLightboxViewController> LumoraLightboxViewController::weakSelf() { return strongSelf(); }

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::strongSelf() {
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

ui::ViewAnimator& LumoraLightboxViewController::animator() {
  if (!animator_) animator_ = ui::ViewAnimator::make(*services_.timeline, *scrollViewContainer_);
  return *animator_;
}

void LumoraLightboxViewController::springAnimate(double mass, std::function<void()> changes) {
  ui::SpringParameters spring{.mass = mass, .stiffness = 300, .damping = 50, .initialVelocity = 0};
  animator();
  // Interruptible and started at once; it takes its length from the spring.
  ui::PropertyAnimator property(animator_, {.duration = 0, .timing = ui::Timing::springTiming(spring)});
  property.addAnimations(std::move(changes));
  property.startAnimation();
}

void LumoraLightboxViewController::setImage(LumoraImage image) {
  image_ = std::move(image);
  pushImageToBar();
}

void LumoraLightboxViewController::pushImageToBar() {
  actionsView()->setImage(image_);
  if (auto& button = actionsView()->customizeVideoButton()) button->setImage(image_);
}

void LumoraLightboxViewController::spawn(runtime::Task<void> task) {
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& t) { return t.isDone(); });
  tasks_.push_back(runtime::spawn(*services_.loop, std::move(task)));
}

void LumoraLightboxViewController::record(const std::string& name, AnalyticsProperties properties,
                                          bool withItem) const {
  if (!services_.logs.record) return;
  if (withItem) {
    // The event's own entries win over the item's.
    for (auto& [key, value] : image_.analyticsProperties()) properties.try_emplace(key, value);
  }
  services_.logs.record(name, properties);
}

void LumoraLightboxViewController::log(std::string_view message, bool error) const {
  if (services_.logs.log) services_.logs.log(message, error);
}

void LumoraLightboxViewController::print(std::string_view line) const {
  if (services_.logs.print) services_.logs.print(line);
}

void LumoraLightboxViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  videoModel_->image = image_;
  auto root = viewShared();
  root->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  setNeedsTraitUpdate();
  // The app's background in the dark style, which the viewer always has.
  root->setBackgroundColor(ui::Color::black());

  root->addSubview(scrollViewContainer_);
  scrollViewContainer_->addSubview(scrollView_);
  scrollView_->addSubview(mediaContainer_);
  for (const auto& container : {imageViewContainer_, videoContainer_}) {
    container->setFrame(mediaContainer_->bounds());
    container->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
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
  pictureView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  imageViewContainer_->addSubview(pictureView);
  imageScroll_->didMoveToParent(this);
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  imageScroll_->didZoom = [weak](double scale) {
    if (auto self = weak.lock()) self->didZoom(scale);
  };
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
  doubleTap->numberOfTapsRequired = 2;
  doubleTap->addAction([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (self) self->handleDoubleTap(g.location(&self->imageScroll_->scrollView()));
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
  if (!promptSections_.empty()) scrollView_->addSubview(promptSections_.back());
  actionsView()->delegate = weak;
  animateMask(false);

  makeInitialRequest();

  const bool hasVideo = image_.localVideoURL || image_.videoURL;
  if (hasVideo) {
    auto& button = actionsView()->customizeVideoButton();
    button->isReanimate = true;
    button->animateButton()->isReanimate = true;
    button->animateButton()->updateTitle();
    button->setNeedsLayout();
  }
  actionsView()->layoutIfNeeded();
  actionsView()->configure(isLiked_, false);
  if (image_.videoProgress > 0) actionsView()->updateVideoGenerationProgress(true, image_.videoProgress);

  root->addSubview(librarySourceView_);

  progressView_ = std::make_shared<LumoraProgressView>(*services_.timeline, ui::Rect{});
  loadingOverlay()->setFrame(mediaContainer_->bounds());
  loadingOverlay()->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  mediaContainer_->addSubview(loadingOverlay());
  videoControls_ = std::make_shared<appui::PassthroughHostingViewController>(
      LumoraLightboxVideoControlsView(videoModel_));
  addChild(videoControls_);
  auto controlsView = videoControls_->viewShared();
  controlsView->setBackgroundColor(ui::Color::clear());
  controlsView->setFrame(mediaContainer_->bounds());
  controlsView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  mediaContainer_->addSubview(controlsView);
  videoControls_->didMoveToParent(this);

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
        if (self && self->services_.media.generateAudio) self->services_.media.generateAudio(self->image_);
      })
      .store(cancellables_);

  setupImageEditView();
  loadContent(image_);
}

// The first request for the prompt's images, once the feed is connected.
void LumoraLightboxViewController::makeInitialRequest() {
  if (!promptSections_.empty() && !promptSections_.back()->prompt.prompt.empty() && !image_.isUserUploaded()) {
    const LumoraPrompt prompt = promptSections_.back()->prompt;
    auto request = services_.prompts.requestImages;
    if (services_.generation.isConnected && services_.generation.isConnected()) {
      if (request) request(prompt);
    } else if (services_.generation.onNextConnection) {
      // Holds the controller until the first connection, as a pending
      // request should.
      auto self = strongSelf();
      connectionWait_ = services_.generation.onNextConnection([self, prompt, request] {
        if (request) request(prompt);
        self->connectionWait_.reset();
      });
    }
  }
  hasMadeInitialRequest_ = true;
}

void LumoraLightboxViewController::setupImageEditView() {
  scrollView_->addSubview(editContainer_);
  editHost_ = std::make_shared<ui::HostingController>(LumoraLightboxImageEditViewContainer(editModel_));
  addChild(editHost_);
  auto hosted = editHost_->viewShared();
  hosted->setBackgroundColor(ui::Color::clear());
  // The list lies in the scroll view's content, so the screen's safe area
  // (which its lower part often overlaps) does not apply to it.
  editHost_->hostingView().respectsSafeArea = false;
  hosted->setFrame(editContainer_->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  editContainer_->addSubview(hosted);
  editHost_->didMoveToParent(this);
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  editModel_->canvasSize.receiveOn(*services_.loop)
      .sink([weak](const std::optional<ui::Size>&) {
        if (auto self = weak.lock()) self->viewDidLayoutSubviews();
      })
      .store(cancellables_);
}

bool LumoraLightboxViewController::hasImageEditMessages() const {
  const auto& conversation = editModel_->lumoraImageEditConversation.value();
  return conversation && !conversation->messages.empty();
}

void LumoraLightboxViewController::showImageEditConversation(std::optional<LumoraImageEditConversation> conversation) {
  const bool bounces = conversation && !conversation->messages.empty();
  editModel_->lumoraImageEditConversation.send(std::move(conversation));
  scrollView_->alwaysBounceVertical = bounces;
  if (!isViewLoaded()) return;
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  animator().animate(ui::AnimationParameters::springDamping(0.3, 1.0), [weak] {
    if (auto self = weak.lock()) self->viewDidLayoutSubviews();
  });
}

void LumoraLightboxViewController::animateMask(bool userUploaded) {
  const std::vector<double> target = userUploaded ? std::vector<double>{0, 0, 1, 1} : std::vector<double>{0, 0.1, 0.85, 1};
  if (!scrollMask_) {
    scrollMask_ = std::make_shared<ui::GradientView>();
    scrollViewContainer_->layer().mask = scrollMask_;
  } else {
    maskAnimations_.push_back({maskLocations_, target});
  }
  maskLocations_ = target;
  const ui::Color colors[] = {ui::Color::black(), ui::Color::black(), ui::Color::black(), ui::Color::clear()};
  // The stops move to their new places over 0.35 s; the final ones are set
  // at once, as the layer's model value.
  scrollMask_->stops.clear();
  for (std::size_t i = 0; i < maskLocations_.size(); ++i) scrollMask_->stops.push_back({maskLocations_[i], colors[i]});
  scrollMask_->setFrame(scrollViewContainer_->bounds());
}

}  // namespace zorb::imagegen
