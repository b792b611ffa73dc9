// SpringValue<T>: a value pulled towards a target by a damped spring of unit
// mass, advanced one frame at a time with semi-implicit Euler (velocity
// first, then the value with the new velocity).
//
// Lives on the main loop. `willChange` fires before each change of `value`
// or `velocity`, so one step announces two changes, velocity first.
// Any type with -, +, +=, scaled(by), zero and magnitudeSquared can be
// animated through SpringTraits; double is provided.
//
//   SpringValue<double> spring(0, /*stiffness=*/270, /*damping=*/36);
//   spring.target = 1;
//   spring.update(1.0 / 60);
#pragma once

#include <string>

#include "platform/foundation/uuid.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::appui {

// What a spring needs of its value type.
template <class T>
struct SpringTraits;

template <>
struct SpringTraits<double> {
  static double zero() { return 0; }
  static double scaled(double v, double by) { return v * by; }
  static double magnitudeSquared(double v) { return v * v; }
};

template <class T>
class SpringValue {
 public:
  using Traits = SpringTraits<T>;
  static constexpr double kEpsilon = 0.005;
  static constexpr double kLargeEpsilon = 0.015;

  SpringValue(T value, double stiffness, double damping)
      : target(value), stiffness_(stiffness), damping_(damping), value_(value), velocity_(Traits::zero()) {}

  SpringValue(const SpringValue&) = delete;
  SpringValue& operator=(const SpringValue&) = delete;

  const foundation::Uuid& id() const { return id_; }
  double stiffness() const { return stiffness_; }
  double damping() const { return damping_; }
  double epsilon() const { return kEpsilon; }
  double largeEpsilon() const { return kLargeEpsilon; }
  const T& value() const { return value_; }
  const T& velocity() const { return velocity_; }

  // Fires before every change of value or velocity.
  runtime::Publisher<int> willChange() const { return willChange_; }

  bool isSettled() const { return isWithin(kEpsilon); }
  bool isAlmostSettled() const { return isWithin(kLargeEpsilon); }

  // One integration step of `deltaTime` seconds.
  void update(double deltaTime) {
    const T displacement = value_ - target;
    const T springForce = Traits::scaled(displacement, -stiffness_);
    const T dampingForce = Traits::scaled(velocity_, -damping_);
    const T force = springForce + dampingForce;
    willChange_.send(0);
    velocity_ += Traits::scaled(force, deltaTime);
    willChange_.send(0);
    value_ += Traits::scaled(velocity_, deltaTime);
  }

  // Puts the value on the target; the (small) velocity is left as it is.
  void snapToTarget() {
    willChange_.send(0);
    value_ = target;
  }

  // The value the spring pulls towards; may change while it runs.
  T target;

 private:
  bool isWithin(double threshold) const {
    return Traits::magnitudeSquared(velocity_) < threshold &&
           Traits::magnitudeSquared(value_ - target) < threshold;
  }

  foundation::Uuid id_ = foundation::Uuid::random();
  double stiffness_;
  double damping_;
  T value_;
  T velocity_;
  runtime::PassthroughSubject<int> willChange_;
};

}  // namespace zorb::appui
