// LoginLoadingView: the small spinner that a sign-in button shows in place
// of its provider's icon while that provider is busy: a faint ring and an
// arc of 30 % of it that turns once every 0.9 s. It starts invisible and
// still and, 0.1 s after it comes into view, fades in with a spring and
// starts turning for as long as it exists. A spinner removed within that
// 0.1 s never shows; the delayed start does nothing once it is gone.
//
// Declarative node; built and run on the main loop, whose clock times the
// delayed start.
//
//   Node icon = busy ? LoginLoadingView(loop, {}) : providerIcon;
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::runtime {
class MainLoop;
}

namespace zorb::session::screens {

struct LoginLoadingOptions {
  bool shown = false;
  bool animate = false;
  // Scaled lengths at the standard text size.
  double horizontalPadding = 17;
  double length = 16;
};

ui::Node LoginLoadingView(runtime::MainLoop& loop, LoginLoadingOptions options = {});

}  // namespace zorb::session::screens
