// detail::makeShared<X>(args...): a std::shared_ptr<X> like std::make_shared
// gives, whose control block is one non-template type compiled once.
//
// std::make_shared instantiates a control block class (with its virtual
// functions) for every X; the runtime's templates make shared state for
// every value type they are used with, so that cost repeats in every unit
// that names a new value type. Here the object is allocated on its own and
// owned by a shared_ptr<void> with a plain deleter, and the typed pointer
// aliases it. Not for types deriving from std::enable_shared_from_this
// (aliasing does not set up weak_from_this).
//
// Threading and ownership: as std::shared_ptr.
//
// Example:
//   auto state = detail::makeShared<State>();
//   std::weak_ptr<State> weak = state;
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zorb::runtime::detail {

// Owns `object` with `destroy`, which runs once the last owner is gone (or
// at once, if the control block cannot be allocated).
std::shared_ptr<void> shareOwned(void* object, void (*destroy)(void*));

template <class X, class... Args>
std::shared_ptr<X> makeShared(Args&&... args) {
  using Object = std::remove_const_t<X>;
  static_assert(!std::is_base_of_v<std::enable_shared_from_this<Object>, Object>);
  Object* object = new Object(std::forward<Args>(args)...);
  std::shared_ptr<void> owner = shareOwned(object, [](void* p) { delete static_cast<Object*>(p); });
  return std::shared_ptr<X>(std::move(owner), object);
}

}  // namespace zorb::runtime::detail
