// Timing: how an animation moves from 0 to 1: the standard curves, cubic
// Bézier control points, and springs described either by response and
// damping fraction or by mass, stiffness and damping, with the conversions
// between the two.
//
// Values; any thread.
//
//   Timing t = Timing::spring(SpringParameters::fromResponse(0.55, 0.825));
//   t.progress(0.2);           // spring position at 0.2 s (unit step)
//   t.settlingDuration();      // when it stays within 0.1% of the target
#pragma once

#include <string>

namespace zorb::ui {

enum class CurveKind { linear, easeIn, easeOut, easeInOut, cubicBezier, spring };

struct SpringParameters {
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;  // in units of the distance per second

  // Response: the period of the undamped spring in seconds; damping
  // fraction: 1 is critically damped, below 1 bounces.
  static SpringParameters fromResponse(double response, double dampingFraction, double mass = 1);
  double response() const;
  double dampingFraction() const;
  bool operator==(const SpringParameters&) const = default;
};

struct Timing {
  CurveKind kind = CurveKind::easeInOut;
  // Cubic Bézier control points (x1, y1, x2, y2); the named curves use the
  // platform's standard points.
  double x1 = 0.42, y1 = 0, x2 = 0.58, y2 = 1;
  SpringParameters spring;

  static Timing linear();
  static Timing easeIn();
  static Timing easeOut();
  static Timing easeInOut();
  static Timing cubicBezier(double x1, double y1, double x2, double y2);
  static Timing springTiming(SpringParameters p);

  // Fraction of the way at `t` (0..1 of the duration) for curves; for
  // springs `t` is seconds and the answer may overshoot 1.
  double progress(double t) const;
  // Springs: seconds until the motion stays within 0.1% of the target.
  double settlingDuration() const;
  std::string description() const;
  bool operator==(const Timing&) const = default;
};

}  // namespace zorb::ui
