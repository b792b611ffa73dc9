// The two canvas-drawn dot grids of a multi-agent row: the intro grid
// (ZorbBrontalInitializingView) and the progress grid
// (ZorbBrontalProgressView), each one canvas as tall as its rows, drawing
// the dots of zorb_brontal_dots.h at the date given. The secondary dots are
// black at 50 % in light appearance and white in dark; filled progress dots
// are orange.
//
// Declarative nodes; built on the main loop.
//
//   Node grid = ZorbBrontalProgressView(false, agent.progress, 4, pulse);
#pragma once

#include <cstdint>
#include <optional>

#include "app/conversation/reasoning/zorb_brontal_dots.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node ZorbBrontalInitializingView(ZorbBrontalInitializingState state, int rows, int colsToAnimate, double date,
                                     std::optional<double> initializedStartDate, std::uint64_t seed);

ui::Node ZorbBrontalProgressView(bool isFinished, double progress, int rows, double pulse);

}  // namespace zorb::conversation
