// lazyState: an object kept in a component's state and made only the first
// time the component is evaluated, like a state object's deferred initial
// value; later evaluations get the same object.
//
// Main loop, inside a component's body.
//
//   auto model = lazyState<SelectViewModel>(ctx, [] { return std::make_shared<SelectViewModel>(); });
#pragma once

#include <memory>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::message {

template <class T, class Make>
std::shared_ptr<T> lazyState(ui::BuildContext& ctx, Make make) {
  auto holder = ctx.state<std::shared_ptr<std::shared_ptr<T>>>(std::make_shared<std::shared_ptr<T>>()).get();
  if (!*holder) *holder = make();
  return *holder;
}

}  // namespace zorb::conversation::message
