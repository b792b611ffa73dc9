// UniqueFunction<R(Args...)>: a move-only std::function.
//
// Holds callables that own move-only state (a unique_ptr, a Cancellable, a
// coroutine handle's owner), which std::function cannot. Calling an empty
// UniqueFunction is a programming error.
//
// Threading: a plain value; not safe to call and move from two threads at once.
//
// Example:
//   UniqueFunction<void()> job = [buffer = std::make_unique<Buffer>()] { buffer->flush(); };
//   loop.async(std::move(job));
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace zorb::runtime {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;
  UniqueFunction(std::nullptr_t) {}

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  UniqueFunction(F&& fn)
      : object_(new std::decay_t<F>(std::forward<F>(fn))),
        call_(&callAs<std::decay_t<F>>),
        destroy_(&destroyAs<std::decay_t<F>>) {}

  UniqueFunction(UniqueFunction&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), call_(other.call_), destroy_(other.destroy_) {}

  // Takes `other`'s callable, then destroys the one held before.
  UniqueFunction& operator=(UniqueFunction&& other) noexcept {
    if (this != &other) {
      void* old = std::exchange(object_, std::exchange(other.object_, nullptr));
      const Destroy oldDestroy = std::exchange(destroy_, other.destroy_);
      call_ = other.call_;
      if (old) oldDestroy(old);
    }
    return *this;
  }

  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;

  ~UniqueFunction() {
    if (object_) destroy_(object_);
  }

  explicit operator bool() const noexcept { return object_ != nullptr; }

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  // The callable lives on the heap behind two plain function pointers, so
  // each callable type costs the compiler two small functions and no class.
  using Call = R (*)(void*, Args&&...);
  using Destroy = void (*)(void*);

  template <class F>
  static R callAs(void* object, Args&&... args) {
    return (*static_cast<F*>(object))(std::forward<Args>(args)...);
  }
  template <class F>
  static void destroyAs(void* object) {
    delete static_cast<F*>(object);
  }

  void* object_ = nullptr;
  Call call_ = nullptr;
  Destroy destroy_ = nullptr;
};

}  // namespace zorb::runtime
