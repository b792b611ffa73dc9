/*
 * Hosts the toolbar and drives the background band behind it. `loadView` builds the view tree,
 * picks the guide that both band and toolbar follow, and subscribes last, when the views a change
 * acts on are in place. Each selected conversation is reduced to a band change, throttled, and
 * applied as the band's alpha. A text size change afterwards only updates the constant of the
 * width constraint.
 */
#include "app/input/toolbar/toolbar_view_controller.h"

#include <chrono>

#include "app/input/toolbar_passthrough_view.h"
#include "app/ui/ignores_keyboard_hosting_controller.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

namespace {

constexpr auto kConversationThrottle = std::chrono::milliseconds(200);
constexpr double kFadeDelay = 0.3;
constexpr double kFadeDuration = 0.3;

}  // namespace

// Messages are checked first, so a conversation with an id but no messages still hides the band.
// With messages, the id alone decides between showing at once and fading in.
ToolbarViewController::BandChange ToolbarViewController::bandChange(const models::Conversation& conversation) {
  if (conversation.messages.empty()) return BandChange::hide;
  return conversation.conversationID ? BandChange::show : BandChange::fadeIn;
}

// Band and strip exist from construction, so their accessors can return references before the view
// loads; the hosting controller and width constraint are null until then.
ToolbarViewController::ToolbarViewController(Dependencies dependencies)
    : d_(std::move(dependencies)),
      background_(std::make_shared<ui::View>()),
      tracking_(std::make_shared<ui::View>()) {}

// Scales by the ratio of the current body size to the default one: text at twice the default gives
// 1400 points.
double ToolbarViewController::scaledMaxWidth(const ui::TraitCollection& traits) {
  const auto category = traits.preferredContentSizeCategory;
  return kMaxWidth * ui::pointSize(ui::TextStyle::body, category) / ui::defaultPointSize(ui::TextStyle::body);
}

void ToolbarViewController::loadView() {
  auto root = std::make_shared<ToolbarPassthroughView>(d_.toolbar);
  setView(root);
  root->addSubview(background_);
  background_->addSubview(tracking_);
  background_->setTranslatesAutoresizingMaskIntoConstraints(false);
  tracking_->setTranslatesAutoresizingMaskIntoConstraints(false);

  followsSafeArea_ = d_.systemVersion.value_or(ui::SystemVersion::current()).isAtLeast(26);
  // The side constraints are weaker than the width cap, so on a wide screen they give way. At
  // default text size a root 1000 points wide gets a 700-point band, centred by the centre
  // constraint.
  auto leading = background_->leadingAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->leadingAnchor());
  leading->priority = ui::LayoutPriority::defaultHigh;
  auto trailing = background_->trailingAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->trailingAnchor());
  trailing->priority = ui::LayoutPriority::defaultHigh;
  widthConstraint_ = background_->widthAnchor().constraintLessThanOrEqualToConstant(scaledMaxWidth(root->traitCollection()));
  const ui::LayoutAnchor guide =
      followsSafeArea_ ? root->safeAreaLayoutGuide()->bottomAnchor() : root->keyboardLayoutGuide()->topAnchor();
  // With the guide at y = 800, strip and band both start at 700; the strip ends at 800 and the
  // band runs on to the root's bottom edge.
  auto trackingBottom = tracking_->bottomAnchor().constraintEqualTo(guide);
  ui::LayoutConstraint::activate({
      leading,
      trailing,
      widthConstraint_,
      background_->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
      background_->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
      tracking_->heightAnchor().constraintEqualToConstant(kTrackingHeight),
      tracking_->leadingAnchor().constraintEqualTo(background_->leadingAnchor()),
      tracking_->trailingAnchor().constraintEqualTo(background_->trailingAnchor()),
      tracking_->topAnchor().constraintEqualTo(background_->topAnchor()),
      trackingBottom,
      // The band's top follows the strip's: the band is laid out before its
      // subviews, so it takes its height from the guide directly.
      background_->topAnchor().constraintEqualTo(guide, -kTrackingHeight),
  });

  // The toolbar stands at the bottom of the hosting view, across its width.
  constexpr double kUnbounded = 1e300;
  ui::Node wrapper = d_.content.frame(std::nullopt, std::nullopt, kUnbounded, std::nullopt, std::nullopt, kUnbounded,
                                      ui::Alignment::bottom());
  hosting_ = std::make_shared<appui::IgnoresKeyboardHostingController>(wrapper, true);
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  // The hosted view is added after the band and covers it, so it must be clear for the band to
  // show through.
  hosted->setBackgroundColor(ui::Color::clear());
  hosted->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(hosted);
  ui::LayoutConstraint::activate({
      hosted->heightAnchor().constraintEqualTo(root->heightAnchor()),
      hosted->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
      hosted->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
      followsSafeArea_ ? hosted->bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->bottomAnchor())
                       : hosted->bottomAnchor().constraintEqualTo(root->keyboardLayoutGuide()->topAnchor()),
  });
  hosting_->didMoveToParent(this);

  // The band stays invisible until the first conversation change arrives.
  background_->setAlpha(0);
  // The sink captures a plain `this`; the token expires with the controller, so a late delivery is
  // dropped.
  std::weak_ptr<bool> alive = alive_;
  // Only the band's change waits in the throttle, not a copy of the
  // conversation.
  cancellables_.push_back(d_.selectedConversationChanged.map(&ToolbarViewController::bandChange)
                              .throttle(kConversationThrottle, d_.loop)
                              .sink([this, alive](const BandChange& change) {
                                if (alive.lock()) applyBandChange(change);
                              }));
}

void ToolbarViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ui::ViewController::traitCollectionDidChange(previous);
  // Traits can change before the view has loaded, when there is no constraint yet.
  if (!widthConstraint_) return;
  widthConstraint_->constant = scaledMaxWidth(view()->traitCollection());
  view()->setNeedsLayout();
}

void ToolbarViewController::applyBandChange(BandChange change) {
  // The delayed animation captures this copy, which keeps the band alive without holding the
  // controller.
  auto band = background_;
  switch (change) {
    case BandChange::hide:
      band->setAlpha(0);
      break;
    case BandChange::show:
      band->setAlpha(1);
      break;
    case BandChange::fadeIn:
      // The animator needs a window's timeline, so it is made at the first fade inside a window
      // and then reused. Without a window the band appears at once.
      if (ui::Window* window = band->window()) {
        if (!bandAnimator_) bandAnimator_ = ui::ViewAnimator::make(window->timeline(), *band);
        bandAnimator_->animate({.duration = kFadeDuration, .delay = kFadeDelay}, [band] { band->setAlpha(1); });
      } else {
        band->setAlpha(1);
      }
      break;
  }
}

}  // namespace zorb::input
