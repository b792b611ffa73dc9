// SharedOptional<T>: a value or none, read as std::optional<T> is, whose
// value is held once and shared, read-only, by the copies made of it.
//
// A value; any thread. Copies are independent: a shared value is never
// changed; assigning makes a new one, and changing the value in place,
// through a non-const access, first copies it while other copies share it.
// Copying one costs a reference count and comparing two copies of one
// value compares pointers; an absent one is a null pointer, so copying,
// comparing and destroying it touch nothing else. Text attributes hold
// their seldom set attributes so: every run of an attributed string holds
// a set of attributes, copied with each copy of the string and compared on
// each configuration of a label, and most runs set none of those.
//
//   SharedOptional<std::string> link = "https://example.com";
//   if (link) open(*link);
//   link = std::nullopt;
#pragma once

#include <atomic>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zorb::ui {

template <class T>
class SharedOptional {
  // Neither another optional nor none: a value, or what makes one.
  template <class U>
  static constexpr bool kIsPlain = !std::is_same_v<std::remove_cvref_t<U>, SharedOptional> &&
                                   !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                   !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>;

 public:
  using value_type = T;

  SharedOptional() = default;
  SharedOptional(std::nullopt_t) {}
  SharedOptional(const std::optional<T>& value)
      : value_(value ? std::make_shared<T>(*value) : nullptr) {}
  SharedOptional(std::optional<T>&& value)
      : value_(value ? std::make_shared<T>(std::move(*value)) : nullptr) {}
  template <class U = T>
    requires(kIsPlain<U> && std::is_constructible_v<T, U &&>)
  explicit(!std::is_convertible_v<U&&, T>) SharedOptional(U&& value)
      : value_(std::make_shared<T>(std::forward<U>(value))) {}

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  // The value to change in place, this copy's own from now on.
  T& operator*() { return *own(); }
  T* operator->() { return own(); }
  // The value; throws std::bad_optional_access when there is none.
  const T& value() const {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  T& value() {
    if (!value_) throw std::bad_optional_access();
    return *own();
  }
  template <class U>
  T value_or(U&& otherwise) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(otherwise));
  }
  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_shared<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }

  operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
  }
  friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.value_; }
  friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a.value_ || *a.value_ == *b);
  }
  template <class U>
    requires(kIsPlain<U> && requires(const T& t, const U& u) {
      { t == u } -> std::convertible_to<bool>;
    })
  friend bool operator==(const SharedOptional& a, const U& b) {
    return a.value_ && *a.value_ == b;
  }

 private:
  // The value, copied first when another copy shares it. With the only
  // reference held here no other copy can come to share it meanwhile; the
  // fence orders the change after the reads of copies that were dropped
  // (on other threads) before the count fell to one.
  T* own() {
    if (!value_) return nullptr;
    if (value_.use_count() > 1) {
      value_ = std::make_shared<T>(std::as_const(*value_));
    } else {
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return value_.get();
  }

  std::shared_ptr<T> value_;
};

}  // namespace zorb::ui
