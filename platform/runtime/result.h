// Error values and Result<T, E>, the way every layer reports failure.
//
// `Error` names what went wrong with a domain string ("rpc", "io", "json",
// "cancelled", ...), an optional numeric code within that domain and a
// human-readable message. Its text lives in one shared immutable block, so
// copying an Error is a reference-count bump.
//
// `Result<T, E>` holds either a T or an error of type E, like C++23
// std::expected; E is `Error` unless a layer has richer failures of its own
// (the backend's calls fail with a `BackendError`). `Result<void, E>` holds
// nothing or an error. Errors are values: no layer throws them across to
// another.
//
// Threading: both types are plain values; a const Result may be read from
// several threads at once.
//
// Example:
//   Result<int> parsePort(std::string_view text) {
//     int port = 0;
//     auto [end, ec] = std::from_chars(text.begin(), text.end(), port);
//     if (ec != std::errc{} || end != text.end()) return Error("parse", "not a number");
//     return port;
//   }
//   auto port = parsePort("8080").value_or(443);
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorb {

class Error {
 public:
  // The domain of the error a cancelled operation reports.
  static constexpr std::string_view kCancelledDomain = "cancelled";

  explicit Error(std::string domain, std::string message = {}, int code = 0);

  // The error a cancelled operation completes with.
  static Error cancelled(std::string message = {});

  const std::string& domain() const noexcept { return rep_->domain; }
  const std::string& message() const noexcept { return rep_->message; }
  int code() const noexcept { return rep_->code; }

  bool isCancelled() const noexcept { return rep_->domain == kCancelledDomain; }

  // "domain(code): message", the code and message left out when empty.
  std::string describe() const;

  friend bool operator==(const Error& a, const Error& b) noexcept;

 private:
  struct Rep {
    std::string domain;
    std::string message;
    int code = 0;
  };
  std::shared_ptr<const Rep> rep_;
};

namespace detail {
// Report access to the value of a failed Result (a programming error) and
// abort. The second form takes the description of an error of another type.
[[noreturn]] void badResultAccess(const Error& error);
[[noreturn]] void badResultAccess(std::string_view description);
[[noreturn]] void badErrorAccess();

template <class E>
[[noreturn]] void badValueAccess(const E& error) {
  if constexpr (std::is_same_v<E, Error>) {
    badResultAccess(error);
  } else if constexpr (requires { { error.describe() } -> std::convertible_to<std::string_view>; }) {
    badResultAccess(std::string_view(error.describe()));
  } else {
    badResultAccess("an error without a description");
  }
}
}  // namespace detail

template <class T, class E = Error>
class Result;

template <class R>
inline constexpr bool kIsResult = false;
template <class T, class E>
inline constexpr bool kIsResult<Result<T, E>> = true;

template <class R, class E>
inline constexpr bool kIsResultWithError = false;
template <class T, class E>
inline constexpr bool kIsResultWithError<Result<T, E>, E> = true;

template <class T, class E>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T>, "Result<T&> is not supported");
  static_assert(!std::is_reference_v<E> && !std::is_void_v<E>, "the error type must be a value type");
  static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "Result<E, E> is ambiguous");

 public:
  using value_type = T;
  using error_type = E;

  // A value: anything T can be built from other than an E itself, even when
  // an E could be built from it too (a text is the value of a
  // Result<std::string, BackendError>, though a BackendError may be a text).
  template <class U = T>
    requires(std::is_constructible_v<T, U &&> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, E> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class... Args>
  explicit Result(std::in_place_t, Args&&... args)
      : state_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // The value; calling these on a failed Result aborts.
  T& value() & {
    check();
    return *std::get_if<0>(&state_);
  }
  const T& value() const& {
    check();
    return *std::get_if<0>(&state_);
  }
  T&& value() && {
    check();
    return std::move(*std::get_if<0>(&state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error; calling this on a successful Result aborts.
  const E& error() const {
    if (ok()) detail::badErrorAccess();
    return *std::get_if<1>(&state_);
  }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? *std::get_if<0>(&state_) : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return ok() ? std::move(*std::get_if<0>(&state_)) : static_cast<T>(std::forward<U>(fallback));
  }

  // Result<U, E> holding fn(value), or this error. fn may return void.
  template <class F>
  auto map(F&& fn) const& {
    return mapImpl<const T&>(*this, std::forward<F>(fn));
  }
  template <class F>
  auto map(F&& fn) && {
    return mapImpl<T&&>(std::move(*this), std::forward<F>(fn));
  }

  // fn(value), itself a Result with the same error type, or this error.
  template <class F>
  auto and_then(F&& fn) const& {
    using R = std::remove_cvref_t<std::invoke_result_t<F, const T&>>;
    static_assert(kIsResultWithError<R, E>, "and_then needs a function returning a Result with the same error type");
    return ok() ? std::forward<F>(fn)(*std::get_if<0>(&state_)) : R(error());
  }
  template <class F>
  auto and_then(F&& fn) && {
    using R = std::remove_cvref_t<std::invoke_result_t<F, T&&>>;
    static_assert(kIsResultWithError<R, E>, "and_then needs a function returning a Result with the same error type");
    return ok() ? std::forward<F>(fn)(std::move(*std::get_if<0>(&state_))) : R(error());
  }

 private:
  void check() const {
    if (!ok()) detail::badValueAccess(*std::get_if<1>(&state_));
  }

  template <class Arg, class Self, class F>
  static auto mapImpl(Self&& self, F&& fn) {
    using U = std::remove_cvref_t<std::invoke_result_t<F, Arg>>;
    if (!self.ok()) return Result<U, E>(self.error());
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(fn)(static_cast<Arg>(*std::get_if<0>(&self.state_)));
      return Result<U, E>();
    } else {
      return Result<U, E>(std::forward<F>(fn)(static_cast<Arg>(*std::get_if<0>(&self.state_))));
    }
  }

  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
  static_assert(!std::is_reference_v<E> && !std::is_void_v<E>, "the error type must be a value type");

 public:
  using value_type = void;
  using error_type = E;

  // Success.
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  // Aborts on a failed Result; does nothing otherwise.
  void value() const {
    if (!ok()) detail::badValueAccess(*error_);
  }
  const E& error() const {
    if (ok()) detail::badErrorAccess();
    return *error_;
  }

  template <class F>
  auto map(F&& fn) const {
    using U = std::remove_cvref_t<std::invoke_result_t<F>>;
    if (!ok()) return Result<U, E>(*error_);
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(fn)();
      return Result<U, E>();
    } else {
      return Result<U, E>(std::forward<F>(fn)());
    }
  }

  template <class F>
  auto and_then(F&& fn) const {
    using R = std::remove_cvref_t<std::invoke_result_t<F>>;
    static_assert(kIsResultWithError<R, E>, "and_then needs a function returning a Result with the same error type");
    return ok() ? std::forward<F>(fn)() : R(*error_);
  }

 private:
  std::optional<E> error_;
};

// Two Results are equal when both hold equal values or equal errors.
template <class T, class E>
bool operator==(const Result<T, E>& a, const Result<T, E>& b) {
  if (a.ok() != b.ok()) return false;
  if (!a.ok()) return a.error() == b.error();
  if constexpr (std::is_void_v<T>) {
    return true;
  } else {
    return a.value() == b.value();
  }
}

}  // namespace zorb
