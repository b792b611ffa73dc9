// Construction, the view tree, the shown item and the small routines of the
// lightbox. The layout and the screen's appearance are in
// lumora_lightbox_layout.cpp; each class the lightbox holds has its own files.
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

namespace {

// Two items without an address do not count as the same picture.
bool sameImageURL(const LumoraImage& a, const LumoraImage& b) {
  return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL;
}

}  // namespace

std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::make(LightboxServices services,
                                                                                 LumoraImage image, bool isLiked,
                                                                                 bool hasParent) {
  // The subscriptions need `shared_from_this`, which works only once this pointer owns the
  // controller, so they are made after construction.
  std::shared_ptr<LumoraLightboxViewController> lightbox(
      new LumoraLightboxViewController(std::move(services), std::move(image), isLiked, hasParent));
  lightbox->subscribeAtConstruction();
  return lightbox;
}

// Makes the views but does not connect them: the tree is put together in `viewDidLoad`, and the
// delegates that need shared ownership are set in `subscribeAtConstruction`. The two buttons start
// as null and are made in `viewDidLoad`.
LumoraLightboxViewController::LumoraLightboxViewController(LightboxServices services, LumoraImage image, bool isLiked,
                                                           bool hasParent)
    : services_(std::move(services)),
      image_(std::move(image)),
      isLiked_(isLiked),
      hasParent_(hasParent),
      views_{.scrollViewContainer = ui::View::make(),
             .scrollView = std::make_shared<ui::ScrollView>(),
             .mediaContainer = ui::View::make(),
             .imageViewContainer = ui::View::make(),
             .videoContainer = ui::View::make(),
             .speechEditingView = std::make_shared<LightboxSpeechEditingView>(),
             .loadingIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium),
             .navigationBar = std::make_shared<PassthroughOnlyHitSubviewsView>(),
             .backButton = nullptr,
             .closeButton = nullptr,
             .librarySourceView = ui::View::make()} {
  const auto& scroll = views_.scrollView;
  scroll->setClipsToBounds(false);
  scroll->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  scroll->keyboardDismissMode = ui::KeyboardDismissMode::onDrag;
  views_.librarySourceView->setBackgroundColor(ui::Color::clear());
  // This view is added to the root after the scroll container and the navigation bar, so it must
  // let touches through to them.
  views_.librarySourceView->setUserInteractionEnabled(false);

  views_.speechEditingView->setHidden(true);
  views_.loadingIndicator->color = ui::Color::white();
  views_.loadingIndicator->hidesWhenStopped = true;
  // As a child of the editing view, the indicator is hidden and shown along with it.
  views_.speechEditingView->addSubview(views_.loadingIndicator);

  prompts_.makeFirstSection();
  // The viewer is always dark, whatever the app's appearance.
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
}

LumoraLightboxViewController::~LumoraLightboxViewController() = default;

// The delegates and subscriptions that need the controller shared: each
// class it holds is handed out under the controller's own ownership, so a
// weak reference to one ends with the controller.
void LumoraLightboxViewController::subscribeAtConstruction() {
  std::shared_ptr<LumoraLightboxViewController> self = strongSelf();
  // These pointers share the controller's ownership count while pointing at its members, so no
  // member is ever deleted through them.
  views_.speechEditingView->delegate = std::shared_ptr<LightboxSpeechEditingViewDelegate>(self, &actions_);
  views_.scrollView->delegate = std::shared_ptr<ui::ScrollViewDelegate>(self, &scrolling_);
  prompts_.adopt(std::shared_ptr<LumoraPromptSectionDelegate>(self, &prompts_));
  if (services_.attach) services_.attach(self);
  std::weak_ptr<LumoraLightboxViewController> weak = self;
  // The conversation is held by the controller, so the handler captures it weakly to avoid a
  // cycle.
  editConversation_.viewModel()->pressedGeneratedImage = [weak](const models::GeneratedImage& generated, double aspect,
                                                                std::optional<ui::Image> picture) {
    auto self = weak.lock();
    if (!self) return;
    // A returned string means failure. Its detail goes to the printed line, while the user sees a
    // general message, if a toast handler is set.
    if (auto error = self->navigation().openGeneratedImage(generated, std::move(picture), aspect)) {
      self->print("Could not open generated image: " + *error);
      const auto& toast = self->services_.screens.showErrorMessage;
      if (toast) toast(LumoraToastMessage{.message = "Failed to load image"});
    }
  };
}

std::weak_ptr<LumoraLightboxViewController> LumoraLightboxViewController::weakSelf() { return strongSelf(); }

// Works only while a shared pointer owns the controller; called from the constructor it would
// throw.
std::shared_ptr<LumoraLightboxViewController> LumoraLightboxViewController::strongSelf() {
  return std::static_pointer_cast<LumoraLightboxViewController>(shared_from_this());
}

// Makes the bar on first use, with the item as it is then; later changes reach it through
// `pushImageToBar`. The gate check and timeline from the services fill in only where the bar's own
// context has none, so a specific one wins.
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
  // Made on first need. The timeline is dereferenced here and in `animator`, so the services must
  // provide one before either is called.
  if (!loadingOverlay_) loadingOverlay_ = std::make_shared<LoadingOverlayView>(*services_.timeline);
  return loadingOverlay_;
}

ui::ViewAnimator& LumoraLightboxViewController::animator() {
  if (!animator_) animator_ = ui::ViewAnimator::make(*services_.timeline, *views_.scrollViewContainer);
  return *animator_;
}

void LumoraLightboxViewController::springAnimate(double mass, std::function<void()> changes) {
  // With stiffness 300 and damping 50, a mass of 1 is overdamped: critical damping would be 2 ×
  // √300, about 34.6. The spring starts to overshoot when the mass goes above 50² / (4 × 300),
  // about 2.08.
  ui::SpringParameters spring{.mass = mass, .stiffness = 300, .damping = 50, .initialVelocity = 0};
  // Called for its effect: it makes `animator_`, which the next statement uses directly.
  animator();
  // Interruptible and started at once; it takes its length from the spring.
  ui::PropertyAnimator property(animator_, {.duration = 0, .timing = ui::Timing::springTiming(spring)});
  property.addAnimations(std::move(changes));
  property.startAnimation();
}

// Changes to the item go through here so that the bar does not go on showing the earlier one.
void LumoraLightboxViewController::setImage(LumoraImage image) {
  image_ = std::move(image);
  pushImageToBar();
}

void LumoraLightboxViewController::pushImageToBar() {
  actionsView()->setImage(image_);
  if (auto& button = actionsView()->customizeVideoButton()) button->setImage(image_);
}

void LumoraLightboxViewController::spawn(runtime::Task<void> task) {
  // Finished tasks are cleared out at each new start, so the list does not grow over a long stay
  // in the viewer.
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& t) { return t.isDone(); });
  tasks_.push_back(runtime::spawn(*services_.loop, std::move(task)));
}

// Takes the properties by value, so adding the item's entries leaves the caller's map unchanged.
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

std::string LumoraLightboxViewController::assetURL(const std::string& path) const {
  if (path.find("://") != std::string::npos) return path;  // already an address
  const auto& server = services_.generation.assetsServer;
  // Without a server the base is empty, and the result is just the path with one leading slash.
  std::string base = server ? server() : std::string();
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::size_t start = 0;
  while (start < path.size() && path[start] == '/') ++start;
  // Slashes are stripped from both sides, so exactly one joins them: a base ending in "/" and the
  // path "//a/b.png" give the base followed by "/a/b.png". An empty path gives the base and a
  // slash.
  return base + "/" + path.substr(start);
}

void LumoraLightboxViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  playback_.videoViewModel()->image = image_;
  auto root = viewShared();
  root->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  setNeedsTraitUpdate();
  // The app's background in the dark style, which the viewer always has.
  root->setBackgroundColor(ui::Color::black());

  // The order of adding is the stacking order: the scroll container goes in first, so the
  // navigation bar added further down lies above it.
  root->addSubview(views_.scrollViewContainer);
  views_.scrollViewContainer->addSubview(views_.scrollView);
  views_.scrollView->addSubview(views_.mediaContainer);
  // Both containers fill the media container and follow its size. The video one is added second,
  // so it covers the picture once it is shown.
  for (const auto& container : {views_.imageViewContainer, views_.videoContainer}) {
    container->setFrame(views_.mediaContainer->bounds());
    container->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    views_.mediaContainer->addSubview(container);
  }
  views_.videoContainer->setHidden(true);
  views_.videoContainer->setClipsToBounds(true);
  picture_.install(*views_.imageViewContainer);

  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  root->addSubview(views_.navigationBar);
  // Without a parent there is no close button, and `closeButton` stays null for the controller's
  // whole life.
  if (hasParent_) {
    views_.closeButton = std::make_shared<LargeCircleIconButton>("xmark", false, 72);
    views_.navigationBar->addSubview(views_.closeButton);
    views_.closeButton->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
      if (auto self = weak.lock()) self->navigation().tappedDismiss();
    });
  }
  views_.backButton = std::make_shared<LargeCircleIconButton>("chevron.backward", false, 72);
  views_.navigationBar->addSubview(views_.backButton);
  // The controller holds the button, so a strong capture in its action would keep both alive.
  views_.backButton->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->navigation().tappedBack();
  });

  views_.scrollView->addSubview(actionsView());
  views_.scrollView->addSubview(views_.speechEditingView);
  if (!prompts_.sections().empty()) views_.scrollView->addSubview(prompts_.sections().back());
  // Set here and not with the other delegates, because the bar is made on first use.
  actionsView()->delegate = std::shared_ptr<LightboxActionsViewDelegate>(strongSelf(), &actions_);
  scrolling_.animateMask(false);

  prompts_.makeInitialRequest();

  // A video on disk or one known only by its address both count. The button then offers to animate
  // again, and its title is refreshed by hand after the flag is set.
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
  // An item whose video is already under way shows its progress from the start.
  if (image_.videoProgress > 0) actionsView()->updateVideoGenerationProgress(true, image_.videoProgress);

  root->addSubview(views_.librarySourceView);
  playback_.install(*views_.mediaContainer);
  editConversation_.install(*views_.scrollView);
  // Comes last: the picture view, the players and the conversation must be installed before
  // content is loaded into them.
  loadContent(image_);
}

// ---- The shown item ----

void LumoraLightboxViewController::loadContent(const LumoraImage& item) {
  // On the first load `item` refers to `image_` itself. `setImage` takes its argument by value, so
  // the copy is made before `image_` is overwritten.
  setImage(item);
  // An item without an asset id leaves the conversation as it is, while an asset with no
  // conversation found passes an empty value on.
  if (image_.assetId) {
    std::optional<LumoraImageEditConversation> conversation;
    const auto& find = services_.imageEdit.imageEditConversation;
    if (find) conversation = find(*image_.assetId);
    editConversation_.show(std::move(conversation));
  }
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  if (services_.media.loadImage) {
    // Copied because the callback may run after the caller's `item` is gone. It is compared with
    // the item shown by then, so a picture that arrives after a move to another item is dropped.
    const LumoraImage requested = item;
    services_.media.loadImage(item, [weak, requested](std::optional<ui::Image> picture) {
      auto self = weak.lock();
      if (!self || !picture) return;
      // The item keeps its picture while audio is merged into it or its
      // video arrives: only another picture (image URL) is a different item.
      const bool same = requested.imageURL ? sameImageURL(self->image_, requested) : self->image_ == requested;
      if (!same) return;
      self->picture().show(*picture);
      // Layout is run directly, so the frames are worked out with the new picture at once.
      self->viewDidLayoutSubviews();
    });
  }
  playback_.loadVideo();
  playback_.loadAudioTracks();
  // The bar can be used only once the item has an image address; until then it is dimmed.
  fadeBar(item.imageURL.has_value());
}

// Touches are switched at once in both directions. Dimming is immediate too, and only the return
// to full opacity is animated, provided the view is loaded.
void LumoraLightboxViewController::fadeBar(bool enabled) {
  auto& bar = actionsView();
  bar->setUserInteractionEnabled(enabled);
  if (!enabled) {
    bar->setAlpha(0.3);
    return;
  }
  if (isViewLoaded()) {
    // The pointer is captured by value, so the closure shares ownership of the bar while it
    // exists.
    animator().animate({.duration = 0.5}, [bar] { bar->setAlpha(1); });
  } else {
    bar->setAlpha(1);
  }
}

// ---- What an upload drives ----

void LumoraLightboxViewController::showPicture(const ui::Image& picture) {
  picture_.show(picture);
  viewDidLayoutSubviews();
}

void LumoraLightboxViewController::showOverlay(const std::string& text) {
  // Raised on each call, since other views may have come to lie over the overlay since it was last
  // shown.
  views_.mediaContainer->bringSubviewToFront(loadingOverlay().get());
  loadingOverlay()->show(text);
}

void LumoraLightboxViewController::hideOverlay() { loadingOverlay()->hide(); }

std::string LumoraLightboxViewController::overlayText() const {
  // Reads the member directly, so asking for the text does not create an overlay; before the first
  // use the text is empty.
  return loadingOverlay_ ? loadingOverlay_->label()->text() : std::string();
}

}  // namespace zorb::imagegen
