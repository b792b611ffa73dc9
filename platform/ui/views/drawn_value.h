// DrawnValue: a public setting of a view that its drawing reads, kept so
// that assigning it a different value notes the change of the view's
// drawing (ViewAppearance::noteDrawingChange): a frame's sketch then takes
// the view again instead of what it drew before.
//
// Lives on the main loop, as a member of its view and never apart from it.
// Reads as the value it holds; it is changed only by assignment.
//
//   class Badge : public View {
//    public:
//     DrawnValue<Color> ringColor{*this, Color::white()};
//   };
//   badge->ringColor = Color::black();  // the badge is drawn again
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/ui/core/color.h"
#include "platform/ui/views/view_appearance.h"

namespace zorb::ui {

// Whether two values of a setting draw alike. Colours that draw alike may
// still differ in their system name, which laid-out text carries.
template <class T>
bool drawsAlike(const T& a, const T& b) {
  return a == b;
}
inline bool drawsAlike(const Color& a, const Color& b) { return a == b && a.name() == b.name(); }
inline bool drawsAlike(const std::optional<Color>& a, const std::optional<Color>& b) {
  return a.has_value() == b.has_value() && (!a || drawsAlike(*a, *b));
}

template <class T>
class DrawnValue {
 public:
  DrawnValue(ViewAppearance& owner, T value) : owner_(owner), value_(std::move(value)) {}
  DrawnValue(const DrawnValue&) = delete;

  DrawnValue& operator=(const DrawnValue& other) { return *this = other.value_; }
  DrawnValue& operator=(T value) {
    if (!drawsAlike(value, value_)) {
      value_ = std::move(value);
      owner_.noteDrawingChange();
    }
    return *this;
  }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  // Of a value that has one (an optional), what it holds, as the optional
  // itself gives it; of any other value, the value.
  auto operator->() const {
    if constexpr (requires { value_.operator->(); }) {
      return value_.operator->();
    } else {
      return &value_;
    }
  }
  decltype(auto) operator*() const { return *value_; }
  // Compares as the value it holds.
  template <class U>
  bool operator==(const U& other) const
    requires requires(const T& v) { v == other; }
  {
    return value_ == other;
  }
  explicit operator bool() const
    requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
  {
    return static_cast<bool>(value_);
  }

 private:
  ViewAppearance& owner_;
  T value_;
};

// A colour reads as the colour it is (it changes only by assignment).
template <>
class DrawnValue<Color> : public Color {
 public:
  DrawnValue(ViewAppearance& owner, Color value) : Color(std::move(value)), owner_(owner) {}
  DrawnValue(const DrawnValue&) = delete;

  DrawnValue& operator=(const DrawnValue& other) { return *this = other.get(); }
  DrawnValue& operator=(Color value) {
    if (!drawsAlike(value, get())) {
      static_cast<Color&>(*this) = std::move(value);
      owner_.noteDrawingChange();
    }
    return *this;
  }

  const Color& get() const { return *this; }

 private:
  ViewAppearance& owner_;
};

}  // namespace zorb::ui
