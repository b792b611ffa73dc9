/*
 * Turns SVG path text into a Path by reading a command letter and then as many groups of numbers
 * as follow it. Reader handles the characters and separators; fromSvgData keeps the current point,
 * the subpath start and the last control point that relative and smooth commands depend on. Input
 * it cannot read ends the parse, and what was built up to there is returned.
 */
#include <cctype>
#include <charconv>

#include "platform/ui/drawing/path.h"

namespace zorb::ui {

namespace {

// A cursor over path data that reads numbers separated by white space or
// commas, as the SVG grammar allows ("10-5", ".5.5" are two numbers each).
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  void skipSeparators() {
    while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == ',')) ++i_;
  }
  bool atEnd() {
    skipSeparators();
    return i_ >= s_.size();
  }
  // Skips separators first and gives '\0' at the end, which is neither a letter nor the start of a
  // number, so callers need no separate end check.
  char peek() { return atEnd() ? '\0' : s_[i_]; }
  // Has no bounds check and skips nothing: call it only after peek() or atEnd() has shown that a
  // character is there.
  char take() { return s_[i_++]; }
  bool atNumber() {
    char c = peek();
    // The cast is needed because std::isdigit is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    return c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c));
  }
  // Reads one number; false (consuming nothing) when none starts here.
  bool number(double& out) {
    if (!atNumber()) return false;
    size_t start = i_;
    size_t j = i_;
    if (s_[j] == '-' || s_[j] == '+') ++j;
    bool dot = false;
    // A second dot ends the number, so ".5.5" reads .5 and leaves .5; a sign after digits ends it
    // too, so "10-5" reads 10 and leaves -5.
    while (j < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[j])) || (s_[j] == '.' && !dot))) {
      if (s_[j] == '.') dot = true;
      ++j;
    }
    // The exponent is taken only if a digit follows, with or without a sign. In "1e-3" all is
    // consumed; in "1em" the number is 1 and the letter stays for the caller.
    if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
      size_t k = j + 1;
      if (k < s_.size() && (s_[k] == '-' || s_[k] == '+')) ++k;
      if (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) {
        while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
        j = k;
      }
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over. A lone
    // sign or dot fails here, as does a value out of double's range.
    const char* first = s_.data() + start + (s_[start] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, s_.data() + j, out);
    if (ec != std::errc() || ptr == first) return false;
    i_ = j;
    return true;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

Path Path::fromSvgData(std::string_view data) {
  Path path;
  Reader r(data);
  Point current, start, lastControl;
  char previous = 0;
  while (!r.atEnd()) {
    if (!std::isalpha(static_cast<unsigned char>(r.peek()))) break;
    const char cmd = r.take();
    const bool rel = std::islower(static_cast<unsigned char>(cmd));
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    // Reads `current` at the time of the call. The curve cases work out all their points before
    // moving `current`, because every pair in a relative group is measured from the point where
    // the group began.
    auto abs = [&](double x, double y) { return rel ? Point{current.x + x, current.y + y} : Point{x, y}; };
    // Takes no numbers, so the loop below is skipped. Relative commands that follow count from the
    // subpath start, the same place closeSubpath moves the path's own current point to.
    if (kind == 'Z') {
      path.closeSubpath();
      current = start;
      previous = 'Z';
      continue;
    }
    // A command's numbers repeat it until the next letter; after a move the
    // repeats are lines.
    bool first = true;
    do {
      double v[7];
      auto read = [&](int n) {
        for (int k = 0; k < n; ++k)
          if (!r.number(v[k])) return false;
        return true;
      };
      bool ok = true;
      switch (kind) {
        case 'M':
        case 'L':
          // This break leaves only the switch; the check after it then returns. An incomplete
          // group adds nothing: "M0 0 L10 0 20" keeps the line to (10, 0) and drops the 20.
          if (!(ok = read(2))) break;
          current = abs(v[0], v[1]);
          // "m10 10 5 0" moves to (10, 10) and then draws a line to (15, 10). Only the first pair
          // sets `start`, so a later Z returns to it.
          if (kind == 'M' && first) {
            path.moveTo(current);
            start = current;
          } else {
            path.addLineTo(current);
          }
          lastControl = current;
          break;
        case 'H':
          if (!(ok = read(1))) break;
          current = {rel ? current.x + v[0] : v[0], current.y};
          path.addLineTo(current);
          lastControl = current;
          break;
        case 'V':
          if (!(ok = read(1))) break;
          current = {current.x, rel ? current.y + v[0] : v[0]};
          path.addLineTo(current);
          lastControl = current;
          break;
        case 'Q': {
          if (!(ok = read(4))) break;
          Point c = abs(v[0], v[1]), e = abs(v[2], v[3]);
          path.addQuadCurveTo(e, c);
          lastControl = c;
          current = e;
          break;
        }
        case 'T': {
          if (!(ok = read(2))) break;
          const bool smooth = previous == 'Q' || previous == 'T';
          // Mirrors the last control through the current point to keep the tangent. After "M0 0 Q5
          // 10 10 0", "T20 0" gets (15, -10). That control is stored in turn, so a chain of T
          // commands goes on alternating.
          Point c = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
          Point e = abs(v[0], v[1]);
          path.addQuadCurveTo(e, c);
          lastControl = c;
          current = e;
          break;
        }
        case 'C': {
          if (!(ok = read(6))) break;
          Point c1 = abs(v[0], v[1]), c2 = abs(v[2], v[3]), e = abs(v[4], v[5]);
          path.addCurveTo(e, c1, c2);
          lastControl = c2;
          current = e;
          break;
        }
        case 'S': {
          if (!(ok = read(4))) break;
          // Only a cubic just before has a control to mirror; after anything else the first
          // control falls on the current point.
          const bool smooth = previous == 'C' || previous == 'S';
          Point c1 = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
          Point c2 = abs(v[0], v[1]), e = abs(v[2], v[3]);
          path.addCurveTo(e, c1, c2);
          lastControl = c2;
          current = e;
          break;
        }
        case 'A':
          // Not drawn: the end point is taken so later relative commands
          // stay in place.
          if (!(ok = read(7))) break;
          current = abs(v[5], v[6]);
          path.addLineTo(current);
          lastControl = current;
          break;
        default:
          return path;
      }
      if (!ok) return path;
      // Set inside the loop, so a repeated S or T group sees its own kind as the previous command
      // and mirrors the control just drawn.
      previous = kind;
      first = false;
    } while (r.atNumber());
  }
  return path;
}

}  // namespace zorb::ui
