// AtmosphericView: the animated atmospheric background as a declarative
// view hosting a MetalKit view, and its coordinator, the view's delegate,
// which creates the AtmosphericRenderer at the first frame that can have
// one and lets it draw every frame.
//
// The make step sets the MetalKit view up (60 frames a second, drawn on
// demand, the system's default device when there is one, a transparent
// clear colour, a zero drawable size that then follows the view's size);
// each update step copies the start time and the appearance into the
// renderer, once there is one, and asks for a frame. Without a device the
// view stays transparent and logs nothing.
//
// Declarative node; built and run on the main loop.
//
//   Node background = AtmosphericView(clock.now(), {&loop, &clock, log});
#pragma once

#include <memory>
#include <optional>

#include "app/session/screens/atmospheric_renderer.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session::screens {

struct AtmosphericViewServices {
  runtime::MainLoop* loop = nullptr;
  const runtime::Clock* clock = nullptr;
  AtmosphericRenderer::Log log;
  metal::FunctionLibrary* library = &metal::FunctionLibrary::defaultLibrary();
};

class AtmosphericViewCoordinator : public metal::MetalKitViewDelegate {
 public:
  AtmosphericViewCoordinator(bool parentIsDark, AtmosphericViewServices services)
      : parentIsDark_(parentIsDark), services_(std::move(services)) {}

  // Absent until a creation succeeds; then kept for good.
  std::shared_ptr<AtmosphericRenderer> metalRenderer;

  void drawableSizeWillChange(metal::MetalKitView&, ui::Size) override {}
  void drawInView(metal::MetalKitView& view) override;

 private:
  bool parentIsDark_;  // the colour scheme of the view it was made for
  AtmosphericViewServices services_;
};

ui::Node AtmosphericView(std::optional<runtime::Clock::TimePoint> startTime, AtmosphericViewServices services);

}  // namespace zorb::session::screens
