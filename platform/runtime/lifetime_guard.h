// LifetimeGuard: drops callbacks bound to an object that is gone.
//
// An object that posts work referring to itself (a reply from the pool, a
// delayed job on the loop) keeps a LifetimeGuard member and wraps those
// callbacks with `wrap`. Once the object (and so the guard) is destroyed,
// or `invalidate()` is called, the wrapped callbacks do nothing.
//
// Threading: the guard must be destroyed or invalidated on the thread that
// runs the wrapped callbacks (normally the main loop), so that a callback
// never starts while its object is being torn down.
// Ownership: a member of the object it guards, declared last so it goes first.
//
// Example:
//   class TitleLoader {
//     void load() { pool_.postWithReply(fetchTitle, guard_.wrap([this](std::string t) { title_ = t; })); }
//     LifetimeGuard guard_;
//   };
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace zorb::runtime {

class LifetimeGuard {
 public:
  LifetimeGuard() : alive_(std::make_shared<std::atomic<bool>>(true)) {}
  ~LifetimeGuard() { alive_->store(false); }

  LifetimeGuard(const LifetimeGuard&) = delete;
  LifetimeGuard& operator=(const LifetimeGuard&) = delete;

  // `fn` wrapped to run only while this guard lives and has not been
  // invalidated since. The wrapper returns nothing.
  template <class F>
  auto wrap(F fn) const {
    return [alive = alive_, fn = std::move(fn)](auto&&... args) mutable {
      if (alive->load()) fn(std::forward<decltype(args)>(args)...);
    };
  }

  // Disarms every wrapper made so far; later ones work again.
  void invalidate() {
    alive_->store(false);
    alive_ = std::make_shared<std::atomic<bool>>(true);
  }

 private:
  std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace zorb::runtime
