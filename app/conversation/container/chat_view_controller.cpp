#include "app/conversation/container/chat_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/telemetry/analytics_value.h"
#include "platform/foundation/json_coding.h"
#include "platform/runtime/combine_latest.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

constexpr auto kKeyboardCheckDelay = std::chrono::milliseconds(100);
constexpr auto kPopoverHideDelay = std::chrono::milliseconds(500);
constexpr const char* kCameraUIGate = "ios_camera_ui_improvements_enabled";

// Where `view` lies in its window with no transform on it or around it:
// where it rests. The main screen slides the chat beside the sidebar with a
// transform, and where the slide puts it for a moment is not where its
// content must keep clear of the window's edges.
ui::Rect restingFrameInWindow(const ui::View& view) {
  ui::Point origin{0, 0};
  for (const ui::View* v = &view; v && v->superview(); v = v->superview()) {
    const ui::Rect b = v->bounds();
    const ui::UnitPoint anchor = v->layer().anchorPoint;
    const ui::Rect parent = v->superview()->bounds();
    origin.x += v->center().x - b.width() * anchor.x - parent.minX();
    origin.y += v->center().y - b.height() * anchor.y - parent.minY();
  }
  return {origin.x, origin.y, view.bounds().width(), view.bounds().height()};
}

// The gap between the card and the toolbar's input bar: wider on a tablet,
// and a little more where the screen has no rounded bottom inset.
double toolbarBottomPadding(const ui::View& view) {
  const ui::Window* window = view.window();
  const bool pad = window && window->windowTraits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
  const bool noBottomInset = !window || window->windowSafeAreaInsets().bottom <= 0;
  return (pad ? 26.0 : 10.0) + (noBottomInset ? 2.0 : 0.0);
}

}  // namespace

std::shared_ptr<ChatViewController> ChatViewController::create(Dependencies dependencies) {
  if (!dependencies.mainViewModel || !dependencies.chatViewModel) {
    std::fprintf(stderr, "ChatViewController: made without its main or chat view model\n");
    std::abort();
  }
  if (!dependencies.makeTranscript) markdown::requireRenderServices(dependencies.markdown.get(), "ChatViewController");
  if (!dependencies.makeFeed || !dependencies.makeCompanions || !dependencies.makeToolbar ||
      !dependencies.makeCameraPopover) {
    std::fprintf(stderr, "ChatViewController: made without its feed, companions, toolbar or camera popover\n");
    std::abort();
  }
  return std::shared_ptr<ChatViewController>(new ChatViewController(std::move(dependencies)));
}

ChatViewController::ChatViewController(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      maskReference_(std::make_shared<ui::View>()),
      maskWrapper_(std::make_shared<ui::View>()),
      mask_(std::make_shared<ui::View>()) {}

ChatViewController::~ChatViewController() = default;

std::shared_ptr<ui::ViewController> ChatViewController::makeOrEmpty(const MakeController& make) const {
  std::shared_ptr<ui::ViewController> made = make ? make() : nullptr;
  if (!made) {
    // An empty place lies over the transcript at full size: touches go
    // through it to the pages beneath.
    made = std::make_shared<ui::ViewController>();
    made->view()->setUserInteractionEnabled(false);
  }
  made->view()->setBackgroundColor(ui::Color::clear());
  return made;
}

std::shared_ptr<ui::ViewController> ChatViewController::made(const MakeController& make, const char* page) {
  std::shared_ptr<ui::ViewController> controller = make();
  if (!controller) {
    std::fprintf(stderr, "ChatViewController: its %s factory made nothing\n", page);
    std::abort();
  }
  controller->view()->setBackgroundColor(ui::Color::clear());
  return controller;
}

void ChatViewController::embed(const std::shared_ptr<ui::ViewController>& child) {
  addChild(child);
  auto childView = child->viewShared();
  childView->setFrame(view()->bounds());
  childView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view()->addSubview(childView);
  child->didMoveToParent(this);
}

const std::shared_ptr<ui::LayoutConstraint>& ChatViewController::conversationMaskViewBottomConstraint() {
  if (!maskBottom_) {
    maskBottom_ = maskReference_->bottomAnchor().constraintEqualTo(view()->keyboardLayoutGuide()->topAnchor(), 0);
  }
  return maskBottom_;
}

void ChatViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  root->setBackgroundColor(ui::Color::clear());
  // The pages lie side by side, a width apart: slid aside (the sidebar
  // open beside the screen), the screen shows its own page only, not the
  // page next to it.
  root->setClipsToBounds(true);
  setView(root);

  if (deps_.makeTranscript) {
    transcript_ = deps_.makeTranscript();
  } else {
    transcript_ = ConversationViewController::create({.loop = deps_.loop,
                                                      .mainViewModel = deps_.mainViewModel,
                                                      .chatViewModel = deps_.chatViewModel,
                                                      .toolbar = deps_.toolbar,
                                                      .keyboard = deps_.keyboard,
                                                      .replyCells = {.markdown = deps_.markdown}});
  }
  transcript_->view()->setBackgroundColor(ui::Color::clear());
  deps_.chatViewModel->host().logEvent("conversation_controller_loaded", foundation::Json{{"is_new", true}},
                                       telemetry::allTrackers());
  embed(transcript_);

  feed_ = made(deps_.makeFeed, "feed");
  embed(feed_);

  auto companionsContent = made(deps_.makeCompanions, "companions");
  companionsContent->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  companions_ = std::make_shared<ControllableContentViewController>(companionsContent, true);
  companions_->view()->setBackgroundColor(ui::Color::clear());
  embed(companions_);

  navigationBar_ = makeOrEmpty(deps_.makeNavigationBar);
  embed(navigationBar_);
  toolbar_ = made(deps_.makeToolbar, "toolbar");
  embed(toolbar_);

  cameraPopover_ = made(deps_.makeCameraPopover, "camera popover");
  cameraPopover_->view()->setHidden(true);
  cameraPopover_->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  embed(cameraPopover_);

  // The card's extent: the full width, from the top to just above the
  // keyboard (or the bottom safe area) less the toolbar's padding.
  maskReference_->setUserInteractionEnabled(false);
  maskReference_->setTranslatesAutoresizingMaskIntoConstraints(false);
  maskReference_->layer().cornerRadius = kCardCornerRadius;
  root->addSubview(maskReference_);
  ui::LayoutConstraint::activate({maskReference_->topAnchor().constraintEqualTo(root->topAnchor(), 0),
                                  maskReference_->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 0),
                                  maskReference_->trailingAnchor().constraintEqualTo(root->trailingAnchor(), 0),
                                  conversationMaskViewBottomConstraint()});

  transcript_->view()->layer().mask = maskWrapper_;
  mask_->setBackgroundColor(ui::Color::black());
  mask_->layer().cornerRadius = kCardCornerRadius;
  maskWrapper_->addSubview(mask_);
  conversationMaskViewBottomConstraint()->constant = -toolbarBottomPadding(*root);

  bind();
}

void ChatViewController::bind() {
  std::weak_ptr<ChatViewController> weak = weakSelf();
  auto& main = *deps_.mainViewModel;

  main.isVoicePresented
      .sink([weak](bool voice) {
        auto self = weak.lock();
        if (!self) return;
        self->maskWrapper_->setBackgroundColor(voice ? ui::Color::white() : ui::Color::clear());
        if (!voice) self->transcript_->view()->setAlpha(1);
      })
      .store(cancellables_);

  runtime::combineLatest(main.isVoicePresented, main.objectHighlightingEnabled, main.enableCamera)
      .sink([weak](const std::tuple<bool, bool, bool>&) {
        if (auto self = weak.lock()) self->updateTranscriptAlpha();
      })
      .store(cancellables_);

  main.rightbarShownPercent.removeDuplicates()
      .sink([weak](double p) {
        if (auto self = weak.lock()) self->updateChildPositions(p);
      })
      .store(cancellables_);

  deps_.chatViewModel->navigationBarViewModel().showNavigationBar
      .sink([weak](bool shown) {
        if (auto self = weak.lock()) self->showNavigationBar(shown);
      })
      .store(cancellables_);

  main.enableAvatars
      .sink([weak](bool enabled) {
        auto self = weak.lock();
        if (!self) return;
        self->companions_->isEnabled = enabled;
        if (!enabled) self->companions_->detach();
      })
      .store(cancellables_);
}

void ChatViewController::updateTranscriptAlpha() {
  auto& main = *deps_.mainViewModel;
  const bool cameraTakesOver =
      main.objectHighlightingEnabled.value() ||
      (main.enableCamera.value() && deps_.chatViewModel->host().checkGate(kCameraUIGate));
  transcript_->view()->setAlpha(main.isVoicePresented.value() && cameraTakesOver ? 0 : 1);
}

void ChatViewController::showNavigationBar(bool shown) {
  ui::View& bar = *navigationBar_->view();
  bar.setTransform(shown ? ui::AffineTransform::identity() : ui::AffineTransform::translation(0, -50));
  bar.setAlpha(shown ? 1 : 0);
}

void ChatViewController::updateChildPositions(double p) {
  if (!isViewLoaded()) return;
  const double w = view()->bounds().width();
  pagesWidth_ = w;
  feed_->view()->setAlpha(std::min(1.5 * p, 1.0));
  feed_->view()->setTransform(ui::AffineTransform::translation(w - w * p, 0));
  companions_->view()->setTransform(ui::AffineTransform::translation(2 * w - w * p, 0));
  transcript_->view()->setTransform(ui::AffineTransform::translation(-w * p, 0));
  if (p <= 1) {
    companions_->detach();
  } else if (companions_->isEnabled) {
    companions_->attach();
  }
}

void ChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  updateChildPositions(0);
  scheduleKeyboardCheck();
  std::weak_ptr<ChatViewController> weak = weakSelf();
  deps_.mainViewModel->isPresentingCameraPopover
      .sink([weak](bool presented) {
        if (auto self = weak.lock()) self->setCameraPopoverPresented(presented);
      })
      .store(cancellables_);
}

void ChatViewController::setCameraPopoverPresented(bool presented) {
  if (presented) {
    cameraPopover_->view()->setHidden(false);
    return;
  }
  // Hidden only when it stays off: a quick off and on again keeps it up.
  std::weak_ptr<ChatViewController> weak = weakSelf();
  deps_.loop.asyncAfter(kPopoverHideDelay, [weak] {
    auto self = weak.lock();
    if (self && !self->deps_.mainViewModel->isPresentingCameraPopover.value()) {
      self->cameraPopover_->view()->setHidden(true);
    }
  });
}

void ChatViewController::scheduleKeyboardCheck() {
  std::weak_ptr<ChatViewController> weak = weakSelf();
  deps_.loop.asyncAfter(kKeyboardCheckDelay, [weak] {
    auto self = weak.lock();
    if (!self || !self->deps_.chatViewModel->chatConversationManager().shouldShowKeyboardOnAppear) return;
    self->deps_.chatViewModel->focusInputIfConversationEmpty(self->presentedViewController() == nullptr);
  });
}

void ChatViewController::followWindowKeyboard() {
  ui::Window* window = view()->window();
  if (!window || keyboardWindow_ == window) return;
  keyboardWindow_ = window;
  // The adopted safe area and the card's padding come from the window, and
  // a screen laid out before it had one has no other cause to lay out again.
  view()->setNeedsLayout();
  std::weak_ptr<ChatViewController> weak = weakSelf();
  // The card hangs from the keyboard's top: a keyboard change lays the
  // screen out again wherever it is hosted.
  keyboardToken_ = window->observeKeyboard([weak](const ui::KeyboardNotification&) {
    if (auto self = weak.lock()) self->view()->setNeedsLayout();
  });
}

void ChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  followWindowKeyboard();
  if (view()->window() && deps_.addWindow) {
    // Made once, on the first appearance in a scene; a later appearance
    // does nothing more, not even the keyboard check.
    if (madeSupplementaryWindows_) return;
    makeSupplementaryWindows();
  }
  scheduleKeyboardCheck();
}

void ChatViewController::makeSupplementaryWindows() {
  ui::Window* own = view()->window();
  if (!own) return;
  madeSupplementaryWindows_ = true;
  auto install = [this, own](const std::shared_ptr<ui::Window>& window) {
    window->setTintColor(own->tintColor());
    deps_.addWindow(window, kSupplementaryWindowLevel);
    window->setHidden(true);
  };
  // Each window shows and hides itself with its row or panel.
  if (deps_.makeToolbarSupplementaryWindow) toolbarWindow_ = deps_.makeToolbarSupplementaryWindow(*own);
  if (toolbarWindow_) install(toolbarWindow_);
  if (deps_.makeNavigationBarSupplementaryWindow) navigationWindow_ = deps_.makeNavigationBarSupplementaryWindow(*own);
  if (navigationWindow_) install(navigationWindow_);
  if (deps_.themeMode) applyThemeMode(deps_.themeMode());
  if (deps_.updateThemeMode) {
    std::weak_ptr<ChatViewController> weak = weakSelf();
    deps_.updateThemeMode->receiveOn(deps_.loop)
        .sink([weak](const models::ThemeMode& mode) {
          if (auto self = weak.lock()) self->applyThemeMode(mode);
        })
        .store(cancellables_);
  }
}

void ChatViewController::applyThemeMode(models::ThemeMode mode) {
  std::optional<ui::UserInterfaceStyle> style;
  if (mode == models::ThemeMode::light) style = ui::UserInterfaceStyle::light;
  if (mode == models::ThemeMode::dark) style = ui::UserInterfaceStyle::dark;
  for (const auto& window : {toolbarWindow_, navigationWindow_}) {
    if (window) window->setOverrideUserInterfaceStyle(style);
  }
}

void ChatViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  followWindowKeyboard();
  updateChildPositions(deps_.mainViewModel->rightbarShownPercent.value());
  // A screen that was not in a window yet when it began to appear gets its
  // floating windows now.
  if (view()->window() && deps_.addWindow && !madeSupplementaryWindows_) makeSupplementaryWindows();
}

// Hosted under declarative content that reaches under the bars of the
// screen, the chat screen's view is handed no safe area; it takes the
// window's unsafe edges it covers itself, so the transcript, the card and
// the keyboard guide keep clear of the home indicator and the status bar.
void ChatViewController::adoptWindowSafeArea() {
  const ui::Window* window = view()->window();
  if (!window) return;
  const ui::EdgeInsets unsafe = window->windowSafeAreaInsets();
  const ui::Rect screen = window->bounds();
  const ui::Rect frame = restingFrameInWindow(*view());
  const ui::EdgeInsets covered{std::max(0.0, screen.minY() + unsafe.top - frame.minY()),
                               std::max(0.0, screen.minX() + unsafe.left - frame.minX()),
                               std::max(0.0, frame.maxY() - (screen.maxY() - unsafe.bottom)),
                               std::max(0.0, frame.maxX() - (screen.maxX() - unsafe.right))};
  const ui::EdgeInsets now = view()->safeAreaInsets();
  const ui::EdgeInsets handed{now.top - adoptedSafeArea_.top, now.left - adoptedSafeArea_.left,
                              now.bottom - adoptedSafeArea_.bottom, now.right - adoptedSafeArea_.right};
  const ui::EdgeInsets missing{std::max(0.0, covered.top - handed.top), std::max(0.0, covered.left - handed.left),
                               std::max(0.0, covered.bottom - handed.bottom),
                               std::max(0.0, covered.right - handed.right)};
  if (missing == adoptedSafeArea_) return;
  adoptedSafeArea_ = missing;
  setAdditionalSafeAreaInsets(missing);
}

void ChatViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  adoptWindowSafeArea();
  // The padding depends on the window (tablet or phone, bottom inset): set
  // again once the screen is in one, taking effect on the next pass.
  const double padding = -toolbarBottomPadding(*view());
  if (conversationMaskViewBottomConstraint()->constant != padding) {
    conversationMaskViewBottomConstraint()->constant = padding;
    view()->setNeedsLayout();
  }
  maskWrapper_->setFrame(view()->bounds());
  const ui::Rect card = maskReference_->bounds();
  mask_->setFrame({0, 0, card.width(), card.height()});
  // Pages slid by an earlier width would lie over the transcript (or leave
  // a gap beside it).
  if (view()->bounds().width() != pagesWidth_) updateChildPositions(deps_.mainViewModel->rightbarShownPercent.value());
}

}  // namespace zorb::conversation
