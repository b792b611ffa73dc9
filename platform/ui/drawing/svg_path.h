// Reads SVG path data (the text of a `d` attribute) into absolute commands.
//
// Supports moves, lines (with the horizontal and vertical forms), cubic and
// quadratic curves with their smooth forms, elliptical arcs (turned into
// cubic curves) and close, each absolute or relative. Reading never fails:
// characters that are no command letter and no number are skipped, and a
// command run's numbers that do not fill a whole command are dropped.
//
// Plain value code; any thread.
//
// Example:
//   SVGPath path("M 10 10 l 5 0 z");
//   for (const SVGCommand& c : path.commands()) { ... }
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/core/point.h"

namespace zorb::ui {

struct SVGCommand {
  enum class Kind { move, line, cubeCurve, quadCurve, close };

  Point point;     // end point
  Point control1;  // first control point (the only one of a quadratic curve)
  Point control2;  // second control point of a cubic curve
  Kind type = Kind::move;

  bool operator==(const SVGCommand&) const = default;
};

enum class Coordinates { absolute, relative };

class SVGPath {
 public:
  explicit SVGPath(std::string_view text);

  const std::vector<SVGCommand>& commands() const& { return commands_; }
  // Taken from a temporary reader, the commands are moved out.
  std::vector<SVGCommand> commands() && { return std::move(commands_); }

  // The numbers of a text, read left to right: horizontal white space is
  // skipped, the longest decimal number (sign, digits, point, exponent) is
  // taken at each position, and a character that starts none is skipped.
  static std::vector<double> scanNumbers(std::string_view text);

 private:
  void finishRun();
  void makeCommand(const double* numbers);
  void appendArc(const double* numbers);
  Point currentPoint() const;
  const SVGCommand* previous() const { return commands_.empty() ? nullptr : &commands_.back(); }

  std::vector<SVGCommand> commands_;
  char letter_ = 'M';  // upper-case command letter of the current run
  Coordinates coords_ = Coordinates::absolute;
  int strideLength_ = 2;
  std::string_view numbers_;
  bool firstInRun_ = true;
  Point subpathStart_;
};

}  // namespace zorb::ui
