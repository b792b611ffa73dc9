#include "platform/foundation/iso8601.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zorb::foundation {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian civil date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool digits(int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
      out = out * 10 + (text_[pos_++] - '0');
    }
    return true;
  }
  bool literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool peekDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip() { ++pos_; }
  bool atEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string formatIso8601(Date date, Iso8601FormatOptions options) {
  const int digits = options.fractionalDigits == 6 ? 6 : options.fractionalDigits == 3 ? 3 : 0;
  const std::int64_t scale = digits == 6 ? 1000000 : digits == 3 ? 1000 : 1;
  const int offset = options.utcOffsetMinutes;
  const double unix = date.timeIntervalSince1970() + offset * 60.0;
  if (!std::isfinite(unix)) return {};
  // Round to the unit of the last written digit, then split; this carries
  // 59.9996 s into the next minute instead of printing "60".
  const auto units = static_cast<std::int64_t>(std::floor(unix * static_cast<double>(scale) + 0.5));
  std::int64_t secs = units / scale;
  std::int64_t frac = units % scale;
  if (frac < 0) {
    frac += scale;
    secs -= 1;
  }
  std::int64_t days = secs / 86400;
  std::int64_t rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  const Civil c = civilFromDays(days);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d",
                        static_cast<long long>(c.year), c.month, c.day, static_cast<int>(rem / 3600),
                        static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
  std::string out(buf, static_cast<std::size_t>(n));
  if (digits > 0) {
    n = std::snprintf(buf, sizeof buf, ".%0*lld", digits, static_cast<long long>(frac));
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (offset == 0) {
    out += 'Z';
  } else {
    const int a = offset < 0 ? -offset : offset;
    n = std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 60 % 100, a % 60);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::optional<Date> parseIso8601(std::string_view text, FractionalSeconds fractional) {
  Reader r(text);
  int year, month, day, hour, minute, second;
  if (!r.digits(4, year) || !r.literal('-') || !r.digits(2, month) || !r.literal('-') ||
      !r.digits(2, day)) {
    return std::nullopt;
  }
  if (!(r.literal('T') || r.literal('t') || r.literal(' '))) return std::nullopt;
  if (!r.digits(2, hour) || !r.literal(':') || !r.digits(2, minute) || !r.literal(':') ||
      !r.digits(2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > static_cast<int>(daysInMonth(year, month)) ||
      hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  double fraction = 0;
  bool hasFraction = false;
  if (r.literal('.') || r.literal(',')) {
    if (!r.peekDigit()) return std::nullopt;
    double place = 0.1;
    while (r.peekDigit()) {
      fraction += (r.peek() - '0') * place;
      place /= 10;
      r.skip();
    }
    hasFraction = true;
  }
  if (hasFraction && fractional == FractionalSeconds::kForbidden) return std::nullopt;
  if (!hasFraction && fractional == FractionalSeconds::kRequired) return std::nullopt;

  int offsetSeconds = 0;
  if (r.literal('Z') || r.literal('z')) {
  } else if (r.peek() == '+' || r.peek() == '-') {
    const int sign = r.peek() == '-' ? -1 : 1;
    r.skip();
    int oh = 0, om = 0;
    if (!r.digits(2, oh)) return std::nullopt;
    if (r.literal(':')) {
      if (!r.digits(2, om)) return std::nullopt;
    } else if (r.peekDigit()) {
      if (!r.digits(2, om)) return std::nullopt;
    }
    if (oh > 23 || om > 59) return std::nullopt;
    offsetSeconds = sign * (oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  if (!r.atEnd()) return std::nullopt;

  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t whole = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
  return Date::fromUnixSeconds(static_cast<double>(whole) + fraction);
}

}  // namespace zorb::foundation
