// screenLifetime: a token that lives exactly as long as a component stays
// in its tree. Blocks that run later (delayed appends, spinner starts,
// alerts) hold it weakly and do nothing once it has expired, so they never
// touch a screen that is gone.
//
// Built and read on the main loop.
//
//   auto alive = screenLifetime(ctx);
//   loop.asyncAfter(1s, [alive, shown] { if (!alive.expired()) shown.set(true); });
#pragma once

#include <memory>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::session::screens {

inline std::weak_ptr<const bool> screenLifetime(ui::BuildContext& ctx) {
  // The token sits in a state slot of its own that no closure holds, so it
  // goes when the element does.
  auto slot = ctx.state<std::shared_ptr<const bool>>(std::make_shared<const bool>(true));
  return slot.get();
}

}  // namespace zorb::session::screens
