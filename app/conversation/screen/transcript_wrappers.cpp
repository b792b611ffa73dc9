/*
 * Hosts the transcript in declarative screens, either as a view controller that can be hidden or
 * as a node that follows publishers. Each signal is attached with `subscribed`, which writes into
 * component state for as long as the content is on screen, and absent signals add nothing to the
 * tree.
 */
#include "app/conversation/screen/transcript_wrappers.h"

#include <utility>

#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen {

using namespace ui::nodes;
using ui::Node;

Node ConversationViewControllerWrapper(std::function<std::shared_ptr<ui::ViewController>()> makeController,
                                       bool enabled) {
  // `enabled` is captured by value, so a change takes effect through a new wrapper node built with
  // the new flag.
  return HostedController(std::move(makeController), [enabled](ui::ViewController& controller) {
    controller.view()->setHidden(!enabled);
  });
}

namespace {

template <typename T>
Node subscribed(Node content, const std::optional<runtime::Publisher<T>>& publisher, bool distinct,
                std::function<void(const T&)> apply) {
  if (!publisher) return content;
  return content.onReceive([publisher = *publisher, distinct, apply = std::move(apply)]() -> std::function<void()> {
    auto source = distinct ? publisher.removeDuplicates() : publisher;
    // The subscription sits in a shared_ptr because the returned std::function must be copyable
    // and still cancel this one subscription.
    auto sub = std::make_shared<runtime::Cancellable>(source.sink(apply));
    return [sub] { sub->cancel(); };
  });
}

}  // namespace

Node ConversationViewWrapper(Node content, PageCurlSignals signals) {
  // The component closure may run for many builds, so the signals live in one shared constant copy
  // that each build reads without consuming.
  auto shared = std::make_shared<const PageCurlSignals>(std::move(signals));
  return Component([content = std::move(content), shared](ui::BuildContext& ctx) {
    // The mirrored states; only the page-animation flag changes the look.
    auto pageCurlPercent = ctx.state<double>(0);
    auto passedThreshold = ctx.state<bool>(false);
    auto allowPageAnimation = ctx.state<bool>(true);
    auto leftbarShownPercent = ctx.state<double>(0);
    Node body = GeometryReader([content](const ui::GeometryProxy&) {
                  return ZStack(ui::Alignment::bottom(), {content.transition(ui::TransitionKind::opacity)});
                }).opacity(allowPageAnimation.get() ? 1 : 0);
    // Repeated percentages are dropped here, whereas the other three signals pass every value
    // through.
    body = subscribed<double>(body, shared->pageCurlPercent, true, [pageCurlPercent](const double& p) {
      pageCurlPercent.set(p);
    });
    body = subscribed<bool>(body, shared->draggingPassedNewConversationThreshold, false,
                            [passedThreshold](const bool& passed) {
                              ui::withAnimation(ui::Animation::spring(0.25, 1), [&] { passedThreshold.set(passed); });
                            });
    body = subscribed<bool>(body, shared->allowPageAnimation, false, [allowPageAnimation](const bool& allow) {
      ui::withAnimation(ui::Animation::spring(allow ? 0.5 : 0.05, 1), [&] { allowPageAnimation.set(allow); });
    });
    body = subscribed<double>(body, shared->leftbarShownPercent, false, [leftbarShownPercent](const double& p) {
      leftbarShownPercent.set(p);
    });
    // Applied after the subscriptions, so the modifier wraps the faded content together with its
    // handlers.
    if (shared->ageVerification) body = shared->ageVerification(std::move(body));
    return body.accessibilityIdentifier("conversationViewWrapper");
  });
}

}  // namespace zorb::conversation::screen
