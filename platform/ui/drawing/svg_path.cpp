/*
 * Turns SVG path text into absolute commands and those into a Path. The constructor cuts the text
 * at each command letter; the numbers after a letter form its run, which finishRun scans and feeds
 * to makeCommand one stride at a time. makeCommand resolves relative coordinates, short forms and
 * smooth control points, and hands arcs to appendArc. The current point is derived from the
 * commands already stored, so runs must be handled in text order.
 */
#include "platform/ui/drawing/svg_path.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/ui/drawing/path.h"

namespace zorb::ui {

namespace {

Point reflect(Point control, Point about) { return {2 * about.x - control.x, 2 * about.y - control.y}; }

int strideFor(char upper) {
  switch (upper) {
    case 'M':
    case 'L':
    case 'T': return 2;
    case 'H':
    case 'V': return 1;
    case 'C': return 6;
    case 'S':
    case 'Q': return 4;
    case 'A': return 7;
    default: return 0;  // Z
  }
}

// strchr also matches the terminating zero, so a NUL in the text has to be ruled out first. The
// letter e is absent, so an exponent such as 1e5 does not split a run.
bool isCommandLetter(char c) { return c != 0 && std::strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest decimal number at the start of `text`, or 0.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead with j and commits only when exponent digits follow: 3e+ has length 1, 3e+2 has
    // length 4.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponentDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits > 0) i = j;
  }
  return i;
}

}  // namespace

std::vector<double> SVGPath::scanNumbers(std::string_view text) {
  std::vector<double> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t length = numberLength(text.substr(i));
    if (length == 0) {
      ++i;
      continue;
    }
    std::string_view lexeme = text.substr(i, length);
    if (lexeme.front() == '+') lexeme.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0;
    auto [end, error] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
    if (error == std::errc()) {
      numbers.push_back(value);
    } else if (error == std::errc::result_out_of_range) {
      numbers.push_back(lexeme.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    (void)end;
    i += length;
  }
  return numbers;
}

// A run ends when the next letter is met, so finishRun must see the letter, coordinates and stride
// of the previous letter; replace them after the call, not before. Text ahead of the first letter
// is read under the member defaults, as an absolute M.
SVGPath::SVGPath(std::string_view text) {
  commands_.reserve(200);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isCommandLetter(c)) continue;
    numbers_ = text.substr(runStart, i - runStart);
    finishRun();
    bool upper = c >= 'A' && c <= 'Z';
    letter_ = upper ? c : static_cast<char>(c - 'a' + 'A');
    coords_ = upper ? Coordinates::absolute : Coordinates::relative;
    strideLength_ = strideFor(letter_);
    runStart = i + 1;
  }
  numbers_ = text.substr(std::min(runStart, text.size()));
  finishRun();
}

// A close puts the pen back at the start of its subpath, whatever point the close command stores.
// In M 10 10 l 5 0 z l 0 5 the last line runs from (10, 10) to (10, 15).
Point SVGPath::currentPoint() const {
  if (commands_.empty()) return {};
  if (commands_.back().type != SVGCommand::Kind::close) return commands_.back().point;
  return subpathStart_;
}

void SVGPath::finishRun() {
  std::vector<double> numbers = scanNumbers(numbers_);
  numbers_ = {};
  firstInRun_ = true;
  if (strideLength_ == 0) {
    makeCommand(nullptr);
    return;
  }
  const auto stride = static_cast<std::size_t>(strideLength_);
  // For M, the numbers 0 0 10 0 10 10 7 give a move and two lines, and the 7 is dropped.
  for (std::size_t start = 0; start + stride <= numbers.size(); start += stride) {
    makeCommand(numbers.data() + start);
    firstInRun_ = false;
  }
}

void SVGPath::makeCommand(const double* n) {
  const Point current = currentPoint();
  const bool relative = coords_ == Coordinates::relative;
  auto at = [&](double x, double y) { return relative ? Point{current.x + x, current.y + y} : Point{x, y}; };
  // Points into commands_, so it must not be used after the push_back at the end.
  const SVGCommand* before = previous();

  SVGCommand command;
  switch (letter_) {
    case 'M':
    case 'L': {
      command.type = letter_ == 'M' && firstInRun_ ? SVGCommand::Kind::move : SVGCommand::Kind::line;
      command.point = command.control1 = command.control2 = at(n[0], n[1]);
      break;
    }
    case 'H':
      command.type = SVGCommand::Kind::line;
      command.point = {relative ? current.x + n[0] : n[0], current.y};
      command.control1 = command.control2 = command.point;
      break;
    case 'V':
      command.type = SVGCommand::Kind::line;
      command.point = {current.x, relative ? current.y + n[0] : n[0]};
      command.control1 = command.control2 = command.point;
      break;
    case 'C':
      command.type = SVGCommand::Kind::cubeCurve;
      command.control1 = at(n[0], n[1]);
      command.control2 = at(n[2], n[3]);
      command.point = at(n[4], n[5]);
      break;
    case 'S':
      command.type = SVGCommand::Kind::cubeCurve;
      command.control1 =
          before && before->type == SVGCommand::Kind::cubeCurve ? reflect(before->control2, current) : current;
      command.control2 = at(n[0], n[1]);
      command.point = at(n[2], n[3]);
      break;
    case 'Q':
      command.type = SVGCommand::Kind::quadCurve;
      command.control1 = command.control2 = at(n[0], n[1]);
      command.point = at(n[2], n[3]);
      break;
    case 'T':
      command.type = SVGCommand::Kind::quadCurve;
      // A chain of T commands keeps mirroring, because each stores its computed control point for
      // the next.
      command.control1 =
          before && before->type == SVGCommand::Kind::quadCurve ? reflect(before->control1, current) : current;
      command.control2 = command.control1;
      command.point = at(n[0], n[1]);
      break;
    case 'A':
      appendArc(n);
      return;
    default:  // Z
      command.type = SVGCommand::Kind::close;
      command.point = command.control1 = command.control2 = relative ? current : Point{};
      break;
  }
  if (commands_.empty() || command.type == SVGCommand::Kind::move) subpathStart_ = command.point;
  commands_.push_back(command);
}

// Appends an elliptical arc as cubic curves, following the endpoint to centre
// conversion of the SVG implementation notes; at most a quarter turn per curve.
void SVGPath::appendArc(const double* n) {
  const Point from = currentPoint();
  const bool relative = coords_ == Coordinates::relative;
  const Point to = relative ? Point{from.x + n[5], from.y + n[6]} : Point{n[5], n[6]};
  double rx = std::fabs(n[0]);
  double ry = std::fabs(n[1]);
  const double phi = n[2] * std::numbers::pi / 180.0;
  const bool largeArc = n[3] != 0;
  const bool sweep = n[4] != 0;

  auto push = [this](SVGCommand command) {
    if (commands_.empty()) subpathStart_ = command.point;
    commands_.push_back(command);
  };
  if (from == to) return;  // an arc to its own start draws nothing
  if (rx == 0 || ry == 0) {
    push({to, to, to, SVGCommand::Kind::line});
    return;
  }

  // Works from the middle of the chord in axes aligned with the ellipse, where the start is (x1,
  // y1) and the end is (-x1, -y1).
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy;
  const double y1 = -sinPhi * dx + cosPhi * dy;
  // Radii too small to reach the end point grow until they just do.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // With both radii 5 and a chord of 20, lambda is 4 and the radii become 10. Scaling both by the
  // same root keeps the ellipse's proportions.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Once the radii have grown the numerator is zero in theory, and rounding can take it just
  // below; the clamp keeps sqrt from returning NaN.
  double factor = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
  // Two centres fit both points and the sign picks one. From (0, 0) to (10, 10) with radius 10 and
  // largeArc off, sweep on leaves factor at 1 and the centre at (0, 10); sweep off gives (10, 0).
  if (largeArc == sweep) factor = -factor;
  const double cx1 = factor * rx * y1 / ry;
  const double cy1 = -factor * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2;

  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // atan2 gives an angle within half a turn either way, so the sweep flag settles the direction:
  // -90 degrees with sweep on becomes 270.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  // The small subtraction keeps rounding from splitting an exact quarter turn in two, and the
  // minimum of 1 keeps step from dividing by zero. 270 degrees gives 3 curves.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  // Length of the control handles as a fraction of the derivative, about 0.5523 for a quarter
  // turn. It takes the sign of step, so both directions share the formulas below.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto pointAt = [&](double t) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    return Point{cosPhi * ex - sinPhi * ey + cx, sinPhi * ex + cosPhi * ey + cy};
  };
  auto derivativeAt = [&](double t) {
    const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
    return Point{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
  };
  double t = theta1;
  Point start = from;
  for (int i = 0; i < segments; ++i) {
    const double next = t + step;
    // The last curve ends on the exact end point, so rounding does not carry over into the
    // commands that follow.
    const Point end = i == segments - 1 ? to : pointAt(next);
    const Point d1 = derivativeAt(t), d2 = derivativeAt(next);
    SVGCommand curve;
    curve.type = SVGCommand::Kind::cubeCurve;
    curve.control1 = {start.x + k * d1.x, start.y + k * d1.y};
    curve.control2 = {end.x - k * d2.x, end.y - k * d2.y};
    curve.point = end;
    push(curve);
    start = end;
    t = next;
  }
}

Path Path::fromSvgData(std::string_view data) {
  Path path;
  // Called on a temporary, commands() returns the vector by value, and the loop keeps that value
  // alive after the reader is gone.
  for (const SVGCommand& command : SVGPath(data).commands()) {
    switch (command.type) {
      case SVGCommand::Kind::move: path.moveTo(command.point); break;
      case SVGCommand::Kind::line: path.addLineTo(command.point); break;
      case SVGCommand::Kind::cubeCurve: path.addCurveTo(command.point, command.control1, command.control2); break;
      case SVGCommand::Kind::quadCurve: path.addQuadCurveTo(command.point, command.control1); break;
      case SVGCommand::Kind::close: path.closeSubpath(); break;
    }
  }
  return path;
}

}  // namespace zorb::ui
