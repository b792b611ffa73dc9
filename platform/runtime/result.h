// Error values and Result<T>, the way every layer reports failure.
//
// `Error` names what went wrong with a domain string ("rpc", "io", "json",
// "cancelled", ...), an optional numeric code within that domain and a
// human-readable message. Its text lives in one shared immutable block, so
// copying an Error is a reference-count bump.
//
// `Result<T>` holds either a T or an Error, like C++23 std::expected.
// `Result<void>` holds nothing or an Error. Errors are values: no layer throws
// them across to another.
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
// Reports access to the value of a failed Result (a programming error) and aborts.
[[noreturn]] void badResultAccess(const Error& error);
[[noreturn]] void badErrorAccess();
}  // namespace detail

template <class T>
class Result;

template <class T>
inline constexpr bool kIsResult = false;
template <class T>
inline constexpr bool kIsResult<Result<T>> = true;

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T>, "Result<T&> is not supported");
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "Result<Error> is ambiguous");

 public:
  using value_type = T;

  template <class U = T>
    requires(std::is_constructible_v<T, U &&> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class... Args>
  explicit Result(std::in_place_t, Args&&... args)
      : state_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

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
  const Error& error() const {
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

  // Result<U> holding fn(value), or this error. fn may return void.
  template <class F>
  auto map(F&& fn) const& {
    return mapImpl<const T&>(*this, std::forward<F>(fn));
  }
  template <class F>
  auto map(F&& fn) && {
    return mapImpl<T&&>(std::move(*this), std::forward<F>(fn));
  }

  // fn(value), itself a Result, or this error.
  template <class F>
  auto and_then(F&& fn) const& {
    using R = std::remove_cvref_t<std::invoke_result_t<F, const T&>>;
    static_assert(kIsResult<R>, "and_then needs a function returning a Result");
    return ok() ? std::forward<F>(fn)(*std::get_if<0>(&state_)) : R(error());
  }
  template <class F>
  auto and_then(F&& fn) && {
    using R = std::remove_cvref_t<std::invoke_result_t<F, T&&>>;
    static_assert(kIsResult<R>, "and_then needs a function returning a Result");
    return ok() ? std::forward<F>(fn)(std::move(*std::get_if<0>(&state_))) : R(error());
  }

 private:
  void check() const {
    if (!ok()) detail::badResultAccess(*std::get_if<1>(&state_));
  }

  template <class Arg, class Self, class F>
  static auto mapImpl(Self&& self, F&& fn) {
    using U = std::remove_cvref_t<std::invoke_result_t<F, Arg>>;
    if (!self.ok()) return Result<U>(self.error());
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(fn)(static_cast<Arg>(*std::get_if<0>(&self.state_)));
      return Result<U>();
    } else {
      return Result<U>(std::forward<F>(fn)(static_cast<Arg>(*std::get_if<0>(&self.state_))));
    }
  }

  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  // Success.
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  // Aborts on a failed Result; does nothing otherwise.
  void value() const {
    if (!ok()) detail::badResultAccess(*error_);
  }
  const Error& error() const {
    if (ok()) detail::badErrorAccess();
    return *error_;
  }

  template <class F>
  auto map(F&& fn) const {
    using U = std::remove_cvref_t<std::invoke_result_t<F>>;
    if (!ok()) return Result<U>(*error_);
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(fn)();
      return Result<U>();
    } else {
      return Result<U>(std::forward<F>(fn)());
    }
  }

  template <class F>
  auto and_then(F&& fn) const {
    using R = std::remove_cvref_t<std::invoke_result_t<F>>;
    static_assert(kIsResult<R>, "and_then needs a function returning a Result");
    return ok() ? std::forward<F>(fn)() : R(*error_);
  }

 private:
  std::optional<Error> error_;
};

// Two Results are equal when both hold equal values or equal errors.
template <class T>
bool operator==(const Result<T>& a, const Result<T>& b) {
  if (a.ok() != b.ok()) return false;
  if (!a.ok()) return a.error() == b.error();
  if constexpr (std::is_void_v<T>) {
    return true;
  } else {
    return a.value() == b.value();
  }
}

}  // namespace zorb
