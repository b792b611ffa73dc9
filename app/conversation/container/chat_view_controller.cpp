#include "app/conversation/container/chat_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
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
  if (!made) made = std::make_shared<ui::ViewController>();
  made->view()->backgroundColor = ui::Color::clear();
  return made;
}

void ChatViewController::embed(const std::shared_ptr<ui::ViewController>& child) {
  addChild(child);
  auto childView = child->viewShared();
  childView->setFrame(view()->bounds());
  childView->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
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
  root->backgroundColor = ui::Color::clear();
  setView(root);

  if (deps_.makeTranscript) {
    transcript_ = deps_.makeTranscript();
  } else {
    transcript_ = ConversationViewController::create(
        {.loop = deps_.loop, .mainViewModel = deps_.mainViewModel, .chatViewModel = deps_.chatViewModel});
  }
  transcript_->view()->backgroundColor = ui::Color::clear();
  deps_.chatViewModel->host().logEvent("conversation_controller_loaded", foundation::Json{{"is_new", true}},
                                       telemetry::allTrackers());
  embed(transcript_);

  feed_ = makeOrEmpty(deps_.makeFeed);
  embed(feed_);

  auto companionsContent = makeOrEmpty(deps_.makeCompanions);
  companionsContent->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  companions_ = std::make_shared<ControllableContentViewController>(companionsContent, true);
  companions_->view()->backgroundColor = ui::Color::clear();
  embed(companions_);

  navigationBar_ = makeOrEmpty(deps_.makeNavigationBar);
  embed(navigationBar_);
  toolbar_ = makeOrEmpty(deps_.makeToolbar);
  embed(toolbar_);

  cameraPopover_ = makeOrEmpty(deps_.makeCameraPopover);
  cameraPopover_->view()->setHidden(true);
  cameraPopover_->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  embed(cameraPopover_);

  // The card's extent: the full width, from the top to just above the
  // keyboard (or the bottom safe area) less the toolbar's padding.
  maskReference_->isUserInteractionEnabled = false;
  maskReference_->translatesAutoresizingMaskIntoConstraints = false;
  maskReference_->layer().cornerRadius = kCardCornerRadius;
  root->addSubview(maskReference_);
  ui::LayoutConstraint::activate({maskReference_->topAnchor().constraintEqualTo(root->topAnchor(), 0),
                                  maskReference_->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 0),
                                  maskReference_->trailingAnchor().constraintEqualTo(root->trailingAnchor(), 0),
                                  conversationMaskViewBottomConstraint()});

  transcript_->view()->layer().mask = maskWrapper_;
  mask_->backgroundColor = ui::Color::black();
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
        self->maskWrapper_->backgroundColor = voice ? ui::Color::white() : ui::Color::clear();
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

  deps_.chatViewModel->navigationBarViewModel.showNavigationBar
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
    if (!self || !self->deps_.chatViewModel->chatConversationManager.shouldShowKeyboardOnAppear) return;
    self->deps_.chatViewModel->focusInputIfConversationEmpty(self->presentedViewController() == nullptr);
  });
}

void ChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  scheduleKeyboardCheck();
}

void ChatViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Once, when the screen first appears in a window (the first step that
  // knows the window).
  if (!madeSupplementaryWindows_ && deps_.makeSupplementaryWindows && view()->window()) {
    madeSupplementaryWindows_ = true;
    deps_.makeSupplementaryWindows(*view()->window());
  }
  updateChildPositions(deps_.mainViewModel->rightbarShownPercent.value());
}

void ChatViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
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
}

}  // namespace zorb::conversation
