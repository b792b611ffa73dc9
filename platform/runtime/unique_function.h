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
  UniqueFunction(F&& fn) : callable_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(fn))) {}

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

  explicit operator bool() const noexcept { return callable_ != nullptr; }

  R operator()(Args... args) const { return callable_->call(std::forward<Args>(args)...); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R call(Args... args) = 0;
  };
  template <class F>
  struct Holder final : Base {
    template <class G>
    explicit Holder(G&& g) : fn(std::forward<G>(g)) {}
    R call(Args... args) override { return fn(std::forward<Args>(args)...); }
    F fn;
  };

  std::unique_ptr<Base> callable_;
};

}  // namespace zorb::runtime
