/*
 * Formats numbers and dates, and parses dates, with ICU objects built afresh in each call from a
 * FormatLocale. Text crosses into ICU as UTF-16 and back as UTF-8, and dates cross as milliseconds
 * since 1970. ICU reports most failures through a status code: the formatters and the parser then
 * return none, startOfDay its input and wholeDaysBetween 0.
 */
#include "platform/foundation/locale_formatting.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

namespace zorb::foundation {

namespace {

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The view need not end in a zero byte, so its length is passed; malformed UTF-8 becomes U+FFFD
// rather than an error.
icu::UnicodeString unicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

icu::Locale icuLocaleOf(const FormatLocale& l) { return icu::Locale::createCanonical(l.localeId.c_str()); }

// The caller owns the zone and hands it to ICU with release(). An identifier ICU does not know
// yields a zone that behaves as GMT, not null, so a misspelt one shifts times without an error;
// isKnownTimeZone detects that case.
std::unique_ptr<icu::TimeZone> zoneOf(const FormatLocale& l) {
  if (l.timeZoneId.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(l.timeZoneId)));
}

UDate udate(Date d) { return d.timeIntervalSince1970() * 1000.0; }

}  // namespace

FormatLocale FormatLocale::current() {
  FormatLocale l;
  // The first variable that is set and not empty decides, even when it says "C": LC_ALL=C with
  // LANG=de_DE.UTF-8 keeps the default locale id.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      std::string id(value);
      // "en_GB.UTF-8" -> "en_GB"; "C" and "POSIX" are the fixed locale.
      id = id.substr(0, id.find('.'));
      if (id != "C" && id != "POSIX") l.localeId = id;
      break;
    }
  }
  if (const char* tz = std::getenv("TZ"); tz && *tz) l.timeZoneId = tz[0] == ':' ? tz + 1 : tz;
  return l;
}

std::optional<std::string> formatCurrency(double value, std::string_view currencyCode, const FormatLocale& locale,
                                          int minimumFractionDigits) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createCurrencyInstance(icuLocaleOf(locale), status));
  if (U_FAILURE(status) || !f) return std::nullopt;
  icu::UnicodeString code = unicode(currencyCode);
  // ICU reads exactly three UTF-16 units here, so a code of another length is not passed on and
  // the locale's own currency stays.
  if (code.length() == 3) f->setCurrency(code.getTerminatedBuffer(), status);
  if (U_FAILURE(status)) return std::nullopt;
  // Set after the currency, because setCurrency puts in that currency's own digit counts. Only the
  // minimum changes: with 0, 1234 US dollars print without cents, while 1234.56 keeps them.
  f->setMinimumFractionDigits(minimumFractionDigits);
  icu::UnicodeString out;
  f->format(value, out);
  return utf8(out);
}

std::optional<std::string> formatPercent(double fraction, const FormatLocale& locale, int fractionDigits) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createPercentInstance(icuLocaleOf(locale), status));
  if (U_FAILURE(status) || !f) return std::nullopt;
  // Equal bounds fix the digit count: with 1, an English locale prints 0.1234 as "12.3%".
  f->setMinimumFractionDigits(fractionDigits);
  f->setMaximumFractionDigits(fractionDigits);
  icu::UnicodeString out;
  f->format(fraction, out);
  return utf8(out);
}

std::optional<std::string> formatDateSkeleton(Date date, std::string_view skeleton, const FormatLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale loc = icuLocaleOf(locale);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::SimpleDateFormat f(pattern, loc, status);
  if (U_FAILURE(status)) return std::nullopt;
  f.adoptTimeZone(zoneOf(locale).release());
  icu::UnicodeString out;
  f.format(udate(date), out);
  return utf8(out);
}

std::optional<std::string> formatDatePattern(Date date, std::string_view pattern, const FormatLocale& locale,
                                             std::optional<std::pair<std::string, std::string>> amPm) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat f(unicode(pattern), icuLocaleOf(locale), status);
  if (U_FAILURE(status)) return std::nullopt;
  f.adoptTimeZone(zoneOf(locale).release());
  if (amPm) {
    // The formatter exposes its symbols as const, so a copy is changed and set back; the markers
    // go in AM first, then PM.
    icu::DateFormatSymbols symbols(*f.getDateFormatSymbols());
    const icu::UnicodeString markers[] = {unicode(amPm->first), unicode(amPm->second)};
    symbols.setAmPmStrings(markers, 2);
    f.setDateFormatSymbols(symbols);
  }
  icu::UnicodeString out;
  f.format(udate(date), out);
  return utf8(out);
}

namespace {

// Whether `text` holds a run of more digits than any date field has: the
// date parser's fractional-second field scales by a power of ten kept in a
// 32-bit integer, which a run of 35 or more digits overflows to zero and
// divides by (a crash, not an error).
bool holdsOverlongDigitRun(const icu::UnicodeString& text) {
  constexpr int kMostDigits = 18;
  int run = 0;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    run = u_isdigit(text.char32At(i)) ? run + 1 : 0;
    if (run > kMostDigits) return true;
  }
  return false;
}

}  // namespace

std::optional<Date> parseDatePattern(std::string_view text, std::string_view pattern, const FormatLocale& locale) {
  const icu::UnicodeString input = unicode(text);
  if (holdsOverlongDigitRun(input)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat f(unicode(pattern), icuLocaleOf(locale), status);
  if (U_FAILURE(status)) return std::nullopt;
  f.adoptTimeZone(zoneOf(locale).release());
  // With leniency off "2024-02-30" is refused instead of rolling over to 1 March.
  f.setLenient(false);
  icu::ParsePosition position(0);
  const UDate parsed = f.parse(input, position);
  // The error index stays -1 on success. The parser may stop early, so for "yyyy-MM-dd" the text
  // "2024-05-01x" ends at index 10 of 11 and gives none.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return Date::fromUnixSeconds(parsed / 1000.0);
}

bool isKnownTimeZone(std::string_view identifier) {
  if (identifier.empty()) return false;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(identifier)));
  return zone && *zone != icu::TimeZone::getUnknown();
}

Date startOfDay(Date date, const FormatLocale& locale, int days) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zoneOf(locale).release(), icuLocaleOf(locale), status));
  if (U_FAILURE(status)) return date;
  calendar->setTime(udate(date), status);
  calendar->set(UCAL_HOUR_OF_DAY, 0);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  // Moving by calendar days keeps to local midnight across a day of 23 or 25 hours, which adding
  // 86,400 seconds would miss.
  if (days != 0) calendar->add(UCAL_DATE, days, status);
  const UDate start = calendar->getTime(status);
  return U_FAILURE(status) ? date : Date::fromUnixSeconds(start / 1000.0);
}

bool sameHour(Date a, Date b, const FormatLocale& locale) {
  // Comparing formatted text lets ICU apply the zone: 10:05 and 10:55 on one day give the same
  // string, 10:55 and 11:05 do not.
  return formatDatePattern(a, "yyyyMMddHH", locale) == formatDatePattern(b, "yyyyMMddHH", locale);
}

int wholeDaysBetween(Date from, Date to, const FormatLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zoneOf(locale).release(), icuLocaleOf(locale), status));
  if (U_FAILURE(status)) return 0;
  calendar->setTime(udate(from), status);
  // Counts completed days between the two instants, not midnights passed: from 20:00 to 08:00 the
  // next day is 0. For calendar days, pass startOfDay of both.
  const int days = calendar->fieldDifference(udate(to), UCAL_DATE, status);
  return U_FAILURE(status) ? 0 : days;
}

}  // namespace zorb::foundation
