/*
 * Compiles the untyped owning pointer once, so makeShared's instantiations only call it.
 */
#include "platform/runtime/erased_shared.h"

namespace zorb::runtime::detail {

std::shared_ptr<void> shareOwned(void* object, void (*destroy)(void*)) { return std::shared_ptr<void>(object, destroy); }

}  // namespace zorb::runtime::detail
