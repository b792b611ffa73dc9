/*
 * Turns time into animation progress. Curves take a fraction of the duration and solve a cubic
 * Bézier for it, while springs take seconds and evaluate a damped oscillator directly.
 * settlingDuration samples progress to find how long a spring needs, and remembers recent answers
 * per thread.
 */
#include "platform/ui/animation/timing.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace zorb::ui {

namespace {
constexpr double kPi = 3.14159265358979323846;

double bezier(double t, double a, double b) {
  // One coordinate of a cubic Bézier from (0,0) to (1,1) with controls a, b.
  double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// Derivative of bezier with respect to t, used as the divisor in the Newton steps of progress.
// With a = 1/3 and b = 2/3 it is 1 everywhere.
double bezierSlope(double t, double a, double b) {
  double u = 1 - t;
  return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}
}  // namespace

// The response must be above zero, since stiffness and damping both divide by it. A response of
// 0.5 with fraction 1 and mass 1 gives omega 12.57, stiffness 157.9 and damping 25.13, which
// dampingFraction turns back into 1.
SpringParameters SpringParameters::fromResponse(double response, double dampingFraction, double mass) {
  SpringParameters p;
  p.mass = mass;
  double omega = 2 * kPi / response;
  p.stiffness = omega * omega * mass;
  p.damping = 4 * kPi * dampingFraction * mass / response;
  return p;
}

double SpringParameters::response() const { return 2 * kPi / std::sqrt(stiffness / mass); }

double SpringParameters::dampingFraction() const {
  return damping / (2 * std::sqrt(stiffness * mass));
}

Timing Timing::linear() { return {CurveKind::linear, 0, 0, 1, 1, {}}; }
Timing Timing::easeIn() { return {CurveKind::easeIn, 0.42, 0, 1, 1, {}}; }
Timing Timing::easeOut() { return {CurveKind::easeOut, 0, 0, 0.58, 1, {}}; }
Timing Timing::easeInOut() { return {CurveKind::easeInOut, 0.42, 0, 0.58, 1, {}}; }
Timing Timing::cubicBezier(double x1, double y1, double x2, double y2) {
  return {CurveKind::cubicBezier, x1, y1, x2, y2, {}};
}
Timing Timing::springTiming(SpringParameters p) {
  Timing t;
  t.kind = CurveKind::spring;
  t.spring = p;
  return t;
}

double Timing::progress(double t) const {
  if (kind == CurveKind::spring) {
    // Unit step response of m x'' + c x' + k x = k, from x = 0 with the
    // initial velocity, written as the distance still to go.
    const SpringParameters& s = spring;
    double omega0 = std::sqrt(s.stiffness / s.mass);
    double zeta = s.dampingFraction();
    double v0 = -s.initialVelocity;  // velocity of the remaining distance
    double x0 = 1;
    double remaining;
    if (zeta < 1) {
      double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
      // b is chosen so that the slope at t = 0 equals v0.
      double a = x0, b = (v0 + zeta * omega0 * x0) / omegaD;
      remaining = std::exp(-zeta * omega0 * t) * (a * std::cos(omegaD * t) + b * std::sin(omegaD * t));
    } else if (zeta == 1) {
      // Critical damping needs its own formula: the other two branches would divide by zero here.
      remaining = std::exp(-omega0 * t) * (x0 + (v0 + omega0 * x0) * t);
    } else {
      double r = omega0 * std::sqrt(zeta * zeta - 1);
      double r1 = -zeta * omega0 + r, r2 = -zeta * omega0 - r;
      // The weights of the two exponentials add up to x0, and their combined slope at t = 0 is v0.
      double c2 = (v0 - r1 * x0) / (r2 - r1);
      double c1 = x0 - c2;
      remaining = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 - remaining;
  }
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (kind == CurveKind::linear) return t;
  // Solve x(u) = t for the curve parameter, then answer y(u).
  double u = t;
  // Newton's method, starting from u = t. It gives up on a nearly flat slope, where the division
  // would throw u far away. For easeInOut at t = 0.5, x(0.5) is already 0.5, so it stops at once
  // and y is 0.5.
  for (int i = 0; i < 8; ++i) {
    double x = bezier(u, x1, x2) - t;
    double d = bezierSlope(u, x1, x2);
    if (std::fabs(x) < 1e-9 || std::fabs(d) < 1e-9) break;
    u -= x / d;
  }
  double lo = 0, hi = 1;
  // Halving the interval takes over when Newton missed. It relies on x rising with u, which holds
  // while x1 and x2 lie within 0..1.
  if (std::fabs(bezier(u, x1, x2) - t) > 1e-7) {
    u = t;
    for (int i = 0; i < 60; ++i) {
      double x = bezier(u, x1, x2);
      if (x < t) {
        lo = u;
      } else {
        hi = u;
      }
      u = (lo + hi) / 2;
    }
  }
  return bezier(u, y1, y2);
}

double Timing::settlingDuration() const {
  if (kind != CurveKind::spring) return 1;
  // The walk below takes thousands of steps, and a screen animates with
  // the same few springs: keep the last answers.
  thread_local std::array<std::optional<std::pair<SpringParameters, double>>, 4> known;
  thread_local std::size_t next = 0;
  for (const auto& k : known) {
    if (k && k->first == spring) return k->second;
  }
  // Walk forward until the motion stays within 0.1% for a quarter period.
  double step = 1.0 / 240;
  double lastOutside = 0;
  double window = spring.response() / 4;
  // The answer for a spring that never settles within the walk, such as an undamped one.
  double settled = 60;
  for (double t = 0; t < 60; t += step) {
    if (std::fabs(1 - progress(t)) > 0.001) lastOutside = t;
    // A bouncing spring crosses the target at speed, so a single sample inside the band proves
    // nothing.
    if (t - lastOutside > window) {
      // One step past the last sample outside, rounded to milliseconds: 0.5 becomes 0.504.
      settled = std::round((lastOutside + step) * 1000) / 1000;
      break;
    }
  }
  // The slots are overwritten in turn, so a fifth spring replaces the oldest entry.
  known[next] = std::pair{spring, settled};
  next = (next + 1) % known.size();
  return settled;
}

std::string Timing::description() const {
  char buf[128];
  switch (kind) {
    case CurveKind::linear: return "linear";
    case CurveKind::easeIn: return "easeIn";
    case CurveKind::easeOut: return "easeOut";
    case CurveKind::easeInOut: return "easeInOut";
    case CurveKind::cubicBezier:
      std::snprintf(buf, sizeof buf, "cubicBezier(%g, %g, %g, %g)", x1, y1, x2, y2);
      return buf;
    case CurveKind::spring:
      std::snprintf(buf, sizeof buf, "spring(mass %g, stiffness %g, damping %g)", spring.mass,
                    spring.stiffness, spring.damping);
      return buf;
  }
  return "";
}

}  // namespace zorb::ui
