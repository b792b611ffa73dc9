/*
 * Builds a component with two states, shown and animate, which begin at the values in the options
 * and are both set by one delayed callback scheduled on appearance. The states drive the stack's
 * opacity and the arc's angle, and setting them inside withAnimation turns these jumps into a fade
 * and a turn.
 */
#include "app/session/screens/login_loading_view.h"

#include <chrono>

#include "app/session/screens/screen_lifetime.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::session::screens {

using namespace ui::nodes;

// The options are copied into the node, but the loop is kept as a plain pointer and so must
// outlive it.
ui::Node LoginLoadingView(runtime::MainLoop& loop, LoginLoadingOptions options) {
  runtime::MainLoop* mainLoop = &loop;
  return Component([mainLoop, options](ui::BuildContext& ctx) {
    auto shown = ctx.state<bool>(options.shown);
    auto animate = ctx.state<bool>(options.animate);
    const auto alive = screenLifetime(ctx);
    const double length = appui::scaledMetric(ctx, options.length);
    // A fifth of the scaled option goes on each side: the default 17 gives 3.4 at the standard
    // text size, so the spinner is 16 + 2 × 3.4 = 22.8 wide.
    const double padding = appui::scaledMetric(ctx, options.horizontalPadding) * 0.2;
    const ui::Color primary = ui::Color::system(ui::SystemColor::label);
    ui::StrokeStyle flat;
    flat.lineWidth = 2;
    ui::StrokeStyle round = flat;
    round.lineCap = ui::LineCap::round;
    auto circle = std::make_shared<const ui::Path>(ui::Path::ellipse({0, 0, length, length}));
    ui::Animation turning = ui::Animation::linear(0.9);
    return ZStack({Circle().stroke(primary, flat).opacity(0.1),
                   PathShape(circle, 0, 0.3).stroke(primary, round).rotationEffect(animate.get() ? 2 * 3.14159265358979323846 : 0)
                       .accessibilityIdentifier("loginSpinner.arc")})
        .frame(length, length)
        .padding(ui::Edge::horizontal, padding)
        .opacity(shown.get() ? 1 : 0)
        .accessibilityIdentifier("loginSpinner")
        .onAppear([mainLoop, alive, shown, animate, turning] {
          mainLoop->asyncAfter(std::chrono::milliseconds(100), [alive, shown, animate, turning] {
            // Tested when the callback runs, not when it is scheduled, because the loop still
            // holds the callback after the node is removed.
            if (alive.expired()) return;
            ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(true); });
            // The platform repeats the 0.9 s turn forever; the host here
            // records the first turn, and the arc stays at its end angle.
            ui::withAnimation(turning, [&] { animate.set(true); });
          });
        });
  });
}

}  // namespace zorb::session::screens
