/*
 * Hosts a MetalKit view in the declarative tree and forwards its draw calls to a lazily created
 * renderer. The coordinator is the meeting point: kept in component state, it is the view's
 * delegate, so the draw callback and the update step reach the same renderer. Updates arriving
 * before a renderer exists pass on no start time or appearance and merely ask for a frame.
 */
#include "app/session/screens/atmospheric_view.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::session::screens {

using namespace ui::nodes;

void AtmosphericViewCoordinator::drawInView(metal::MetalKitView& view) {
  if (!metalRenderer) {
    // Tried again on later frames while it fails. The clock and library pointers are dereferenced
    // here, so both must be set by then.
    metalRenderer = AtmosphericRenderer::create(view, *services_.clock, services_.log, *services_.library);
    if (metalRenderer) metalRenderer->isDarkMode = parentIsDark_;
  }
  if (!metalRenderer) return;
  metalRenderer->drawInView(view);
}

ui::Node AtmosphericView(std::optional<runtime::Clock::TimePoint> startTime, AtmosphericViewServices services) {
  return Component([startTime, services = std::move(services)](ui::BuildContext& ctx) {
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    // State outlives rebuilds, so the dark value given here counts for the first build's
    // coordinator; later changes reach the renderer through the update step.
    auto coordinator = ctx.state<std::shared_ptr<AtmosphericViewCoordinator>>(
                              std::make_shared<AtmosphericViewCoordinator>(dark, services))
                           .get();
    return Hosted(
               [coordinator, loop = services.loop] {
                 auto view = std::make_shared<metal::MetalKitView>(*loop, metal::Device::createSystemDefaultDevice());
                 view->setDelegate(coordinator);
                 view->preferredFramesPerSecond = 60;
                 view->enableSetNeedsDisplay = true;
                 view->framebufferOnly = false;
                 view->isPaused = false;
                 view->clearColor = metal::Rgba{0, 0, 0, 0};
                 view->setBackgroundColor(ui::Color::clear());
                 view->setDrawableSize({0, 0});
                 return view;
               },
               [coordinator, startTime, dark](ui::View& v) {
                 if (auto& renderer = coordinator->metalRenderer) {
                   renderer->startTime = startTime;
                   renderer->isDarkMode = dark;
                 }
                 static_cast<metal::MetalKitView&>(v).setNeedsDisplay();
               },
               // No size of its own: it takes whatever it is offered.
               [](const ui::ProposedSize& proposal, ui::View&) -> std::optional<ui::Size> {
                 // An axis with no proposal becomes 0.
                 return ui::Size{proposal.width.value_or(0), proposal.height.value_or(0)};
               })
        .accessibilityIdentifier("atmosphericView");
  });
}

}  // namespace zorb::session::screens
